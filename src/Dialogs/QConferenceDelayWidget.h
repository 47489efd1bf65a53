// The meeting-extension dialog: the service warned the moderator that the
// conference will close soon; the dialog offers 1 to 60 more minutes and
// extends the meeting through the facade. Modal; each warning builds a new
// one, which deletes itself when closed. GUI thread only.
#pragma once

#include <QWidget>

#include <string>

class QSpinBox;

namespace Ui {
class QConferenceDelayWidget;
}

class QConferenceDelayWidget : public QWidget {
    Q_OBJECT

public:
    explicit QConferenceDelayWidget(QWidget *parent = nullptr);
    ~QConferenceDelayWidget() override;

    // Shows the warning for the service's message.
    void setNotice(std::string msg);
    // The label for a message: the 15, 10 or 5 minute warning (the first of
    // "15", "10", "5" that the message contains), then ", " and the question.
    static QString noticeFor(const std::string &msg);
    QString noticeText() const;
    QSpinBox *spinBox() const;

    void delayConference();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::QConferenceDelayWidget *ui; // owned
};
