#pragma once

// The "Join Conference" dialog: joins a meeting by its number and an
// optional password. One new dialog per opening; it closes before the join
// and deletes itself once the join is over. GUI thread.

#include <QString>
#include <QWidget>

namespace Ui {
class JoinMeetWidget;
}

class JoinMeetWidget : public QWidget {
    Q_OBJECT

public:
    // How often, and how far apart, a join is tried again while the
    // signalling connection is still opening (-2).
    static constexpr int kOpeningRetries = 10;
    static constexpr int kOpeningRetryMs = 300;

    explicit JoinMeetWidget(QWidget *parent = nullptr);
    ~JoinMeetWidget() override;

    // What a failed join call means. answerCode: the status of the service's
    // join answer seen during the call, 0 when none came.
    enum class Failure { None, Refused, StillOpening, Network };
    static Failure classify(int result, int answerCode);

signals:
    void sigMessageBox(int code);
    void sigNetworkError();

public slots:
    void slotTranslatorLanguage();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Closed without a join under way: nothing refers to the dialog, it goes.
    void closeEvent(QCloseEvent *event) override;

private slots:
    // The main window's message for a join answer that the service refused.
    void slotJoinAnswer(int code);

private:
    void join();
    void attemptJoin(int retriesLeft);
    void finish();

    Ui::JoinMeetWidget *ui; // owned
    QString m_number;
    QString m_password;
    int m_answerCode = 0; // the refusal code seen during the last join call
    bool m_joining = false;
};
