// The user's own text that goes into a stanza or a meeting: what XML does
// not allow is found on the UTF-16 side (a lone surrogate included, which
// Qt's UTF-8 would turn into "?"), and every field that sends such text
// refuses it where it is typed: the field is marked, a message names the
// character, nothing is sent, the text stays as pasted. A single-line field
// refuses control characters too (a line break, a tab); the chat box keeps
// line breaks and refuses a message longer than a receiver keeps. Ordinary
// text, CJK and emoji included, still goes.
#include "ShellTestEnvironment.h"

#include "AddContactsWidget.h"
#include "CGlobalInstance.h"
#include "Clock.h"
#include "FakeTavroInterface.h"
#include "JoinMeetWidget.h"
#include "MeetSetWidget.h"
#include "MessageBox.h"
#include "QBaseLineEdit.h"
#include "QCallSipWidget.h"
#include "QGetModeratorWidget.h"
#include "QChatWidget.h"
#include "QWhiteboardLineEdit.h"
#include "ReservationMeetWidget.h"
#include "TypedText.h"
#include "WhiteboardWidget.h"
#include "tavro_text/outside_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace {

// What XML does not allow, as a user pastes it.
struct Unsendable {
    const char *name;
    QString character;
};
const Unsendable kUnsendable[] = {
    {"U+FFFE", QString(QChar(0xFFFE))}, {"U+FFFF", QString(QChar(0xFFFF))}, {"U+0001", QString(QChar(0x0001))},
    {"U+0000", QString(QChar(0x0000))}, {"U+D800", QString(QChar(0xD800))}, // a high surrogate without its pair
};

// CJK and an emoji (a pair of surrogates); no blank or punctuation, which a
// meeting subject may not hold.
const QString kOrdinary = QString::fromUtf8("\xE4\xBC\x9A\xE8\xAE\xAE\xF0\x9F\x8E\x89ok");

TEST(TypedText, FindsWhatNoStanzaCanHoldOnTheUtf16Side)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\x89");
    const struct {
        const char *name;
        QString text;
        int at; // -1: sendable
        const char *character;
    } rows[] = {
        {"empty", QString(), -1, ""},
        {"ordinary", QString::fromUtf8("Ann \xE4\xBC\x9A\xE8\xAE\xAE ") + emoji + "\t\n\r\x7F", -1, ""},
        {"the replacement character", QString(QChar(0xFFFD)), -1, ""},
        {"U+FFFE", "ab" + QString(QChar(0xFFFE)), 2, "U+FFFE"},
        {"U+FFFF", "ab" + QString(QChar(0xFFFF)) + "c", 2, "U+FFFF"},
        {"U+0001", "a" + QString(QChar(0x0001)), 1, "U+0001"},
        {"U+0000", "a" + QString(QChar(0x0000)) + "b", 1, "U+0000"},
        {"U+001F", QString(QChar(0x001F)), 0, "U+001F"},
        {"lone high surrogate", "a" + QString(QChar(0xD800)) + "b", 1, "U+D800"},
        {"high surrogate at the end", emoji + QChar(0xD83D), 2, "U+D83D"},
        {"lone low surrogate", QString(QChar(0xDC00)) + "a", 0, "U+DC00"},
        {"pair in the wrong order", QString(QChar(0xDE00)) + QChar(0xD83D), 0, "U+DE00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TypedText::firstUnsendable(row.text), row.at);
        EXPECT_EQ(TypedText::isSendable(row.text), row.at < 0);
        EXPECT_EQ(TypedText::characterName(row.text, row.at), QString::fromLatin1(row.character));
        const QString reason = TypedText::refusalMessage(row.text);
        EXPECT_EQ(reason.isEmpty(), row.at < 0);
        EXPECT_TRUE(reason.contains(QString::fromLatin1(row.character))) << reason.toStdString();
    }
}

// Records what each window hands the facade.
class SendingFacade : public FakeTavroInterface {
public:
    std::vector<std::string> sent; // "Operation: what it carried"

    bool IsModerator() override { return true; }
    int JoinConference(std::string room, std::string password) override
    {
        sent.push_back("JoinConference: " + room + " " + password);
        return 0;
    }
    int CreateConference(reservation_request request) override
    {
        sent.push_back("CreateConference: " + request.title);
        return 0;
    }
    int SetMeetingPasswords(std::string meetPassword, std::string ownerPassword) override
    {
        sent.push_back("SetMeetingPasswords: " + meetPassword + " " + std::to_string(ownerPassword.size()));
        return 0;
    }
    int SendWhiteboard(std::string action, std::string type, std::string message) override
    {
        sent.push_back("SendWhiteboard: " + action + " " + type + " " + message);
        return 0;
    }
    int AddFriend(std::string friendId, std::string nickname) override
    {
        sent.push_back("AddFriend: " + friendId + " " + nickname);
        return 0;
    }
    int SipCallOut(std::string dial) override
    {
        sent.push_back("SipCallOut: " + dial);
        return 0;
    }
    int GetModerator(std::string room, std::string password) override
    {
        sent.push_back("GetModerator: " + room + " " + password);
        return 0;
    }
    int SearchUsers(std::string text) override
    {
        sent.push_back("SearchUsers: " + text);
        return 0;
    }
};

// A window open on one of its fields.
struct Opened {
    QPointer<QWidget> window;
    QWidget *edit = nullptr;  // a QLineEdit or a QTextEdit
    QWidget *frame = nullptr; // draws the field's border
};

struct Field {
    const char *name;
    std::function<Opened()> open;
    std::function<void(const Opened &)> send; // as the user sends
    bool anyText = true;                      // false: the field has rules of its own (punctuation, a dial's form)
    bool trimmed = false;                     // true: the text is used trimmed of blanks at both ends
};

QString textOf(QWidget *edit)
{
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        return line->text();
    }
    return qobject_cast<QTextEdit *>(edit)->toPlainText();
}

void paste(QWidget *edit, const QString &text)
{
    QApplication::clipboard()->setText(text);
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        line->clear();
        line->paste();
    } else {
        auto *box = qobject_cast<QTextEdit *>(edit);
        box->clear();
        box->paste();
    }
}

std::string listed(const std::vector<std::string> &sent)
{
    std::string out;
    for (const std::string &one : sent) {
        out += one + "\n";
    }
    return out;
}

// The texts of the message boxes on screen.
std::vector<QString> shownMessages()
{
    std::vector<QString> texts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
            texts.push_back(widget->findChild<QLabel *>(QStringLiteral("lblMsgText"))->text());
        }
    }
    return texts;
}

void closeMessageBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
            widget->close();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class OwnTextFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_interface = &fake;
        // Noon: today still offers start times.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::LocalTime).toSecsSinceEpoch());
    }
    void TearDown() override
    {
        closeMessageBoxes();
        Clock::reset();
        g_interface = nullptr;
    }

    std::vector<Field> fields()
    {
        return {
            {"chat input",
             [this] {
                 auto *chat = new QChatWidget;
                 QObject::connect(chat, &QChatWidget::sigSendMessage, chat,
                                  [this](QString text) { fake.sent.push_back("Chat: " + text.toStdString()); });
                 chat->show();
                 return Opened{chat, chat->input(), chat->input()};
             },
             [](const Opened &o) { QTest::keyClick(o.edit, Qt::Key_Return); }},
            {"join password",
             [] {
                 auto *join = new JoinMeetWidget;
                 join->show();
                 child<QBaseLineEdit>(join, "edtJoinMeetId")->setText("123456");
                 auto *password = child<QBaseLineEdit>(join, "edtJoinMeetPw");
                 return Opened{join, password->innerEdit(), password};
             },
             [](const Opened &o) { child<QPushButton>(o.window, "btnJoinMeet")->click(); }, true, true},
            {"meeting subject",
             [] {
                 auto *form = new ReservationMeetWidget("alice");
                 form->show();
                 auto *subject = child<QLineEdit>(form, "edtMeetSubject");
                 return Opened{form, subject, subject};
             },
             [](const Opened &o) { child<QPushButton>(o.window, "btnReservationCommit")->click(); }, false},
            {"whiteboard text",
             [] {
                 auto *board = new WhiteboardWidget(true);
                 board->show();
                 child<QToolButton>(board, "btnText")->click();
                 board->slotMousePress(QPoint(20, 30));
                 return Opened{board, board->entry(), board->entry()};
             },
             [](const Opened &o) {
                 QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                 QCoreApplication::sendEvent(o.window, &enter);
             }},
            {"contact's remark",
             [] {
                 auto *add = new AddContactsWidget;
                 add->show();
                 contact_item oscar;
                 oscar.mUserId = "10011";
                 oscar.userName = "oscar";
                 conference_contacts results{oscar};
                 add->slotGetSearchContacts(results);
                 add->resultList()->setCurrentRow(0);
                 auto *remark = child<QLineEdit>(add, "edtContactNickname");
                 return Opened{add, remark, remark};
             },
             [](const Opened &o) { child<QPushButton>(o.window, "btnAddContact")->click(); }},
            {"SIP dial",
             [] {
                 auto *dial = new QCallSipWidget(QCallSipWidget::Sip);
                 dial->show();
                 auto *number = child<QLineEdit>(dial, "edtSip");
                 return Opened{dial, number, number};
             },
             [](const Opened &o) { child<QPushButton>(o.window, "btnSipOk")->click(); }, false, true},
            {"moderator password",
             [] {
                 auto *ask = new QGetModeratorWidget;
                 ask->show();
                 auto *password = child<QLineEdit>(ask, "lineEdit");
                 return Opened{ask, password, password};
             },
             [](const Opened &o) { child<QPushButton>(o.window, "btnOK")->click(); }, true, true},
        };
    }

    SendingFacade fake;
};

TEST_F(OwnTextFields, RefuseWhatCannotBeSentAndKeepIt)
{
    for (const Field &field : fields()) {
        for (const Unsendable &bad : kUnsendable) {
            SCOPED_TRACE(std::string(field.name) + " with " + bad.name);
            // One case: a fatal failure ends this case, not the table.
            [&] {
                fake.sent.clear();
                const Opened opened = field.open();
                ASSERT_FALSE(opened.window.isNull());
                const QString typed = "ab" + bad.character + "cd";
                paste(opened.edit, typed);
                ASSERT_EQ(textOf(opened.edit), typed) << "the field did not take the pasted text";
                // Marked as soon as it is there.
                EXPECT_TRUE(opened.frame->styleSheet().contains("red")) << opened.frame->styleSheet().toStdString();
                EXPECT_EQ(opened.frame->toolTip(), TypedText::refusalMessage(typed));
                EXPECT_TRUE(opened.frame->toolTip().contains(bad.name)) << opened.frame->toolTip().toStdString();

                field.send(opened);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(fake.sent.empty()) << listed(fake.sent);
                ASSERT_FALSE(opened.window.isNull()) << "the window went with the text";
                EXPECT_TRUE(opened.window->isVisible());
                EXPECT_EQ(textOf(opened.edit), typed);
                EXPECT_TRUE(opened.frame->styleSheet().contains("red"));
                EXPECT_EQ(opened.frame->toolTip(), TypedText::refusalMessage(typed));
                // The refusal's message names the character.
                const std::vector<QString> messages = shownMessages();
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_TRUE(messages[0].contains(bad.name)) << messages[0].toStdString();
                closeMessageBoxes();

                // Put right, it goes, unmarked.
                paste(opened.edit, kOrdinary);
                EXPECT_FALSE(TypedText::isMarked(opened.frame));
                EXPECT_TRUE(opened.frame->toolTip().isEmpty());
                field.send(opened);
                ASSERT_EQ(fake.sent.size(), 1u) << listed(fake.sent);
                EXPECT_NE(fake.sent[0].find(kOrdinary.toStdString()), std::string::npos) << fake.sent[0];
                closeMessageBoxes();
                delete opened.window.data();
            }();
        }
    }
}

TEST_F(OwnTextFields, SingleLineFieldsRefuseControlCharactersAndTakeOrdinaryText)
{
    const struct {
        QString text;
        const char *refused; // the character the field names, or nullptr: the text goes
        bool trimAway;       // the character sits at an end that a trim drops
    } rows[] = {
        {QStringLiteral("a\nb"), "U+000A", false},
        {QStringLiteral("a\tb"), "U+0009", false},
        {QStringLiteral("a\rb"), "U+000D", false},
        {QString("a") + QChar(0x7F) + "b", "U+007F", false},
        {QString("ab") + QChar(0x85), "U+0085", true},
        // A line copied with its break, a value with a tab before it.
        {QStringLiteral("ab\n"), "U+000A", true},
        {QStringLiteral("\tab"), "U+0009", true},
        // No trim drops this one.
        {QString("ab") + QChar(0x1B), "U+001B", false},
        // The line and paragraph separators break a line too; a trim drops
        // them at an end, as it drops a line feed.
        {QString("a") + QChar(0x2028) + "b", "U+2028", false},
        {QString("a") + QChar(0x2029) + "b", "U+2029", false},
        {QString("ab") + QChar(0x2029), "U+2029", true},
        {QString::fromUtf8("Zo\xC3\xAB \xC3\x91\x61nd\xC3\xBA"), nullptr, false},
        {QString::fromUtf8("\xE5\xBC\xA0\xE4\xB8\x89 \xF0\x9F\x98\x80"), nullptr, false},
        {QStringLiteral("  spaced  "), nullptr, false},
    };
    for (const Field &field : fields()) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(field.name) + " with \"" + row.text.toStdString() + "\"");
            // A field that uses its text trimmed takes one whose only such
            // character the trim drops, and uses it trimmed; a field that
            // uses its text as it stands refuses it.
            const char *refused = row.trimAway && field.trimmed ? nullptr : row.refused;
            const bool trimmedAway = row.trimAway && field.trimmed;
            [&] {
                fake.sent.clear();
                const Opened opened = field.open();
                ASSERT_FALSE(opened.window.isNull());
                if (qobject_cast<QLineEdit *>(opened.edit) == nullptr) {
                    delete opened.window.data(); // the chat box: see below
                    return;
                }
                paste(opened.edit, row.text);
                ASSERT_EQ(textOf(opened.edit), row.text) << "the field did not take the pasted text";
                EXPECT_EQ(TypedText::isMarked(opened.frame), refused != nullptr);
                if (refused != nullptr) {
                    EXPECT_TRUE(opened.frame->toolTip().contains(refused)) << opened.frame->toolTip().toStdString();
                } else {
                    EXPECT_TRUE(opened.frame->toolTip().isEmpty()) << opened.frame->toolTip().toStdString();
                }
                field.send(opened);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const std::vector<QString> messages = shownMessages();
                if (refused != nullptr) {
                    ASSERT_FALSE(opened.window.isNull()) << "the window went with the text";
                    EXPECT_EQ(textOf(opened.edit), row.text);
                    EXPECT_TRUE(TypedText::isMarked(opened.frame));
                    EXPECT_TRUE(fake.sent.empty()) << listed(fake.sent);
                    ASSERT_EQ(messages.size(), 1u);
                    EXPECT_TRUE(messages[0].contains(refused)) << messages[0].toStdString();
                } else {
                    if (field.anyText || trimmedAway) {
                        EXPECT_TRUE(messages.empty());
                        ASSERT_EQ(fake.sent.size(), 1u) << listed(fake.sent);
                        EXPECT_NE(fake.sent[0].find(row.text.trimmed().toStdString()), std::string::npos)
                            << fake.sent[0];
                    }
                    if (trimmedAway) {
                        // What went is the trimmed text, nothing after it.
                        const std::string trimmed = row.text.trimmed().toStdString();
                        ASSERT_GE(fake.sent[0].size(), trimmed.size());
                        EXPECT_EQ(fake.sent[0].substr(fake.sent[0].size() - trimmed.size()), trimmed) << fake.sent[0];
                    }
                }
                closeMessageBoxes();
                delete opened.window.data();
            }();
        }
    }

    // The contact search goes to the service as it is typed: a text it
    // cannot carry is marked and not searched for.
    for (const auto &row : rows) {
        SCOPED_TRACE("contact search with \"" + row.text.toStdString() + "\"");
        fake.sent.clear();
        AddContactsWidget add;
        add.show();
        auto *name = child<QLineEdit>(&add, "edtContactName");
        paste(name, row.text);
        // The search starts when the typing pauses: its timer ends now.
        for (QTimer *timer : add.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (timer->isActive() && timer->isSingleShot()) {
                timer->stop();
                QMetaObject::invokeMethod(timer, "timeout");
            }
        }
        EXPECT_EQ(TypedText::isMarked(name), row.refused != nullptr);
        EXPECT_EQ(name->text(), row.text);
        EXPECT_EQ(listed(fake.sent), row.refused != nullptr ? "" : "SearchUsers: " + row.text.toStdString() + "\n");
    }
}

TEST_F(OwnTextFields, SingleLineFieldsRefuseLineSeparatorsAsTyped)
{
    // Typed, not pasted: a key whose text is the separator (an input method
    // or a keyboard layout that has it) reaches the field as a printable
    // character.
    for (const Field &field : fields()) {
        for (const char16_t separator : {u'\u2028', u'\u2029'}) {
            const QString name = TypedText::characterName(QString(QChar(separator)), 0);
            SCOPED_TRACE(std::string(field.name) + " with " + name.toStdString());
            [&] {
                fake.sent.clear();
                const Opened opened = field.open();
                ASSERT_FALSE(opened.window.isNull());
                auto *line = qobject_cast<QLineEdit *>(opened.edit);
                if (line == nullptr) {
                    delete opened.window.data(); // the chat box takes line breaks
                    return;
                }
                line->clear();
                line->setFocus();
                for (const QChar c : QString("ab") + QChar(separator) + "cd") {
                    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                    QCoreApplication::sendEvent(line, &key);
                }
                ASSERT_EQ(line->text(), QString("ab") + QChar(separator) + "cd");
                EXPECT_TRUE(TypedText::isMarked(opened.frame));
                EXPECT_TRUE(opened.frame->toolTip().contains(name)) << opened.frame->toolTip().toStdString();
                field.send(opened);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(fake.sent.empty()) << listed(fake.sent);
                const std::vector<QString> messages = shownMessages();
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_TRUE(messages[0].contains(name)) << messages[0].toStdString();
                closeMessageBoxes();
                delete opened.window.data();
            }();
        }
    }
}

// The add-contact window names a refused character in either field before
// anything else (a marked search found nobody: no "friend id is null"), and
// refuses the user's own account, whatever the case of its id.
TEST_F(OwnTextFields, AddContactNamesARefusedCharacterAndRefusesTheOwnAccount)
{
    CGlobalInstance::setSessionText(&user_session::userJid, "u10011@meet.example/pc");
    const auto choose = [](AddContactsWidget &add, const char *userId, const QString &userName = "oscar") {
        contact_item found;
        found.mUserId = userId;
        found.userName = userName.toStdString();
        conference_contacts results{found};
        add.slotGetSearchContacts(results);
        add.resultList()->setCurrentRow(0);
    };
    const QString separator = QString("os") + QChar(0x2028) + "car";
    const struct {
        const char *name;
        const char *chosen;  // the chosen result's id, or nullptr: none
        const char *field;   // where the separator is pasted, or nullptr
        const char *message; // a part of the one message shown
    } rows[] = {
        {"a separator in the search, nothing chosen", nullptr, "edtContactName", "U+2028"},
        {"a separator in the remark, nothing chosen", nullptr, "edtContactNickname", "U+2028"},
        {"a separator in the search, a user chosen", "u10012", "edtContactName", "U+2028"},
        {"the own account", "u10011", nullptr, "yourself"},
        {"the own account in other case", "U10011", nullptr, "yourself"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fake.sent.clear();
        AddContactsWidget add;
        add.show();
        if (row.chosen != nullptr) {
            choose(add, row.chosen);
        }
        if (row.field != nullptr) {
            paste(child<QLineEdit>(&add, row.field), separator);
        }
        child<QPushButton>(&add, "btnAddContact")->click();
        const std::vector<QString> messages = shownMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains(row.message)) << messages[0].toStdString();
        EXPECT_EQ(listed(fake.sent).find("AddFriend"), std::string::npos) << listed(fake.sent);
        EXPECT_TRUE(add.isVisible());
        closeMessageBoxes();
    }
    // Another user is added; the window closes (and deletes itself).
    QPointer<AddContactsWidget> add = new AddContactsWidget;
    add->show();
    choose(*add, "u10012");
    fake.sent.clear();
    child<QPushButton>(add, "btnAddContact")->click();
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(listed(fake.sent), "AddFriend: u10012 oscar\n");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(add.isNull());

    // A user whose name (the service's) holds a separator: the remark that
    // takes that name is refused; mended, the user is added, whatever the
    // search field shows.
    QPointer<AddContactsWidget> named = new AddContactsWidget;
    named->show();
    choose(*named, "u10013", separator);
    fake.sent.clear();
    child<QPushButton>(named, "btnAddContact")->click();
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_TRUE(shownMessages()[0].contains("U+2028"));
    closeMessageBoxes();
    EXPECT_TRUE(fake.sent.empty()) << listed(fake.sent);
    ASSERT_FALSE(named.isNull());
    child<QLineEdit>(named, "edtContactNickname")->setText("oscar");
    child<QPushButton>(named, "btnAddContact")->click();
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(listed(fake.sent), "AddFriend: u10013 oscar\n");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete named.data();
    CGlobalInstance::setSessionText(&user_session::userJid, "");
}

// A digits-only field takes digits as they are typed; a paste that holds
// something else is kept as pasted, marked with the character named, so that
// the user can mend it, and the join dialog refuses it with that reason.
TEST_F(OwnTextFields, ADigitsOnlyFieldKeepsARefusedPasteMarked)
{
    // One key per character; an emoji is one key.
    const auto type = [](QLineEdit *edit, const QString &keys) {
        for (const uint c : keys.toUcs4()) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
            QCoreApplication::sendEvent(edit, &key);
        }
    };
    const struct {
        const char *name;
        QString pasted;      // pasted into an empty field, or empty: nothing
        QString typed;       // then typed at the end
        QString expected;    // the field's text
        const char *refused; // the character the mark names, or nullptr
    } rows[] = {
        {"a number with a line break and a tab", QStringLiteral("90\n00\t001"), QString(),
         QStringLiteral("90\n00\t001"), "U+000A"},
        {"a number with a line separator", QString("9000") + QChar(0x2028) + "001", QString(),
         QString("9000") + QChar(0x2028) + "001", "U+2028"},
        {"a number with blanks around it", QStringLiteral(" 9000001 "), QString(), QStringLiteral(" 9000001 "),
         nullptr},
        {"a number with a letter", QStringLiteral("9000O01"), QString(), QStringLiteral("9000O01"), "U+004F"},
        {"a digit and a letter typed", QString(), QStringLiteral("9a0"), QStringLiteral("90"), nullptr},
        {"an emoji typed", QString(),
         QString::fromUtf8("9\xF0\x9F\x98\x80"
                           "0"),
         QStringLiteral("90"), nullptr},
        {"typed onto a refused paste", QStringLiteral("9\n0"), QStringLiteral("1x"), QStringLiteral("9\n01"), "U+000A"},
        {"a tenth digit", QStringLiteral("123456789"), QStringLiteral("0"), QStringLiteral("123456789"), nullptr},
        // A paste longer than the field's digits is kept whole: a cut would
        // lose its last digits and leave a wrong number once mended.
        {"a number with a Windows line break", QStringLiteral("90\r\n00\t001"), QString(),
         QStringLiteral("90\r\n00\t001"), "U+000D"},
        {"ten digits", QStringLiteral("1234567890"), QString(), QStringLiteral("1234567890"), "10"},
        {"a digit typed onto ten", QStringLiteral("1234567890"), QStringLiteral("1"), QStringLiteral("1234567890"),
         "10"},
        {"blanks around nine digits", QStringLiteral(" 123456789\r\n"), QString(), QStringLiteral(" 123456789\r\n"),
         nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QBaseLineEdit field;
        field.setNumberOnly();
        field.show();
        if (!row.pasted.isEmpty()) {
            paste(field.innerEdit(), row.pasted);
        }
        type(field.innerEdit(), row.typed);
        EXPECT_EQ(field.innerEdit()->text(), row.expected);
        EXPECT_EQ(TypedText::isMarked(&field), row.refused != nullptr);
        if (row.refused != nullptr) {
            EXPECT_TRUE(field.toolTip().contains(row.refused)) << field.toolTip().toStdString();
        }
    }

    // Each dialog with such a field: refused with the character named, the
    // paste kept; mended, it goes.
    const struct {
        const char *name;
        std::function<Opened()> open;
        const char *send; // the button
        QString pasted;
        QString mended;
        const char *sent; // what the mended value sends
    } dialogs[] = {
        {"join: meeting number",
         [] {
             auto *join = new JoinMeetWidget;
             auto *number = child<QBaseLineEdit>(join, "edtJoinMeetId");
             return Opened{join, number->innerEdit(), number};
         },
         "btnJoinMeet", QStringLiteral("90\n00\t001"), QStringLiteral("9000001"), "JoinConference: 9000001 "},
        {"meeting settings: meeting password",
         [] {
             auto *settings = new MeetSetWidget("8000001");
             auto *password = child<QLineEdit>(settings, "edtMeetPw");
             return Opened{settings, password, password};
         },
         "btnCommit", QStringLiteral("12\t34"), QStringLiteral("1234"), "SetMeetingPasswords: 1234 8"},
        {"reservation: meeting password",
         [] {
             auto *form = new ReservationMeetWidget("alice");
             auto *password = child<QLineEdit>(form, "edtMeetPassword");
             return Opened{form, password, password};
         },
         "btnReservationCommit", QString("24") + QChar(0x2028) + "68", QStringLiteral("2468"), "CreateConference: "},
        {"reservation: number of videos",
         [] {
             auto *form = new ReservationMeetWidget("alice");
             auto *videos = child<QLineEdit>(form, "edtMaxVideoNum");
             return Opened{form, videos, videos};
         },
         "btnReservationCommit", QStringLiteral("1 6"), QStringLiteral("16"), "CreateConference: "},
    };
    for (const auto &dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        [&] {
            fake.sent.clear();
            const Opened opened = dialog.open();
            opened.window->show();
            auto *edit = qobject_cast<QLineEdit *>(opened.edit);
            paste(edit, dialog.pasted);
            ASSERT_EQ(edit->text(), dialog.pasted);
            const QString named = TypedText::characterName(dialog.pasted, TypedText::firstNotDigit(dialog.pasted));
            EXPECT_TRUE(TypedText::isMarked(opened.frame));
            EXPECT_TRUE(opened.frame->toolTip().contains(named)) << opened.frame->toolTip().toStdString();
            child<QPushButton>(opened.window, dialog.send)->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(fake.sent.empty()) << listed(fake.sent);
            const std::vector<QString> messages = shownMessages();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].contains(named)) << messages[0].toStdString();
            closeMessageBoxes();
            ASSERT_FALSE(opened.window.isNull());
            EXPECT_TRUE(opened.window->isVisible());
            EXPECT_EQ(edit->text(), dialog.pasted);

            edit->setText(dialog.mended);
            EXPECT_FALSE(TypedText::isMarked(opened.frame));
            child<QPushButton>(opened.window, dialog.send)->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(shownMessages().empty());
            ASSERT_EQ(fake.sent.size(), 1u) << listed(fake.sent);
            EXPECT_EQ(fake.sent[0].rfind(dialog.sent, 0), 0u) << fake.sent[0];
            closeMessageBoxes();
            delete opened.window.data();
        }();
    }
}

TEST_F(OwnTextFields, ChatBoxKeepsLineBreaksAndRefusesWhatNoReceiverKeeps)
{
    const int limit = static_cast<int>(tavro_text::kChatBodyLimit);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units, one character
    const QString words = QStringLiteral("Lorem ipsum dolor sit amet, ").repeated(200).left(limit);
    const struct {
        const char *name;
        QString text;
        bool goes;
        bool anywhere; // lines are broken anywhere, not between words
    } rows[] = {
        {"line breaks and a tab", QStringLiteral("first line\nsecond\n\tthird"), true, false},
        {"an ordinary message at the bound", words, true, false},
        {"one word at the bound", QString(limit, QLatin1Char('a')), true, true},
        {"emoji up to the bound", emoji.repeated(limit), true, true},
        {"one character over", words + QLatin1Char('.'), false, false},
        {"emoji over the bound", emoji.repeated(limit + 1), false, true},
        {"a 256 KB paste", QString(256 * 1024, QLatin1Char('x')), false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        [&] {
            fake.sent.clear();
            const Opened opened = fields().front().open(); // the chat box
            ASSERT_NE(qobject_cast<QTextEdit *>(opened.edit), nullptr);
            paste(opened.edit, row.text);
            ASSERT_EQ(textOf(opened.edit), row.text);
            EXPECT_EQ(qobject_cast<QTextEdit *>(opened.edit)->wordWrapMode(),
                      row.anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
            EXPECT_EQ(TypedText::isMarked(opened.frame), !row.goes);
            const QString reason = row.goes ? QString()
                                            : TypedText::tooLongMessage(TypedText::characterCount(row.text), limit);
            EXPECT_EQ(opened.frame->toolTip(), reason);

            QTest::keyClick(opened.edit, Qt::Key_Return);
            const std::vector<QString> messages = shownMessages();
            if (row.goes) {
                ASSERT_EQ(fake.sent.size(), 1u);
                EXPECT_EQ(fake.sent[0], "Chat: " + row.text.toStdString());
                EXPECT_TRUE(messages.empty());
                EXPECT_TRUE(textOf(opened.edit).isEmpty());
            } else {
                EXPECT_TRUE(fake.sent.empty()) << listed(fake.sent);
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_EQ(messages[0], reason);
                EXPECT_EQ(textOf(opened.edit), row.text) << "kept as pasted";
                EXPECT_TRUE(TypedText::isMarked(opened.frame));
                closeMessageBoxes();
                // Cut to the bound, it goes.
                const QString kept = QString::fromUcs4(row.text.toUcs4().constData(), limit);
                QTextCursor cursor = qobject_cast<QTextEdit *>(opened.edit)->textCursor();
                cursor.setPosition(kept.size());
                cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                EXPECT_FALSE(TypedText::isMarked(opened.frame));
                QTest::keyClick(opened.edit, Qt::Key_Return);
                EXPECT_EQ(fake.sent.size(), 1u) << listed(fake.sent);
            }
            delete opened.window.data();
        }();
    }
}

} // namespace
