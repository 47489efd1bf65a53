#pragma once

// The meeting-extension dialog: shown when the service warns that the
// conference will close soon; asks for 1 to 60 more minutes and extends the
// conference through the facade. A modal top-level window that deletes
// itself when closed. GUI thread only.

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;
class QSpinBox;

class QConferenceDelayWidget : public QWidget {
    Q_OBJECT

public:
    explicit QConferenceDelayWidget(QWidget *parent = nullptr);
    ~QConferenceDelayWidget() override;

    // msg: the service's closing warning.
    void setNotice(std::string msg);
    QString noticeText() const;
    QSpinBox *spinBox() const { return m_spinBox; }

public slots:
    void slotConfirm();

private:
    QLabel *m_lblNotice;      // child
    QSpinBox *m_spinBox;      // child
    QPushButton *m_btnOk;     // child
    QPushButton *m_btnCancel; // child
};
