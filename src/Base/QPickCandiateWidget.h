// One position of the layout dialog: its title, a combo box of the
// conference's users (the own user first, then the participants) and a
// polling switch. Picking a user raises sigIndexChange; a position that lost
// its user shows a red "Please select user" strip along its bottom edge.
// GUI thread only.
#pragma once

#include <QWidget>

class QLabel;

namespace Ui {
class QPickCandiateWidget;
}

class QPickCandiateWidget : public QWidget {
    Q_OBJECT

public:
    // userId: the user to select (a participant's resource); none selected
    // when no item carries it exactly.
    QPickCandiateWidget(QString title, QString userId, bool polling, QWidget *parent = nullptr);
    ~QPickCandiateWidget() override;

    // The selected user's id; empty when nothing is selected.
    QString getUserId() const;
    bool isPolling() const { return m_polling; }
    // No user selected, the red strip shown, polling off.
    void clearSelection();
    void stopPolling();
    // The red "Please select user" strip along the bottom edge.
    void showTip();
    bool isTipVisible() const;

signals:
    void sigIndexChange(QString endpoint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A narrow position gives up the side margins of its combo and polling
    // row before the "polling" text would be cut.
    void fitPollingRow();

    Ui::QPickCandiateWidget *ui; // owned
    bool m_polling = false;
    QLabel *m_lblTip = nullptr; // child
};
