// SIP, H.323 and phone call-out against a fake facade: the dial rule as a
// table, both dialog modes, refusals, and the indicators that the bar stacks
// and that close on hang-up, on the dialled party, or by their timer.

#include "ControlTestSupport.h"

#include "CallOut.h"
#include "CallWidget.h"
#include "QCallSipWidget.h"
#include "VideoControlWidget.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

using namespace controltest;

namespace {

// dialText returns an empty optional for a refusal. Phone mode trims surrounding whitespace, keeps
// digits with the separators + * # - space ( ) . as typed, and refuses more than 32 characters,
// letters and control characters; SIP mode trims and prefixes the protocol in lower case with ":",
// keeping inner spaces. Both refuse empty text, C0, DEL and C1 controls, the line and paragraph
// separators, and the noncharacters U+FFFE and U+FFFF, while U+FFFD passes.
TEST(DialRule, PhoneNumbersAndSipTexts)
{
    using M = QCallSipWidget::Mode;
    // The mode is stored as an int so the enumerators of M can fill it directly.
    const struct {
        int mode;
        const char *typed;
        const char *protocol;
        const char *dial; // nullptr: refused (the red border)
    } cases[] = {
        {M::Phone, "01012345678", "", "01012345678"},
        {M::Phone, "  +8613800000000 ", "", "+8613800000000"},
        {M::Phone, "*21#", "", "*21#"},
        // The usual separators are dialled as typed.
        {M::Phone, "010-12345678", "", "010-12345678"},
        {M::Phone, " 010 1234 5678\t", "", "010 1234 5678"},
        {M::Phone, "(010) 1234-5678", "", "(010) 1234-5678"},
        {M::Phone, "+86 10 1234.5678", "", "+86 10 1234.5678"},
        {M::Phone, "12345678901234567890123456789012", "", "12345678901234567890123456789012"},
        {M::Phone, "(010) 1234-5678 / (010) 1234-5678", "", nullptr}, // 33 characters
        {M::Phone, "123456789012345678901234567890123", "", nullptr},
        {M::Phone, "", "", nullptr},
        {M::Phone, "   ", "", nullptr},
        // Letters and control characters.
        {M::Phone, "sip:1001", "", nullptr},
        {M::Phone, "010-CALL-NOW", "", nullptr},
        {M::Phone, "010\xE5\x8F\xB7", "", nullptr}, // a letter of another script
        {M::Phone,
         "010\x01"
         "1234",
         "", nullptr},
        {M::Phone, "010\x1b[2J", "", nullptr},
        {M::Phone, "010\n1234", "", nullptr},
        {M::Sip, " 1001@10.0.0.1 ", "SIP", "sip:1001@10.0.0.1"},
        {M::Sip, "room 7", "H323", "h323:room 7"},
        {M::Sip, "房间", "SIP", "sip:房间"},
        {M::Sip, "", "SIP", nullptr},
        {M::Sip, "10\n01", "SIP", nullptr},
        {M::Sip,
         "10\x01"
         "01",
         "SIP", nullptr},
        {M::Sip, "1001\x1b[0m", "H323", nullptr},
        {M::Sip,
         "10\x7f"
         "01",
         "SIP", nullptr},
        {M::Sip,
         "10\xC2\x85"
         "01",
         "SIP", nullptr}, // C1: NEL
        // The line and paragraph separators break a line too.
        {M::Sip,
         "10\xE2\x80\xA8"
         "01",
         "SIP", nullptr}, // U+2028
        {M::Phone,
         "010\xE2\x80\xA9"
         "1234",
         "", nullptr}, // U+2029
        // Noncharacters, which XML does not allow and the libraries do not send.
        {M::Phone,
         "010\xEF\xBF\xBE"
         "1234",
         "", nullptr}, // U+FFFE
        {M::Sip,
         "10\xEF\xBF\xBF"
         "01",
         "SIP", nullptr},                                        // U+FFFF
        {M::Sip, "10\xEF\xBF\xBD", "SIP", "sip:10\xEF\xBF\xBD"}, // U+FFFD is a character
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // The typed text is decoded from UTF-8, so the escaped bytes reach dialText as the code
        // points named beside them.
        const auto dial = QCallSipWidget::dialText(c.mode, QString::fromUtf8(c.typed), c.protocol);
        // A null expectation means refused: no value at all, not an empty one.
        if (c.dial == nullptr) {
            EXPECT_FALSE(dial.has_value());
        } else {
            // ASSERT rather than EXPECT, so the optional is dereferenced only when it holds a
            // value.
            ASSERT_TRUE(dial.has_value());
            EXPECT_EQ(*dial, c.dial);
        }
    }
}

// For SIP and H.323 the dial text must occur in the nickname and not run on into more of the same
// token: ":5060", ";transport=tcp", ">" or "@host" after it still match, while an extra digit,
// "-other" or a letter before "sip:" does not. For phone dials the digits are compared: separators
// drop out, "+86" matches "0086", and the number may sit inside a tel: or sip: nickname, but a
// shorter tail such as "12345678" does not match.
TEST(CalledParty, WhichJoiningNicknameClosesAnIndicator)
{
    const struct {
        const char *dial;
        const char *nickname;
        bool closes;
    } cases[] = {
        // SIP and H.323: the nickname holds the dial text standing alone.
        {"sip:1001@10.0.0.1", "sip:1001@10.0.0.1", true},
        {"sip:1001@10.0.0.1", "sip:1001@10.0.0.1:5060", true}, // completed by the gateway
        {"sip:1001@10.0.0.1", "sip:1001@10.0.0.1;transport=tcp", true},
        {"sip:1001@10.0.0.1", "Reception <sip:1001@10.0.0.1>", true},
        {"sip:1001", "sip:1001@10.0.0.1", true},
        {"sip:100", "sip:1001", false},
        {"sip:100", "sip:1001@10.0.0.1", false},
        {"sip:1001@10.0.0.1", "sip:1001@10.0.0.12", false},
        {"sip:1001@10.0.0.1", "sip:1001@10.0.0.1-other", false},
        {"sip:1001@10.0.0.1", "sip:2002@10.0.0.1", false},
        {"sip:1001@10.0.0.1", "xsip:1001@10.0.0.1", false},
        {"h323:room", "h323:room", true},
        {"h323:room", "h323:room7", false},
        {"h323:10.0.0.5", "h323:10.0.0.5:1720", true},
        // Phone: also a participant named by the same number.
        {"01012345678", "01012345678", true},
        {"010-12345678", "01012345678", true},
        {"010 1234 5678", "01012345678", true},
        {"(010) 1234-5678", "tel:01012345678", true},
        {"010-12345678", "sip:01012345678@sip-gateway.127.0.0.1", true},
        {"+8613800000000", "008613800000000", true},
        {"01012345678", "sip:01012345678@gw:5060", true},
        {"010-12345678", "010123456789", false},
        {"12345678", "01012345678", false},
        {"010-12345678", "Bob", false},
        {"010-12345678", "", false},
        {"-", "-", true}, // the same text, though no number
        {"-", "01012345678", false},
    };
    // Both texts are printed with a failure, so the failing pair is named.
    for (const auto &c : cases) {
        EXPECT_EQ(CallOut::isCalledParty(c.dial, c.nickname), c.closes) << c.dial << " / " << c.nickname;
    }
    // Who indicators hear of at all.
    EXPECT_TRUE(CallOut::namesCalledParty("sip:1001@10.0.0.1"));
    EXPECT_TRUE(CallOut::namesCalledParty("h323:room"));
    EXPECT_TRUE(CallOut::namesCalledParty("01012345678"));
    EXPECT_TRUE(CallOut::namesCalledParty("tel:010-1234"));
    EXPECT_FALSE(CallOut::namesCalledParty("Bob"));
    EXPECT_FALSE(CallOut::namesCalledParty(""));
}

// Fixture with the fake facade in the moderator role and a real control bar; dialogs and
// indicators are reached only through the bar.
class CallOutTest : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        fake.moderator = true;
        bar = std::make_unique<VideoControlWidget>(nullptr);
    }
    void TearDown() override
    {
        bar.reset();
        ConferenceTest::TearDown();
    }
    // Clicks a bar button and returns the newest dialog the bar opened, or nullptr when the click
    // opened none.
    QCallSipWidget *openDialog(const char *button)
    {
        bar->findChild<QToolButton *>(button)->click();
        if (bar->openDialogs().empty()) {
            return nullptr;
        }
        return qobject_cast<QCallSipWidget *>(bar->openDialogs().back());
    }
    template <typename T>
    static T *child(QWidget *w, const char *name)
    {
        return w->findChild<T *>(name);
    }
    // The indicators in the order the bar keeps them, which the tests below treat as the order
    // they were added.
    std::vector<CallWidget *> indicators() const
    {
        std::vector<CallWidget *> out;
        for (QWidget *w : bar->callWidgets()) {
            out.push_back(qobject_cast<CallWidget *>(w));
        }
        return out;
    }

    std::unique_ptr<VideoControlWidget> bar;
};

// SIP mode shows the protocol box and hides the phone hint; an empty entry only marks the field, a
// refusal keeps the dialog open, and acceptance closes it and adds an indicator.
TEST_F(CallOutTest, SipModeDialsTheProtocolAndAnnouncesAnIndicator)
{
    QPointer<QCallSipWidget> dialog = openDialog("m_btnSip");
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->windowTitle(), "CallSip");
    EXPECT_TRUE(child<QComboBox>(dialog, "comboBox")->isVisibleTo(dialog));
    EXPECT_FALSE(child<QLabel>(dialog, "slblText_1")->isVisibleTo(dialog));

    // Empty: the red border, nothing dialled.
    child<QPushButton>(dialog, "btnSipOk")->click();
    // The exact style text is compared, so any change to the red border must change it here too.
    EXPECT_EQ(child<QLineEdit>(dialog, "edtSip")->styleSheet(), "border:1px solid red;");
    EXPECT_TRUE(fake.calls.empty());

    // Refused: the message, the dialog stays.
    child<QComboBox>(dialog, "comboBox")->setCurrentIndex(1);
    // Index 1 picks the protocol that the accepted dial below announces as "h323:"; the
    // surrounding spaces are trimmed away.
    child<QLineEdit>(dialog, "edtSip")->setText(" 1001@10.0.0.1 ");
    // A -1 result for this method makes the facade refuse, which shows the call-out refusal box
    // without cancel.
    fake.results["SipCallOut"] = -1;
    child<QPushButton>(dialog, "btnSipOk")->click();
    ASSERT_EQ(openBoxes().size(), 1u);
    EXPECT_EQ(shown(theBox()).code, 100025);
    EXPECT_FALSE(shown(theBox()).cancel);
    closeBoxes();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(indicators().empty());

    // Accepted: announced as "h323:" and the number, the dialog closes and
    // an indicator shows the text.
    fake.results.clear();
    // Keypad Enter accepts like the OK button.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    QCoreApplication::sendEvent(dialog, &enter);
    // The dialog is deleted later, so deferred deletes are flushed before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    // back() because the refused attempt is also recorded before this one.
    EXPECT_EQ(fake.calls.back(), (Call{"SipCallOut", {"h323:1001@10.0.0.1"}}));
    ASSERT_EQ(indicators().size(), 1u);
    EXPECT_EQ(indicators()[0]->number(), "h323:1001@10.0.0.1");
    EXPECT_EQ(child<QLabel>(indicators()[0], "lblSipNumber")->text(), "h323:1001@10.0.0.1");
    // Each indicator gives up after 60 seconds, once.
    EXPECT_EQ(indicators()[0]->giveUpTimer().interval(), 60000);
    EXPECT_TRUE(indicators()[0]->giveUpTimer().isSingleShot());
}

TEST_F(CallOutTest, PhoneModeDialsTheNumberAsTypedAndRefusesABadOne)
{
    QPointer<QCallSipWidget> dialog = openDialog("m_btnCallPhone");
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->windowTitle(), "CallPhone");
    EXPECT_FALSE(child<QComboBox>(dialog, "comboBox")->isVisibleTo(dialog));
    EXPECT_TRUE(child<QLabel>(dialog, "slblText_2")->isVisibleTo(dialog));

    // Letters are refused before any request: only the red border changes.
    child<QLineEdit>(dialog, "edtSip")->setText("010-CALL");
    child<QPushButton>(dialog, "btnSipOk")->click();
    EXPECT_EQ(child<QLineEdit>(dialog, "edtSip")->styleSheet(), "border:1px solid red;");
    EXPECT_TRUE(fake.calls.empty());

    child<QLineEdit>(dialog, "edtSip")->setText(" 010-12345678 ");
    // The phone refusal has its own code, different from the SIP one.
    fake.results["PhoneCallOut"] = -1;
    child<QPushButton>(dialog, "btnSipOk")->click();
    EXPECT_EQ(shown(theBox()).code, 100026);
    closeBoxes();
    // The role lost meanwhile: nothing dialled.
    fake.moderator = false;
    // With the role lost, the click sends nothing, so the refused attempt stays the only recorded
    // call.
    child<QPushButton>(dialog, "btnSipOk")->click();
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"PhoneCallOut", {"010-12345678"}}}));
    // The red border went with the first text that passed.
    EXPECT_TRUE(child<QLineEdit>(dialog, "edtSip")->styleSheet().isEmpty());
    // Role back and refusal cleared: this click is accepted, closes the dialog and adds an
    // indicator with the number as typed.
    fake.moderator = true;
    fake.results.clear();
    child<QPushButton>(dialog, "btnSipOk")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    ASSERT_EQ(indicators().size(), 1u);
    EXPECT_EQ(indicators()[0]->number(), "010-12345678");
}

TEST_F(CallOutTest, ReturnOnCancelClosesWithoutDialling)
{
    // Shown so that the cancel button can take focus; focus arrives through the event loop, hence
    // waitFor.
    QPointer<QCallSipWidget> dialog = openDialog("m_btnSip");
    dialog->show();
    child<QLineEdit>(dialog, "edtSip")->setText("1001");
    child<QPushButton>(dialog, "btnSipCancel")->setFocus();
    ASSERT_TRUE(waitFor([&] { return child<QPushButton>(dialog, "btnSipCancel")->hasFocus(); }));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return while Cancel has focus closes the dialog like Cancel, without dialling.
    QCoreApplication::sendEvent(dialog, &press);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(CallOutTest, NoDialogWhileAWhiteboardOrAShareRuns)
{
    // While a whiteboard is open or a share runs, the bar opens no call-out dialog at all.
    g_isWhiteboardOpen = true;
    EXPECT_EQ(openDialog("m_btnSip"), nullptr);
    g_isWhiteboardOpen = false;
    g_isScreenSharing = true;
    EXPECT_EQ(openDialog("m_btnCallPhone"), nullptr);
    g_isScreenSharing = false;
}

TEST_F(CallOutTest, IndicatorsCloseOnTheirOwnPartyOnHangUpAndOnTheirTimer)
{
    // Four indicators in a known order: SIP, H.323, a bare number and a number typed with
    // separators.
    bar->slotShowCallWidget("sip:1001@10.0.0.1");
    bar->slotShowCallWidget("h323:room");
    bar->slotShowCallWidget("01012345678");
    bar->slotShowCallWidget("(010) 8765-4321");
    ASSERT_EQ(indicators().size(), 4u);
    // QPointers become null when an indicator is deleted, which is how closing is observed.
    QPointer<CallWidget> sip = indicators()[0], h323 = indicators()[1], phone = indicators()[2],
                         typedPhone = indicators()[3];

    // Another room system, or a nickname that merely contains the text,
    // closes nothing; the dialled party itself closes its indicator, also
    // as the gateway completed it, and a phone dial's number by its name.
    emit bar->sigSip("sip:1001@10.0.0.1-other");
    emit bar->sigSip("sip:2002@10.0.0.1");
    // One digit longer than the typed phone number, so it does not match.
    emit bar->sigSip("010876543210");
    EXPECT_EQ(indicators().size(), 4u);
    emit bar->sigSip("sip:1001@10.0.0.1:5060");
    // Closing goes through deferred deletion, so the test waits for it.
    EXPECT_TRUE(waitFor([&] { return sip.isNull(); }));
    // Matches the typed "(010) 8765-4321" by its digits alone.
    emit bar->sigSip("01087654321");
    EXPECT_TRUE(waitFor([&] { return typedPhone.isNull(); }));
    EXPECT_EQ(indicators().size(), 2u);
    EXPECT_TRUE(fake.calls.empty());

    // Hang-up asks the gateway and closes.
    child<QToolButton>(phone, "m_btnHangUp")->click();
    // Hang-up sends the indicator's number to the facade before the indicator closes.
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"SipHangUp", {"01012345678"}}}));
    EXPECT_TRUE(waitFor([&] { return phone.isNull(); }));

    // The timer closes a visible indicator by itself.
    auto *timed = new CallWidget("sip:3003", nullptr, 10);
    QSignalSpy closed(timed, &CallWidget::sigCallWidgetClose);
    // The close signal is wired to removal by the test itself, so the indicator count drops once
    // the timer fires.
    QObject::connect(timed, &CallWidget::sigCallWidgetClose, bar.get(),
                     [this](CallWidget *w) { bar->removeCallWidget(w); });
    bar->addCallWidget(timed);
    EXPECT_TRUE(waitFor([&] { return closed.count() == 1; }));
    EXPECT_EQ(indicators().size(), 1u);
    // Only the H.323 indicator is left, since nothing has named or hung up its party.
    EXPECT_EQ(indicators()[0], h323.data());
}

} // namespace
