// The hands-up list, the meeting extension and the moderator claim against a
// fake facade: what each button sends, what stays open, the role checked at
// the click, and outside text shown as text.

#include "ControlTestSupport.h"

#include "HandsUpItem.h"
#include "QConferenceDelayWidget.h"
#include "QGetModeratorWidget.h"
#include "QHandsUpWidget.h"
#include "VideoControlWidget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>

using namespace controltest;

namespace {

// Each test starts with the moderator role and conference id "9000001"; the claim and delay tests
// expect that id as the first argument of every ExtendConference and GetModerator call they
// record.
class DialogsTest : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        // The role is read when a button is clicked, not when a dialog opens, so tests turn this
        // off after a dialog is open to check that nothing is sent.
        fake.moderator = true;
        CGlobalInstance::setMeetingText(&meeting_info::conferenceId, "9000001");
    }
    void TearDown() override
    {
        // The bar goes before the base teardown, taking any dialog it opened with it (the second
        // hands-up test checks that the list dies with the bar).
        bar.reset();
        ConferenceTest::TearDown();
        // g_handsUpMap is global and a new QHandsUpWidget builds its rows from it, so clearing it
        // keeps one test's requests out of the next test's list.
        g_handsUpMap.clear();
    }
    // The key is sent straight to the dialog, not to the focus widget; the dialog itself decides
    // from its focus child what Return means (delay or cancel).
    static void pressReturn(QWidget *target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
    // Looks the widget up by object name, recursively; a name that is not found gives null, and
    // the test then crashes at the click instead of failing.
    template <typename T>
    static T *child(QWidget *w, const char *name)
    {
        return w->findChild<T *>(name);
    }

    // Owned here so TearDown can destroy it first; tests that never build a bar leave it null, and
    // resetting a null pointer does nothing.
    std::unique_ptr<VideoControlWidget> bar;
};

// ---- hands up ------------------------------------------------------------------------

TEST_F(DialogsTest, HandsUpAcceptRefuseIgnoreAndOnlyTheLastRowHidesTheIndicator)
{
    bar = std::make_unique<VideoControlWidget>(nullptr);
    auto *ring = bar->findChild<QToolButton *>("m_btnRing");
    // The requester addresses share only their resource ("ep-a" and so on) with the room addresses
    // that slotRemoveUser receives in the next test.
    const std::string a = "a@127.0.0.1/ep-a", b = "b@127.0.0.1/ep-b", c = "c@127.0.0.1/ep-c";
    bar->slotHandsUp("apply", a, "Ann");
    bar->slotHandsUp("apply", b, "Ben");
    ASSERT_TRUE(ring->isVisibleTo(bar.get()));
    ring->click();
    ASSERT_EQ(bar->openDialogs().size(), 1u);
    // QPointer becomes null once the list deletes itself, so the later check after the deferred
    // deletes sees its closing rather than a dangling pointer.
    QPointer<QHandsUpWidget> list = qobject_cast<QHandsUpWidget *>(bar->openDialogs()[0]);
    ASSERT_FALSE(list.isNull());
    ASSERT_EQ(list->rows().size(), 2u);
    // A request that arrives while the list is open is appended.
    bar->slotHandsUp("apply", c, "Cid");
    ASSERT_EQ(list->rows().size(), 3u);
    EXPECT_EQ(list->rows()[2]->getUserJid(), c);

    // Accept: "agree" for the requester, the row goes.
    child<QPushButton>(list->rows()[0], "btnHandsupAccept")->click();
    // Accept sends HandsUp("agree", requester, "") with an empty third argument; only after that
    // call succeeds do the row and the map entry go.
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"HandsUp", {"agree", a, ""}}}));
    EXPECT_EQ(list->rows().size(), 2u);
    EXPECT_EQ(g_handsUpMap.count(a), 0u);
    // Still shown because requests from b and c remain in g_handsUpMap.
    EXPECT_TRUE(ring->isVisibleTo(bar.get()));

    // A refused answer keeps the row and the request.
    fake.results["HandsUp"] = -1;
    child<QPushButton>(list->rows()[0], "btnRefuse")->click();
    EXPECT_EQ(list->rows().size(), 2u);
    EXPECT_EQ(g_handsUpMap.count(b), 1u);
    fake.results.clear();
    // With no result set, the fake's answer is success and the refusal goes through.
    child<QPushButton>(list->rows()[0], "btnRefuse")->click();
    EXPECT_EQ(fake.calls.back(), (Call{"HandsUp", {"refuse", b, ""}}));
    EXPECT_TRUE(ring->isVisibleTo(bar.get()));

    // Ignore sends nothing; the last row gone hides the indicator, and the
    // list, with nothing left to answer, closes.
    fake.calls.clear();
    // Ignore only drops the request locally: no facade call, yet the row and the map entry go just
    // as after a sent answer.
    child<QPushButton>(list->rows()[0], "btnIgnore")->click();
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(g_handsUpMap.empty());
    EXPECT_FALSE(ring->isVisibleTo(bar.get()));
    // The emptied list closes through deleteLater, so the QPointer becomes null only after the
    // deferred deletes have been processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());

    // The same participant raises the hand again: the indicator is back, and
    // a new list shows the request.
    bar->slotHandsUp("apply", c, "Cid");
    EXPECT_TRUE(ring->isVisibleTo(bar.get()));
    ring->click();
    ASSERT_EQ(bar->openDialogs().size(), 1u);
    list = qobject_cast<QHandsUpWidget *>(bar->openDialogs()[0]);
    ASSERT_EQ(list->rows().size(), 1u);
    EXPECT_EQ(list->rows()[0]->getUserJid(), c);
}

TEST_F(DialogsTest, HandsUpRoleLostSendsNothingAndLeftParticipantsGo)
{
    bar = std::make_unique<VideoControlWidget>(nullptr);
    bar->slotHandsUp("apply", "a@127.0.0.1/ep-a", "Ann");
    bar->slotHandsUp("apply", "b@127.0.0.1/ep-b", "Ben");
    bar->findChild<QToolButton *>("m_btnRing")->click();
    QPointer<QHandsUpWidget> list = qobject_cast<QHandsUpWidget *>(bar->openDialogs().at(0));

    // The role goes while the list is open; both Accept and Refuse check it at the click and send
    // nothing, leaving the rows in place.
    fake.moderator = false;
    child<QPushButton>(list->rows()[0], "btnHandsupAccept")->click();
    child<QPushButton>(list->rows()[0], "btnRefuse")->click();
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(list->rows().size(), 2u);

    // Ann leaves the room (told by her address in the room): her row and
    // request go, Ben's stay.
    bar->slotRemoveUser("9000001@conference.127.0.0.1/ep-a");
    ASSERT_EQ(list->rows().size(), 1u);
    EXPECT_EQ(list->rows()[0]->getUserJid(), "b@127.0.0.1/ep-b");
    EXPECT_EQ(g_handsUpMap.size(), 1u);
    bar->slotRemoveUser("9000001@conference.127.0.0.1/ep-b");
    EXPECT_TRUE(g_handsUpMap.empty());
    EXPECT_FALSE(bar->findChild<QToolButton *>("m_btnRing")->isVisibleTo(bar.get()));

    // The list goes with the conference.
    bar.reset();
    EXPECT_TRUE(list.isNull());
}

TEST_F(DialogsTest, ARequesterNicknameIsShownAsText)
{
    // The nickname carries markup; the label must show it literally rather than render bold text.
    g_handsUpMap["x@127.0.0.1/ep-x"] = "<b>x</b>";
    // Without a parent the list builds its single row from g_handsUpMap at construction, so it is
    // deleted by hand at the end.
    QPointer<QHandsUpWidget> list = new QHandsUpWidget(nullptr);
    ASSERT_EQ(list->rows().size(), 1u);
    auto *name = child<QLabel>(list->rows()[0], "lblHandsUpName");
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), "<b>x</b>");
    delete list.data();
}

// ---- meeting extension -----------------------------------------------------------------

TEST(ConferenceDelayNotice, TheFirstOfFifteenTenFiveDecides)
{
    // Every notice ends in this question. An empty or unrecognised message gives the question
    // alone.
    const QString question = ", whether to delay conference time(minute)";
    const struct {
        const char *msg;
        const char *notice;
    } cases[] = {
        {"15", "The conference room will be closed in 15 minutes"},
        {"115", "The conference room will be closed in 15 minutes"},
        {"10", "The conference room will be closed in 10 minutes"},
        {"5", "The conference room will be closed in 5 minutes"},
        {"", ""},
        {"abc", ""},
    };
    // The first of 15, 10 and 5 found in the message decides: "115" contains "15", which is
    // checked before "5", so it gives the 15-minute notice.
    for (const auto &c : cases) {
        EXPECT_EQ(QConferenceDelayWidget::noticeFor(c.msg), QString(c.notice) + question) << c.msg;
    }
}

TEST_F(DialogsTest, DelayExtendsTheMeetingOnceAcceptedAndKeysFollowTheFocus)
{
    QPointer<QConferenceDelayWidget> dialog = new QConferenceDelayWidget(nullptr);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Conference Delay");
    QSpinBox *spin = dialog->spinBox();
    // The spin box starts at 15 and clamps to 1..60, so 0 becomes 1 and 61 becomes 60.
    EXPECT_EQ(spin->value(), 15);
    spin->setValue(0);
    EXPECT_EQ(spin->value(), 1);
    spin->setValue(61);
    EXPECT_EQ(spin->value(), 60);
    spin->setValue(30);

    // Refused: stays open; role lost: nothing sent.
    fake.result = -1;
    child<QPushButton>(dialog, "btnDelay")->click();
    EXPECT_TRUE(dialog->isVisible());
    fake.moderator = false;
    child<QPushButton>(dialog, "btnDelay")->click();
    // Only the first click was sent, with the minutes as text "30"; the second one, without the
    // role, sent nothing.
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"ExtendConference", {"9000001", "30"}}}));
    fake.moderator = true;

    // Another key is swallowed; Return with the focus elsewhere delays.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &escape);
    EXPECT_TRUE(dialog->isVisible());
    fake.result = 0;
    // Return with the focus off Cancel delays, and success closes the dialog; the calls are the
    // earlier refused one plus this one.
    pressReturn(dialog);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(fake.calls.size(), 2u);

    // Return while Cancel has the focus closes without extending.
    fake.calls.clear();
    dialog = new QConferenceDelayWidget(nullptr);
    dialog->show();
    child<QPushButton>(dialog, "btnCancel")->setFocus();
    // setFocus only takes effect once the window is active; without waiting, Return would be
    // judged against the old focus and would extend instead.
    ASSERT_TRUE(waitFor([&] { return child<QPushButton>(dialog, "btnCancel")->hasFocus(); }));
    pressReturn(dialog);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(fake.calls.empty());
}

// ---- moderator claim -------------------------------------------------------------------

TEST_F(DialogsTest, ClaimSendsTheTrimmedHiddenPasswordAndStaysOpen)
{
    // Without the role, slotLostModerator(true) makes the bar offer the claim button that opens
    // the dialog.
    fake.moderator = false;
    bar = std::make_unique<VideoControlWidget>(nullptr);
    bar->slotLostModerator(true);
    bar->findChild<QToolButton *>("m_btnModerator")->click();
    ASSERT_EQ(bar->openDialogs().size(), 1u);
    QPointer<QGetModeratorWidget> claim = qobject_cast<QGetModeratorWidget *>(bar->openDialogs()[0]);
    ASSERT_FALSE(claim.isNull());
    auto *edit = child<QLineEdit>(claim, "lineEdit");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->placeholderText(), "Please input moderator password");

    // Outer blanks are trimmed and the inner one is kept, so "  secret 1 " is sent as "secret 1".
    edit->setText("  secret 1 ");
    child<QPushButton>(claim, "btnOK")->click();
    // OK and Return each send the claim, and neither closes the dialog; the result comes back
    // later through the facade, so the dialog waits for the user.
    pressReturn(claim);
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"GetModerator", {"9000001", "secret 1"}},
                                             {"GetModerator", {"9000001", "secret 1"}}}));
    EXPECT_TRUE(claim->isVisible());

    // Cancel closes through deleteLater, seen only after the deferred deletes are flushed.
    child<QPushButton>(claim, "btnCancel")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(claim.isNull());
}

} // namespace
