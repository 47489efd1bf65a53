// A call-out indicator: "Calling:" and the dialled text with a hang-up
// button, stacked by the control bar at the bottom right of the screen. It
// closes on hang-up, when the dialled party joins (a participant whose
// nickname holds the dialled text standing on its own, or for a phone dial
// names the same number: CallOut::isCalledParty), or by itself after a
// minute; every close raises sigCallWidgetClose, and the control bar then
// deletes it. GUI thread only.
#pragma once

#include <QTimer>
#include <QWidget>

#include <string>

namespace Ui {
class CallWidget;
}

class CallWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGiveUpMs = 60000;

    CallWidget(std::string number, QWidget *parent = nullptr, int giveUpMs = kGiveUpMs);
    ~CallWidget() override;

    const std::string &number() const { return m_number; }
    const QTimer &giveUpTimer() const { return m_giveUp; }

public slots:
    // A participant that may be a called party (CallOut::namesCalledParty)
    // joined or changed; `sip` is its nickname.
    void slotCallSuccess(std::string sip);

signals:
    void sigCallWidgetClose(CallWidget *w);

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void hangUp();

    Ui::CallWidget *ui; // owned
    const std::string m_number;
    QTimer m_giveUp; // single shot
};
