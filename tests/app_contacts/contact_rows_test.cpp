// The contact and recent-call rows and the profile card, offscreen with a
// facade that records the invitations.

#include "ContactsTestSupport.h"
#include "ShellTestEnvironment.h"

#include "AddContactsWidget.h"
#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "ContactItem.h"
#include "MessageCodes.h"
#include "ProfileWidget.h"
#include "QBaseElidedLabel.h"
#include "RecentsItem.h"
#include "Sqlite3.h"
#include "ui_AddContactsWidget.h"
#include "ui_ContactItem.h"
#include "ui_ProfileWidget.h"
#include "ui_RecentsItem.h"

#include <gtest/gtest.h>

#include <QTextDocument>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QEvent>
#include <QSignalSpy>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QUrl>

#include <string>
#include <vector>

namespace {

// Fixture for the row and card tests. It installs the recording facade as g_interface, gives every
// device (code 0), leaves the conference and sets the meeting password. TearDown closes any
// message box a test left open and clears the globals, so no test starts with another's boxes or
// state.
class ContactRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_interface = &m_facade;
        setDevices(0);
        g_isInConference = false;
        // The password is set so that an invitation sent from inside a conference can be checked
        // to carry it.
        CGlobalInstance::setMeetingText(&meeting_info::meetPassword, "2468");
    }
    void TearDown() override
    {
        // Leftover boxes are closed here, otherwise the next test's takeMessages() would collect
        // them too.
        takeMessages();
        g_isInConference = false;
        g_interface = nullptr;
    }

    // Device lists that make CGlobalInstance::checkDevices() answer `code`.
    void setDevices(int code)
    {
        const device_info camera{0, "Camera", "camera-0"}, microphone{0, "Mic", "microphone-0"},
            speaker{0, "Speaker", "speaker-0"};
        // Code 0 keeps all three devices. A negative code drops the camera, -2 also drops the
        // microphone and -3 the speaker. Code 1 keeps the camera but drops the microphone, and 2
        // drops the speaker instead.
        const bool hasCamera = code >= 0, hasMicrophone = code != 1 && code != -2, hasSpeaker = code != 2 && code != -3;
        m_facade.cameras = hasCamera ? std::vector<device_info>{camera} : std::vector<device_info>{};
        m_facade.microphones = hasMicrophone ? std::vector<device_info>{microphone} : std::vector<device_info>{};
        m_facade.speakers = hasSpeaker ? std::vector<device_info>{speaker} : std::vector<device_info>{};
    }

    // The rows show or hide their buttons on Enter and Leave. The events are sent straight to the
    // row, so no pointer has to move over it.
    static void hover(QWidget *row, bool enter)
    {
        QEvent event(enter ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(row, &event);
    }

    // Records every RingCall, and its ringResult decides what RingCall returns.
    ContactsFacade m_facade;
};

// Durations show as hours, minutes and seconds with no cap on the hours. 3725 s gives 01:02:05,
// and 360000 s gives 100 hours. Only the zero-length call is red. Call type 0 gets one direction
// glyph, and types 1 and 7 get the other.
TEST_F(ContactRows, RecentCallTexts)
{
    const struct {
        int duration;
        int callType;
        const char *length;
        bool red;
        ushort direction;
    } cases[] = {
        {0, 1, "00:00:00", true, 0xf064},
        {3725, 0, "01:02:05", false, 0xf112},
        {59, 7, "00:00:59", false, 0xf064},
        {360000, 0, "100:00:00", false, 0xf112},
    };
    // Built in local time so that the date and time labels match on any machine's zone.
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 5), Qt::LocalTime);
    for (const auto &c : cases) {
        // The name "Bob <b>" must show as written, and the id "B02" must come back lowercased.
        RecentsItem row("B02", "Bob <b>", c.duration, start.toSecsSinceEpoch(), c.callType, true);
        EXPECT_EQ(row.form()->lblRecentsDuration->text(), c.length) << c.duration;
        EXPECT_EQ(row.form()->lblRecentsName->text(), "Bob <b>");
        EXPECT_EQ(row.form()->lblRecentsName->textFormat(), Qt::PlainText);
        EXPECT_EQ(row.form()->lblRecentsName->styleSheet().contains("color:red"), c.red) << c.duration;
        EXPECT_EQ(row.form()->lblRecentsInOut->text(), QString(QChar(c.direction))) << c.callType;
        // The date shows as two-digit year, month and day.
        EXPECT_EQ(row.form()->lblRecentsDate->text(), "26/03/02");
        EXPECT_EQ(row.form()->lblRecentsTime->text(), "09:05");
        EXPECT_EQ(row.userId(), "b02");
    }
}

// Every device situation against both buttons of both rows, in and out of a
// conference: what is refused with which message, and what is sent.
TEST_F(ContactRows, CallButtonsCheckTheDevicesAndSendTheInvitation)
{
    // Fills the sent and signalled call types of refused rows. It is never compared, because those
    // rows stop at the message check.
    const int kRefused = -99;
    // Audio always sends call type 1. Video sends 0 outside a conference and 2 inside one, while
    // sigRinging still reports 0. Without a camera (negative codes) video is refused with 100017
    // before the other devices are looked at. A missing microphone or speaker otherwise refuses
    // with 100023.
    const struct {
        int devices;
        bool video;
        bool inConference;
        int message;        // 0: the call goes out
        int sentCallType;   // what the invitation carries
        int signalCallType; // what sigRinging reports
    } cases[] = {
        {0, false, false, 0, 1, 1},
        {0, true, false, 0, 0, 0},
        {0, true, true, 0, 2, 0},
        {0, false, true, 0, 1, 1},
        {-1, false, false, 0, 1, 1},
        {-1, true, false, 100017, kRefused, kRefused},
        {-2, false, false, 100023, kRefused, kRefused},
        {-2, true, false, 100017, kRefused, kRefused},
        {-3, false, false, 100023, kRefused, kRefused},
        {-3, true, true, 100017, kRefused, kRefused},
        {1, false, false, 100023, kRefused, kRefused},
        {1, true, false, 100023, kRefused, kRefused},
        {2, false, false, 100023, kRefused, kRefused},
        {2, true, true, 100023, kRefused, kRefused},
    };
    // Each case runs once through the contact row's buttons and once through the recent-call
    // row's.
    for (const auto &c : cases) {
        for (bool contactRow : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "devices " << c.devices << (c.video ? " video" : " audio")
                         << (c.inConference ? " in conference" : "") << (contactRow ? " contact row" : " recents row"));
            setDevices(c.devices);
            g_isInConference = c.inConference;
            m_facade.rings.clear();
            // Both rows are built every time and both feed the same recorder, so a signal from the
            // row not clicked would show up as an extra entry.
            ContactItem contact("Alice01", "", "Alice", true, "pc-win");
            RecentsItem recent("Alice01", "Alice", 30, 1772443800, 1, true);
            QWidget *row = contactRow ? static_cast<QWidget *>(&contact) : &recent;
            struct Reported {
                std::string userId;
                int callType;
                int64_t time;
            };
            std::vector<Reported> ringing;
            auto record = [&ringing](std::string userId, int callType, std::string, int64_t time) {
                ringing.push_back({userId, callType, time});
            };
            QObject::connect(&contact, &ContactItem::sigRinging, record);
            QObject::connect(&recent, &RecentsItem::sigRinging, record);
            hover(row, true);
            auto *button = row->findChild<QToolButton *>(c.video ? "btnVideo" : "btnAudio");
            ASSERT_NE(button, nullptr);
            button->click();
            if (c.message != 0) {
                EXPECT_TRUE(m_facade.rings.empty());
                EXPECT_TRUE(ringing.empty());
                // Exactly one box must appear, holding the text for the expected code;
                // takeMessages() also closes it.
                EXPECT_EQ(takeMessages(), std::vector<QString>({CGlobalInstance::getErrorByCode(c.message)}));
                continue;
            }
            ASSERT_EQ(m_facade.rings.size(), 1u);
            const ContactsFacade::Ring &ring = m_facade.rings.front();
            // The invitation goes to the lowercased id, with an empty room and the local side not
            // marked as caller.
            EXPECT_EQ(ring.to, "alice01");
            EXPECT_EQ(ring.type, "invite");
            EXPECT_EQ(ring.roomId, "");
            EXPECT_EQ(ring.nickname, "Alice");
            EXPECT_EQ(ring.callType, c.sentCallType);
            EXPECT_EQ(ring.isCaller, 0);
            // Only a callee who joins the caller's conference needs its password.
            EXPECT_EQ(ring.meetPassword, c.sentCallType == 2 ? "2468" : "");
            ASSERT_EQ(ringing.size(), 1u);
            EXPECT_EQ(ringing[0].userId, "alice01");
            EXPECT_EQ(ringing[0].callType, c.signalCallType);
            // The time that sigRinging reports must be the same instant that the invitation
            // carries as its creation time.
            EXPECT_EQ(std::to_string(ringing[0].time), ring.createTime);
            // After a call goes out, the contact row greys the clicked button while the
            // recent-call row leaves it enabled.
            EXPECT_EQ(button->isEnabled(), !contactRow);
        }
    }
}

// A contact row keeps its id lowercased. slotRingingStatus re-enables the buttons only for a
// matching user, compared without case: "bob" leaves them grey and "Alice01" brings them back.
TEST_F(ContactRows, AGreyedCallButtonComesBackForItsUserInAnyCase)
{
    ContactItem row("ALICE01", "", "Alice", true, "pc-win");
    EXPECT_EQ(row.userId(), "alice01");
    hover(&row, true);
    row.form()->btnVideo->click();
    EXPECT_FALSE(row.form()->btnVideo->isEnabled());
    row.slotRingingStatus("bob");
    EXPECT_FALSE(row.form()->btnVideo->isEnabled());
    row.slotRingingStatus("Alice01");
    EXPECT_TRUE(row.form()->btnVideo->isEnabled());
    EXPECT_TRUE(row.form()->btnAudio->isEnabled());

    // A refused invitation leaves the buttons as they were and reports nothing.
    m_facade.ringResult = -1;
    QSignalSpy ringing(&row, &ContactItem::sigRinging);
    row.form()->btnAudio->click();
    EXPECT_TRUE(row.form()->btnAudio->isEnabled());
    EXPECT_EQ(ringing.count(), 0);
}

// Each client type has its own glyph on the device button, and "sip" and "" have none. The button
// only shows the glyph and is never enabled.
TEST_F(ContactRows, ContactRowsShowTheClientTypeAndCallButtonsOnlyWhenOnline)
{
    const struct {
        const char *type;
        ushort glyph;
    } cases[] = {{"pc-win", 0xf108},      {"web", 0xf0ac}, {"ios", 0xf179}, {"android", 0xf17b},
                 {"web-android", 0xf0ac}, {"sip", 0},      {"", 0}};
    for (const auto &c : cases) {
        ContactItem row("1", "", "A", true, c.type);
        EXPECT_EQ(row.form()->btnDevice->text(), c.glyph != 0 ? QString(QChar(c.glyph)) : QString()) << c.type;
        EXPECT_FALSE(row.form()->btnDevice->isEnabled());
    }

    ContactItem online("1", "", "A", true, "web");
    ContactItem offline("2", "", "B", false, "web");
    // While hovered, an online row swaps its device glyph for the call buttons. An offline row
    // shows neither, hovered or not.
    for (ContactItem *row : {&online, &offline}) {
        row->show();
        EXPECT_FALSE(row->form()->btnAudio->isVisible());
        hover(row, true);
        EXPECT_EQ(row->form()->btnAudio->isVisible(), row->isOnline());
        EXPECT_EQ(row->form()->btnVideo->isVisible(), row->isOnline());
        EXPECT_FALSE(row->form()->btnDevice->isVisible());
        hover(row, false);
        EXPECT_FALSE(row->form()->btnAudio->isVisible());
        EXPECT_EQ(row->form()->btnDevice->isVisible(), row->isOnline());
    }
    // Without a picture address the default picture stands, grey when offline.
    const QImage shown = offline.form()->lblContactImage->roundPixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown.isGrayscale());
    EXPECT_FALSE(online.form()->lblContactImage->roundPixmap().toImage().isGrayscale());
}

// slotUpdateRecentItemStatus ignores other users, matches the row's own id without case and also
// records the presence globally. The picture colour follows it, and hovering shows the call
// buttons in place of the date only while the peer is online.
TEST_F(ContactRows, ARecentCallRowFollowsThePeersPresence)
{
    RecentsItem row("Bob02", "Bob", 30, 1772443800, 0, false);
    row.show();
    EXPECT_EQ(row.form()->lblRecentsImage->styleSheet(), "color:rgb(110,110,110);");
    hover(&row, true);
    EXPECT_FALSE(row.form()->btnAudio->isVisible());
    EXPECT_TRUE(row.form()->lblRecentsDate->isVisible());
    hover(&row, false);

    row.slotUpdateRecentItemStatus("someone", true);
    EXPECT_FALSE(row.isOnline());
    row.slotUpdateRecentItemStatus("BOB02", true);
    EXPECT_TRUE(row.isOnline());
    EXPECT_TRUE(CGlobalInstance::getUserPresence("bob02"));
    EXPECT_EQ(row.form()->lblRecentsImage->styleSheet(), "color:rgb(113,223,195);");
    hover(&row, true);
    EXPECT_TRUE(row.form()->btnAudio->isVisible());
    EXPECT_TRUE(row.form()->btnVideo->isVisible());
    EXPECT_FALSE(row.form()->lblRecentsDate->isVisible());

    row.slotUpdateRecentItemStatus("bob02", false);
    EXPECT_FALSE(row.form()->btnAudio->isVisible());
    EXPECT_TRUE(row.form()->lblRecentsDate->isVisible());
    EXPECT_FALSE(CGlobalInstance::getUserPresence("Bob02"));
}

// The name label elides to its width and carries the full name as its tool tip only when it had to
// cut.
TEST_F(ContactRows, ALongRecentCallNameEndsInAnEllipsisAndShowsWholeAsItsTooltip)
{
    const QString longName = QStringLiteral("Joanna Featherstonehaugh-Cholmondeley");
    const struct {
        QString name;
        int duration; // 0: a missed call, its name in red
        bool cut;
    } rows[] = {{"Ann", 20, false},
                {longName, 20, true},
                {longName, 0, true},
                {"<b>" + longName + "</b>", 20, true}}; // outside text: shown as written
    // A tool tip as Qt shows it.
    const auto shownAs = [](const QString &tip) {
        QTextDocument document;
        document.setHtml(tip);
        return document.toPlainText();
    };
    for (const auto &c : rows) {
        SCOPED_TRACE(c.name.toStdString() + " " + std::to_string(c.duration));
        RecentsItem row("10007", c.name, c.duration, 1772443800, 1, true);
        // Elision depends on the width, so the row is held at the list's width.
        row.resize(300, 55); // as wide as in the main window's list
        row.show();
        // Lets the layout settle so that the geometries below are the laid-out ones.
        QCoreApplication::processEvents();
        QBaseElidedLabel *name = row.form()->lblRecentsName;
        EXPECT_EQ(name->text(), c.name);
        // The name ends before the date column, which shows whole.
        EXPECT_LT(name->geometry().right(), row.form()->lblRecentsDate->geometry().left());
        EXPECT_EQ(row.form()->lblRecentsDate->width(), row.form()->lblRecentsDate->sizeHint().width());
        const QString shown = name->shownText();
        // The shown text, ellipsis included, must fit the label's width.
        EXPECT_LE(name->fontMetrics().horizontalAdvance(shown), name->width());
        if (c.cut) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // Dropping the ellipsis must leave a prefix of the full name.
            EXPECT_TRUE(c.name.startsWith(shown.chopped(1)));
            EXPECT_EQ(shownAs(name->toolTip()), c.name);
        } else {
            EXPECT_EQ(shown, c.name);
            EXPECT_TRUE(name->toolTip().isEmpty());
        }
    }
}

// The style sheet is applied to the whole application, so it is cleared at the end to keep other
// tests unstyled.
TEST(AddContactWindow, TakesItsStyleRulesAndItsResultsFollowTheMouse)
{
    CommonHelper::setStyle(":/qss/style.qss");
    {
        AddContactsWidget window;
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.palette().color(window.backgroundRole()), QColor(250, 250, 250));
        for (QWidget *text : {static_cast<QWidget *>(window.form()->lblAddContacts_1),
                              static_cast<QWidget *>(window.form()->lblAddContacts_2),
                              static_cast<QWidget *>(window.form()->btnAddContact)}) {
            EXPECT_EQ(text->font().pixelSize(), 16) << text->objectName().toStdString();
        }
        // The bordered fields draw their own frame from the rules.
        QStyleOptionFrame option;
        option.initFrom(window.form()->edtContactName);
        EXPECT_EQ(window.form()->edtContactName->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option,
                                                                      window.form()->edtContactName),
                  1);
        // Mouse tracking and hover on the result list let its rows react to a pointer passing
        // without a press.
        EXPECT_TRUE(window.resultList()->hasMouseTracking());
        EXPECT_TRUE(window.resultList()->viewport()->testAttribute(Qt::WA_Hover));
    }
    qApp->setStyleSheet(QString());
}

// Stands in for the desktop's browser.
class BrowserStandIn : public QObject {
    Q_OBJECT

public:
    // The URLs handed over, in the order they came.
    std::vector<QUrl> opened;

public slots:
    // Called by name through QDesktopServices ("open"), so it must stay a slot; moc output for
    // this class is included at the end of the file.
    void open(const QUrl &url) { opened.push_back(url); }
};

TEST(ProfileCard, EditOpensTheAccountPageOrSaysThatNoBrowserStarted)
{
    CGlobalInstance::setSessionText(&user_session::server, "127.0.0.1:8443");
    const QUrl page("https://127.0.0.1:8443/index.html");

    // No browser to start (the offscreen desktop has none): the card stays
    // and says where the page is.
    QPointer<ProfileWidget> card = new ProfileWidget("ann", "ann@example.com", "Ann", "138", nullptr);
    card->show();
    card->form()->btnEdit->click();
    const std::vector<QString> said = takeMessages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].contains(page.toString())) << said[0].toStdString();
    ASSERT_FALSE(card.isNull());
    EXPECT_TRUE(card->isVisible());

    // A browser opens the page, and the card closes.
    BrowserStandIn browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    card->form()->btnEdit->click();
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(browser.opened, std::vector<QUrl>{page});
    EXPECT_TRUE(takeMessages().empty());
    // waitFor also runs deferred deletions, which is when the closed card goes away.
    EXPECT_TRUE(waitFor([&] { return card.isNull(); }));
}

// The user name shows as plain text, and a glyph stands where no picture is. Re-applying the
// language keeps the email and phone texts.
TEST(ProfileCard, ShowsTheTextsPlainAndTheGlyphWithoutAPicture)
{
    CGlobalInstance::setSessionText(&user_session::userJid, "nopicture@127.0.0.1/pc");
    auto *card = new ProfileWidget("ann", "ann@example.com", "<b>Ann</b>", "138", nullptr);
    // Deleted on close and shown modal.
    EXPECT_TRUE(card->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(card->testAttribute(Qt::WA_ShowModal));
    EXPECT_EQ(card->form()->lblUsername->text(), "<b>Ann</b>");
    EXPECT_EQ(card->form()->lblUsername->textFormat(), Qt::PlainText);
    EXPECT_EQ(card->form()->lblImage->text(), QString(QChar(0xf2be)));
    card->slotTranslatorLanguage();
    EXPECT_EQ(card->form()->lblEmail->text(), "ann@example.com");
    EXPECT_EQ(card->form()->lblTelphone->text(), "138");
    // Deleted directly, since no event loop runs here to carry out a close.
    delete card;

    // editUrl accepts a host with or without a port. An empty server, or one with a path or query,
    // user info or a space, gives an invalid URL.
    const struct {
        const char *server;
        const char *url; // "" for none
    } cases[] = {
        {"127.0.0.1:8443", "https://127.0.0.1:8443/index.html"},
        {"meet.example.com", "https://meet.example.com/index.html"},
        {"", ""},
        {"evil.com/x?y", ""},
        {"a@evil.com", ""},
        {"host name", ""},
    };
    for (const auto &c : cases) {
        const QUrl url = ProfileWidget::editUrl(c.server);
        EXPECT_EQ(url.isValid() ? url.toString() : QString(), QString(c.url)) << c.server;
    }
}

} // namespace

#include "contact_rows_test.moc"
