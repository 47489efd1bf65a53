// The join dialog against the local conference service, through the real
// facade and the SDK callback bridge: a join that the service refuses is a
// message, not a network loss.

#include "CGlobalInstance.h"
#include "CTavroCallback.h"
#include "JoinMeetWidget.h"
#include "MeetingsTestSupport.h"
#include "QBaseLineEdit.h"
#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Joins through a new dialog; true once the dialog is gone.
bool joinWithDialog(const QString &number, const QString &password, QSignalSpy *&networkErrors, QObject *owner)
{
    QPointer<JoinMeetWidget> dialog = new JoinMeetWidget();
    dialog->show();
    networkErrors = new QSignalSpy(dialog.data(), &JoinMeetWidget::sigNetworkError);
    networkErrors->setParent(owner);
    dialog->findChild<QBaseLineEdit *>("edtJoinMeetId")->setText(number);
    dialog->findChild<QBaseLineEdit *>("edtJoinMeetPw")->setText(password);
    dialog->findChild<QPushButton *>("btnJoinMeet")->click();
    return waitFor([&] { return dialog.isNull(); });
}

} // namespace

TEST(JoinAgainstService, RefusedJoinIsAMessageNotANetworkLoss)
{
    qRegisterMetaType<std::string>("std::string");
    tavro_test::trustTestCa();
    tavro_test::ConferenceService service;
    tavro_test::installDemo(service);
    const std::string server = "127.0.0.1:" + std::to_string(service.httpsPort());

    // The bridge exists once the facade does; then it gets its target.
    TavroInterface *facade = CGlobalInstance::getInterface();
    ASSERT_NE(facade, nullptr);
    MainWindowStandIn mainWindow;
    CGlobalInstance::setMainWindow(&mainWindow);
    ASSERT_EQ(facade->Login(server, "bob", "bob-demo", server), 0);

    // Alice's design review asks for a password.
    const tavro_test::DemoMeeting *review = nullptr;
    for (const auto &meeting : tavro_test::demoData().meetings) {
        if (meeting.ownerId == "10001" && !meeting.password.empty()) {
            review = &meeting;
        }
    }
    ASSERT_NE(review, nullptr);

    QObject owner;
    QSignalSpy messages(&mainWindow, SIGNAL(sigMessageBox(int)));
    QSignalSpy *networkErrors = nullptr;
    ASSERT_TRUE(joinWithDialog(QString::fromStdString(review->number), "0000", networkErrors, &owner));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages[0][0].toInt(), 406);
    EXPECT_EQ(networkErrors->count(), 0);
    EXPECT_FALSE(g_isInConference);

    // The right password joins.
    ASSERT_TRUE(joinWithDialog(QString::fromStdString(review->number), QString::fromStdString(review->password),
                               networkErrors, &owner));
    EXPECT_EQ(networkErrors->count(), 0);
    EXPECT_EQ(messages.count(), 1);
    EXPECT_TRUE(g_isInConference);

    facade->LeaveConference();
    facade->Logout();
    CGlobalInstance::setMainWindow(nullptr);
    CGlobalInstance::releaseInterface();
}
