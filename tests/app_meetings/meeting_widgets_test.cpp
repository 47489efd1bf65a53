// Behaviour of the meeting row, the detail card, the personal meeting
// settings and the join dialog, offscreen with a scripted facade.

#include "CardTestFrame.h"
#include "CommonHelper.h"
#include "DetailWidget.h"
#include "JoinMeetWidget.h"
#include "MeetItem.h"
#include "MeetSetWidget.h"
#include "MeetingsTestSupport.h"
#include "QBaseLineEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Passed to startCardTest as the pinned clock. Every start time below is kNow plus an offset in
// seconds, multiplied by 1000 because setDetail takes milliseconds.
const qint64 kNow = 1'772'415'000; // a fixed instant for the time rules

// Each test gets a fresh card-test frame with the scripted facade and the pinned clock. Both
// stored meeting passwords are emptied first, so the settings and join tests never see values left
// by an earlier test.
class MeetingWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::startCardTest(facade, kNow);
        CGlobalInstance::setMeetingText(&meeting_info::meetPassword, "");
        CGlobalInstance::setMeetingText(&meeting_info::ownerPassword, "");
    }
    void TearDown() override
    {
        shelltest::endCardTest();
        // JoinDialogOutcomes points g_mainWindow at a stack object. Clearing it here keeps the
        // next test from reaching a destroyed window.
        g_mainWindow = nullptr;
    }

    // Sends a synthetic left-button press at (5,5) straight to the widget. It needs no window
    // system, so it works offscreen on a widget that is not shown.
    static void press(QWidget *widget)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }

    // Tests set its answers (joinResults, setPasswordsResult, account passwords, duringJoin)
    // before a call and read the recorded calls (joins, passwordsSet) afterwards.
    MeetingsFacade facade;
};

// A title of exactly the given width in the font, or an empty text when the
// font cannot make one.
QString titleOfWidth(const QFontMetrics &metrics, int width)
{
    // Candidates are wide 'm's, then narrow 'i's, then up to three of a fine filler, trying
    // several fillers. The fine characters close the few pixels the coarse ones leave. For
    // example, with m = 10 px and i = 3 px, a 100 px target gets 99 px from nine m's and three
    // i's, and one 1 px filler then lands exactly on 100.
    for (const QChar fine : {QChar('.'), QChar('l'), QChar('\''), QChar('t')}) {
        for (int wide = 0; wide < 40; ++wide) {
            for (int narrow = 0; narrow < 80; ++narrow) {
                for (int finest = 0; finest < 4; ++finest) {
                    const QString text = QString(wide, 'm') + QString(narrow, 'i') + QString(finest, fine);
                    const int w = metrics.horizontalAdvance(text);
                    if (w == width) {
                        return text;
                    }
                }
                // Once the m's and i's alone are wider than the target, more i's only widen it. So
                // the narrow loop stops and the next count of m's is tried.
                if (metrics.horizontalAdvance(QString(wide, 'm') + QString(narrow, 'i')) > width) {
                    break;
                }
            }
        }
    }
    // An empty result makes the caller's ASSERT fail with a message instead of testing against a
    // wrong width.
    return QString();
}

} // namespace

TEST_F(MeetingWidgetsTest, RowTitleIsCutFromTheLimitOn)
{
    // In the program's style, which gives the title its own font size.
    CommonHelper::setStyle(QStringLiteral(":/qss/style.qss"));
    // A throwaway row, used only to read the polished font of the title label, so the widths are
    // measured in the font the real rows use.
    MeetItem probe("m", "", "1", "");
    QLabel *probeTitle = probe.findChild<QLabel *>("lblMeetName");
    // ensurePolished applies the style sheet's font now. Without it the label would still carry
    // the default font and every width would be off.
    probeTitle->ensurePolished();
    const QFontMetrics metrics(probeTitle->font());
    // Tests the limit itself and one pixel under it. A title exactly kTitleLimit wide must be cut,
    // and one a pixel narrower must be shown whole, so the rule is width >= limit.
    for (const int width : {MeetItem::kTitleLimit, MeetItem::kTitleLimit - 1}) {
        SCOPED_TRACE(width);
        const QString title = titleOfWidth(metrics, width);
        ASSERT_FALSE(title.isEmpty()) << "no title of that width in this font";
        MeetItem row("m-1", title, "9000001", "03-02 09:30");
        const QString shown = row.findChild<QLabel *>("lblMeetName")->text();
        if (width >= MeetItem::kTitleLimit) {
            EXPECT_NE(shown, title);
            // Whatever the shortened text looks like, it must be strictly narrower than the limit.
            EXPECT_LT(metrics.horizontalAdvance(shown), MeetItem::kTitleLimit);
        } else {
            EXPECT_EQ(shown, title);
        }
    }
    // Clears the application-wide style sheet so later tests run unstyled.
    qApp->setStyleSheet(QString());
}

TEST_F(MeetingWidgetsTest, RowReportsOnePressWithinItsGuardTime)
{
    MeetItem row("m-1", "Weekly planning", "9000001", "");
    // An empty time string hides the time label.
    EXPECT_TRUE(row.findChild<QLabel *>("lblMeetTime")->isHidden());
    EXPECT_EQ(row.findChild<QLabel *>("lblMeetId")->text(), "9000001");
    QSignalSpy entered(&row, &MeetItem::sigEnterMeetItem);
    QSignalSpy left(&row, &MeetItem::sigLeaveMeetItem);

    // Two presses back to back. The second falls inside the guard time, so it must not produce a
    // second signal.
    press(&row);
    press(&row);
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered[0][0].value<std::string>(), "m-1");
    // Once the guard has run out a press is reported again.
    EXPECT_TRUE(waitFor([&] {
        press(&row);
        return entered.count() == 2;
    }));

    // A Leave event sent directly stands in for the pointer moving off the row. The leave signal
    // carries the meeting id, just as the enter signal does.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&row, &leave);
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left[0][0].value<std::string>(), "m-1");
}

TEST_F(MeetingWidgetsTest, CardStartRuleAndCountdown)
{
    DetailWidget card;
    const auto start = [](qint64 seconds) { return QString::number(seconds * 1000); };
    // Pins the start window: 900 s ahead enables Start and 901 s does not. A meeting that began
    // 600 s ago and lasts 3600 s is enabled. A zero length disables Start even 300 s ahead.
    const struct {
        const char *name;
        qint64 startsIn;
        int length;
        bool enabled;
    } rows[] = {
        {"900 s ahead", 900, 3600, true},
        {"901 s ahead", 901, 3600, false},
        {"running", -600, 3600, true},
        {"no length", 300, 0, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh card each time, and the one card reused: both decide at once.
        DetailWidget fresh;
        fresh.setDetail("Review", "9000002", "CTA0", start(kNow + row.startsIn), row.length, "2468", "Alice");
        card.setDetail("Review", "9000002", "CTA0", start(kNow + row.startsIn), row.length, "2468", "Alice");
        EXPECT_EQ(fresh.isStartEnabled(), row.enabled);
        EXPECT_EQ(card.isStartEnabled(), row.enabled);
        // The button's own enabled state must follow isStartEnabled, not only the card's flag.
        EXPECT_EQ(card.findChild<QPushButton *>("btnStartMeet")->isEnabled(), row.enabled);
    }

    // 901 s ahead: the countdown enables the button once 900 s are left.
    card.setDetail("Review", "9000002", "CTA0", start(kNow + 901), 3600, "", "Alice");
    ASSERT_FALSE(card.isStartEnabled());
    // One second later the start is exactly 900 s away. Nothing calls setDetail again, so the
    // card's own countdown has to notice.
    Clock::setFixed(kNow + 1);
    EXPECT_TRUE(waitFor([&] { return card.isStartEnabled(); }));
}

TEST_F(MeetingWidgetsTest, CardTextsForReservedAndFixedMeetings)
{
    DetailWidget card;
    const auto label = [&card](const char *name) { return card.findChild<QLabel *>(name); };

    // A 59 s length shows "0 minutes", so seconds are divided by 60 and truncated, not rounded. A
    // 3600 s length shows 60.
    card.setDetail("Weekly planning", "9000001", "CTA0", "1772418600000", 59, "", "Alice");
    EXPECT_EQ(label("lblDuration")->text(), "0 minutes");
    EXPECT_EQ(label("lblModerator")->text(), "Alice");
    EXPECT_EQ(label("lblId")->text(), "9000001");
    card.setDetail("Weekly planning", "9000001", "CTA0", "1772418600000", 3600, "", "Alice");
    EXPECT_EQ(label("lblDuration")->text(), "60 minutes");

    // The fixed meeting: always startable, a type instead of a time, no length.
    card.setDetail("Alice's meeting room", "8000001", "CTF1", QString::number((kNow + 86400) * 1000), 0, "", "80001");
    // With type CTF1, Start is expected to be enabled even though the start is a day ahead and the
    // length is zero. Under CTA0, each of those would disable it.
    EXPECT_TRUE(card.isStartEnabled());
    EXPECT_EQ(label("lblTime")->text(), "Fixed Meeting");
    EXPECT_EQ(label("lblDetail_3")->text(), "Meet Type:");
    EXPECT_EQ(label("lblDetail_6")->text(), "Moderator Password:");
    EXPECT_TRUE(label("lblDuration")->isHidden());
    EXPECT_TRUE(label("lblDetail_4")->isHidden());

    // The card reused for another meeting gets its own captions and rows back.
    card.setDetail("Design review", "9000002", "CTA0", QString::number((kNow + 901) * 1000), 5400, "2468", "Alice");
    // The start is 901 s ahead, as in the start rule, so Start must fall back to disabled instead
    // of keeping the fixed meeting's state.
    EXPECT_FALSE(card.isStartEnabled());
    EXPECT_EQ(label("lblDetail_3")->text(), "Meet Time :");
    EXPECT_EQ(label("lblDetail_6")->text(), "Moderator :");
    EXPECT_FALSE(label("lblDuration")->isHidden());
    EXPECT_FALSE(label("lblDetail_4")->isHidden());
}

TEST_F(MeetingWidgetsTest, StartJoinsUnlessInAConference)
{
    DetailWidget card;
    card.setDetail("Demo", "9000004", "CTA0", QString::number((kNow + 600) * 1000), 2700, "4321", "Alice");
    card.show();
    QPushButton *start = card.findChild<QPushButton *>("btnStartMeet");

    // While in a conference, Start must not call the facade at all.
    g_isInConference = true;
    start->click();
    EXPECT_TRUE(facade.joins.empty());

    // A refused join leaves the card open.
    g_isInConference = false;
    // The facade answers the next join with -1.
    facade.joinResults = {-1};
    start->click();
    ASSERT_EQ(facade.joins.size(), 1u);
    EXPECT_EQ(facade.joins[0].room, "9000004");
    EXPECT_EQ(facade.joins[0].password, "4321");
    // The conference id is stored even when the join fails. The join password is stored only after
    // a join returns 0, as the next success shows.
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::conferenceId), "9000004");
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::joinPassword), "");
    EXPECT_TRUE(card.isVisible());

    facade.joinResults = {0};
    start->click();
    EXPECT_EQ(facade.joins.size(), 2u);
    // A successful join stores the password and hides the card.
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::joinPassword), "4321");
    EXPECT_FALSE(card.isVisible());
}

TEST_F(MeetingWidgetsTest, SettingsWithoutAFileGenerateTheModeratorPassword)
{
    // No meeting password, a stored moderator password, and no ini key yet.
    facade.accountMeetPassword = "";
    facade.accountOwnerPassword = "13572468";
    QPointer<MeetSetWidget> dialog = new MeetSetWidget("8000001");
    QCheckBox *random = dialog->findChild<QCheckBox *>("btnRandom");
    QLineEdit *moderator = dialog->findChild<QLineEdit *>("edtModeratorPw");
    QLineEdit *meet = dialog->findChild<QLineEdit *>("edtMeetPw");
    EXPECT_EQ(dialog->findChild<QLineEdit *>("edtMeetId")->text(), "8000001");
    // Without the ini key, the random switch starts checked. The moderator field is read-only and
    // empty even though the account has a moderator password.
    EXPECT_TRUE(random->isChecked());
    EXPECT_TRUE(moderator->isReadOnly());
    EXPECT_EQ(moderator->placeholderText(), "Random Generation");
    EXPECT_TRUE(moderator->text().isEmpty());
    EXPECT_TRUE(meet->text().isEmpty());

    // Digits only, at most eight.
    QTest::keyClicks(meet, "12ab345678901");
    // Letters are dropped and input stops at eight digits: of "12ab345678901" only "12345678"
    // remains.
    EXPECT_EQ(meet->text(), "12345678");
    meet->clear();

    // A refused save keeps the dialog and the record as they were.
    facade.setPasswordsResult = -1;
    dialog->findChild<QPushButton *>("btnCommit")->click();
    // A refused save still makes exactly one facade call.
    ASSERT_EQ(facade.passwordsSet.size(), 1u);
    EXPECT_FALSE(dialog.isNull());
    // After the refusal, the global owner password still holds the account's value.
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::ownerPassword), "13572468");

    facade.setPasswordsResult = 0;
    // A save with the switch on sends the empty meeting password and a generated eight-digit
    // moderator password. That password becomes the global owner password, and the ini file
    // records the switch as on.
    dialog->findChild<QPushButton *>("btnCommit")->click();
    ASSERT_EQ(facade.passwordsSet.size(), 2u);
    const auto &sent = facade.passwordsSet.back();
    EXPECT_EQ(sent.first, "");
    ASSERT_EQ(sent.second.size(), 8u);
    EXPECT_EQ(sent.second.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::ownerPassword), sent.second);
    EXPECT_TRUE(
        QSettings(CGlobalInstance::getIniPath(), QSettings::IniFormat).value("/MeetSet/autoGeneration").toBool());
    // After a successful save the dialog goes away. The QPointer turns null once deferred deletion
    // has run.
    EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
}

TEST_F(MeetingWidgetsTest, SettingsWithTheSwitchOffShowTheStoredPasswords)
{
    // With the switch off in the ini file, the dialog shows the account's stored passwords and the
    // moderator field is editable.
    QSettings(CGlobalInstance::getIniPath(), QSettings::IniFormat).setValue("/MeetSet/autoGeneration", false);
    facade.accountMeetPassword = "2580";
    facade.accountOwnerPassword = "9876";
    QPointer<MeetSetWidget> dialog = new MeetSetWidget("8000001");
    QLineEdit *moderator = dialog->findChild<QLineEdit *>("edtModeratorPw");
    EXPECT_FALSE(dialog->findChild<QCheckBox *>("btnRandom")->isChecked());
    EXPECT_FALSE(moderator->isReadOnly());
    EXPECT_EQ(moderator->text(), "9876");
    EXPECT_EQ(dialog->findChild<QLineEdit *>("edtMeetPw")->text(), "2580");

    // Typed passwords are sent as they stand; Return commits.
    moderator->setText("1111");
    // A Return press sent to the dialog itself commits, just like the button.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &enter);
    ASSERT_EQ(facade.passwordsSet.size(), 1u);
    // The pair is ordered as meeting password first, moderator password second.
    EXPECT_EQ(facade.passwordsSet[0], std::make_pair(std::string("2580"), std::string("1111")));
    EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
}

TEST_F(MeetingWidgetsTest, SettingsSendOnlyPasswordsOfFourToEightDigits)
{
    QSettings(CGlobalInstance::getIniPath(), QSettings::IniFormat).setValue("/MeetSet/autoGeneration", false);
    facade.accountMeetPassword = "";
    facade.accountOwnerPassword = "";
    const struct {
        const char *meet;
        const char *moderator;
        bool sent;
    } rows[] = {
        {"12", "1234", false},  {"", "123", false},     {"1234", "", false},
        {"", "12345678", true}, {"1234", "5678", true}, {"0000", "87654321", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.meet) + " / " + row.moderator);
        facade.passwordsSet.clear();
        QPointer<MeetSetWidget> dialog = new MeetSetWidget("8000001");
        dialog->findChild<QLineEdit *>("edtMeetPw")->setText(row.meet);
        dialog->findChild<QLineEdit *>("edtModeratorPw")->setText(row.moderator);
        dialog->findChild<QPushButton *>("btnCommit")->click();
        EXPECT_EQ(facade.passwordsSet.size(), row.sent ? 1u : 0u);
        if (!row.sent) {
            EXPECT_FALSE(dialog.isNull()) << "a refused password closed the dialog";
            // A refused dialog stays open, so it is deleted here to make the shared wait below
            // pass.
            delete dialog.data();
        }
        EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
    }
}

TEST_F(MeetingWidgetsTest, JoinDialogOutcomes)
{
    MainWindowStandIn mainWindow;
    g_mainWindow = &mainWindow;

    const struct {
        const char *name;
        std::vector<int> results;
        int refusal; // the bridge's message during the call, 0 for none
        size_t joins;
        int networkErrors;
    } rows[] = {
        {"joined", {0}, 0, 1, 0},
        {"wrong password", {-1}, 406, 1, 0},
        {"no answer", {-1}, 0, 1, 1},
        {"connection still opening", {-2, -2, 0}, 0, 3, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        facade.joins.clear();
        facade.joinResults = row.results;
        QPointer<JoinMeetWidget> dialog = new JoinMeetWidget();
        dialog->show();
        facade.duringJoin = [&] {
            // The dialog has closed before the call.
            EXPECT_FALSE(dialog->isVisible());
            if (row.refusal != 0) {
                emit mainWindow.sigMessageBox(row.refusal);
            }
        };
        QSignalSpy network(dialog.data(), &JoinMeetWidget::sigNetworkError);
        // The id carries surrounding blanks. The recorded room shows they are trimmed before
        // joining.
        dialog->findChild<QBaseLineEdit *>("edtJoinMeetId")->setText(" 9000002 ");
        dialog->findChild<QBaseLineEdit *>("edtJoinMeetPw")->setText("2468");
        dialog->findChild<QPushButton *>("btnJoinMeet")->click();
        // Retries of a join while the connection opens come later.
        EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
        ASSERT_EQ(facade.joins.size(), row.joins);
        EXPECT_EQ(facade.joins[0].room, "9000002");
        EXPECT_EQ(facade.joins[0].password, "2468");
        EXPECT_EQ(network.count(), row.networkErrors);
    }
}

TEST_F(MeetingWidgetsTest, AJoinDialogClosedWithoutAJoinGoes)
{
    QPointer<JoinMeetWidget> dialog = new JoinMeetWidget();
    dialog->show();
    dialog->close();
    // Closing without a join is expected to delete the dialog and make no facade call.
    EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
    EXPECT_TRUE(facade.joins.empty());
}

TEST_F(MeetingWidgetsTest, JoinDialogWantsANumber)
{
    JoinMeetWidget dialog;
    dialog.show();
    QSignalSpy messages(&dialog, &JoinMeetWidget::sigMessageBox);
    dialog.findChild<QBaseLineEdit *>("edtJoinMeetId")->setText("   ");
    // An id of only blanks, committed with keypad Enter, must raise message 114 and leave the
    // dialog open with no join.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    QCoreApplication::sendEvent(&dialog, &enter);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages[0][0].toInt(), 114);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(facade.joins.empty());
}
