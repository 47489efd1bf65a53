// The meeting form's rules and the form itself, offscreen with a recording
// facade, at fixed instants of the clock. The suite runs once per time zone
// (UTC, Europe/Berlin, America/Santiago); rows name what each zone expects.

#include "CGlobalInstance.h"
#include "CTavroCallback.h" // std::string as a meta-type
#include "CalendarWidget.h"
#include "Clock.h"
#include "MessageBox.h"
#include "ReservationForm.h"
#include "ReservationMeetWidget.h"
#include "ReservationTestSupport.h"
#include "ShellTestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTranslator>

#include <memory>
#include <optional>

using resvtest::Zone;

namespace {

// The texts of the visible message boxes.
std::vector<QString> messages()
{
    // Collects one text per visible box, so comparing with a one-element vector also checks that
    // exactly one box is showing.
    std::vector<QString> texts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
            texts.push_back(widget->findChild<QLabel *>("lblMsgText")->text());
        }
    }
    return texts;
}

void closeMessages()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr) {
            widget->close();
        }
    }
    // Closing only schedules deletion. Running the posted deferred deletions here removes those
    // boxes before the next test walks the top-level widgets again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A form's values that pass every check, starting on day at hh:mm.
ReservationForm::Values valid(const QDate &day, const QString &time)
{
    // Fields not set here keep the defaults of Values. Rows below expect these to be read as a
    // one-off meeting without typed passwords or a video count.
    ReservationForm::Values v;
    // Letters and digits only, so the special-character check passes.
    v.subject = "Review1";
    v.startDay = day;
    v.startTime = time;
    v.hours = 1;
    // The generated owner password. With no typed one, it is what the request carries, as the
    // check on 'once' shows.
    v.generatedPassword = "12345678";
    return v;
}

// The now handed to read in the clock-change rows. None of those rows' days is this day, so the
// no-start-time-left-today refusal cannot arise there.
const QDateTime kMorning = QDateTime(QDate(2025, 6, 2), QTime(10, 0)); // a day without clock change

} // namespace

// Each local reading is converted twice: as a start, and as the end day of a weekly meeting begun
// seven days before. A reading in a zone's gap is refused, and a repeated reading resolves to its
// first occurrence.
TEST(ReservationCommit, LocalTimesAcrossClockChanges)
{
    const struct {
        const char *name;
        QDate day;
        QTime time;
        // Each column holds the expected UTC milliseconds when the suite runs in that zone.
        std::optional<qint64> utc, berlin, santiago; // expected ms; nothing: refused
    } rows[] = {
        {"Berlin spring gap", {2025, 3, 30}, {2, 30}, 1743301800000, std::nullopt, 1743312600000},
        {"Berlin autumn repeat: the first", {2025, 10, 26}, {2, 30}, 1761445800000, 1761438600000, 1761456600000},
        {"Santiago midnight gap", {2025, 9, 7}, {0, 0}, 1757203200000, 1757196000000, std::nullopt},
        {"Santiago autumn repeat: the first", {2025, 4, 5}, {23, 30}, 1743895800000, 1743888600000, 1743906600000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Picks this run's column. Any zone other than Berlin and Santiago reads the UTC one.
        const std::optional<qint64> want = resvtest::zone() == Zone::Berlin
                                               ? row.berlin
                                               : (resvtest::zone() == Zone::Santiago ? row.santiago : row.utc);
        const QString hhmm = row.time.toString("hh:mm");
        const ReservationForm::Result start = ReservationForm::read(valid(row.day, hhmm), kMorning);
        // Same time a week earlier and ending on the row's day, so cycleEndDay must carry the same
        // reading as the plain start.
        ReservationForm::Values repeating = valid(row.day.addDays(-7), hhmm);
        repeating.periodic = true;
        repeating.endDay = row.day;
        const ReservationForm::Result end = ReservationForm::read(repeating, kMorning);
        // ok must hold exactly when a value is expected. On failure the refusal text is printed.
        ASSERT_EQ(start.ok, want.has_value()) << start.message.toStdString();
        ASSERT_EQ(end.ok, want.has_value()) << end.message.toStdString();
        if (want) {
            EXPECT_EQ(start.request.startTime, *want);
            EXPECT_EQ(end.request.cycleEndDay, *want);
        } else {
            // The message names the reading that does not exist.
            const QString reading = row.day.toString("yyyy-MM-dd") + " " + hhmm;
            EXPECT_TRUE(start.message.contains(reading)) << start.message.toStdString();
            EXPECT_TRUE(end.message.contains(reading)) << end.message.toStdString();
        }
    }
}

// Start times are quarter hours up to 23:45. Today keeps only those strictly after now; another
// day offers all 96; an edited meeting's own time is merged in order.
TEST(ReservationCommit, StartTimesOfADay)
{
    const QDate today(2025, 6, 2);
    // At 10:00 the first slot is 10:15, and 10:15 to 23:45 is 54 steps, so 55. At 10:44 it is
    // 10:45 and 53. At 10:45 the equal slot is dropped, giving 11:00 and 52. At 23:50 none remain.
    const struct {
        const char *name;
        QDate day;
        QTime now;
        QString keep;
        int count;
        QString first;
    } rows[] = {
        {"10:00 today", today, {10, 0}, "", 55, "10:15"},
        {"10:44 today", today, {10, 44}, "", 53, "10:45"},
        {"10:45 today", today, {10, 45}, "", 52, "11:00"},
        {"23:50 today: none left", today, {23, 50}, "", 0, ""},
        {"another day", today.addDays(1), {10, 0}, "", 96, "00:00"},
        {"an edited meeting's own 09:07", today.addDays(1), {10, 0}, "09:07", 97, "00:00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // keep is empty except in the edit row, where 09:07 lies off the grid and raises the count
        // from 96 to 97.
        const QStringList times = ReservationForm::startTimes(row.day, QDateTime(today, row.now), row.keep);
        ASSERT_EQ(times.size(), row.count);
        if (row.count > 0) {
            EXPECT_EQ(times.first(), row.first);
            EXPECT_EQ(times.last(), "23:45");
        }
        if (!row.keep.isEmpty()) {
            const int at = times.indexOf(row.keep);
            // Greater than zero keeps times[at - 1] in range. 09:07 sits far from the end, so at +
            // 1 is in range too.
            ASSERT_GT(at, 0);
            EXPECT_EQ(times[at - 1], "09:00");
            EXPECT_EQ(times[at + 1], "09:15");
        }
    }
}

// Each refusal row changes one thing from valid() and gives the exact message expected.
TEST(ReservationCommit, WhatTheFormSendsOrRefuses)
{
    const QDate day(2025, 6, 9);
    ReservationForm::Values ampersand = valid(day, "10:00");
    ampersand.subject = "R&D";
    ReservationForm::Values blank = valid(day, "10:00");
    // A blank is refused like punctuation, and the message quotes the character it found.
    blank.subject = "alice Reservation Meeting";
    ReservationForm::Values english = valid(day, "10:00");
    // The generated default must pass, unlike the same kind of text typed with blanks in 'blank'.
    english.subject = ReservationForm::defaultSubject("alice", "-Meeting");
    ReservationForm::Values noLength = valid(day, "10:00");
    noLength.hours = 0;
    ReservationForm::Values ninety = valid(day, "10:00");
    // One hour plus 30 minutes is 90 minutes, sent as 5400 seconds.
    ninety.minutes = 30;
    ReservationForm::Values weekly = valid(day, "09:30");
    weekly.periodic = true;
    // cycleDmy 1 is the weekly choice; the edit test below reads 1 back as the weekly radio button
    // checked.
    weekly.cycleDmy = 1;
    weekly.endDay = day.addDays(28);
    ReservationForm::Values endOnStart = weekly;
    // An end day equal to the start day is refused; it must be strictly later.
    endOnStart.endDay = day;
    // Start day 2025-06-02 with no time. Read at 23:50 no slot is left, so the refusal asks for
    // another day.
    ReservationForm::Values noTimeLeft = valid(QDate(2025, 6, 2), "");
    ReservationForm::Values typed = valid(day, "10:00");
    // Blanks around typed passwords are trimmed before sending. A typed owner password replaces
    // the generated one.
    typed.moderatorPassword = " 2468 ";
    typed.meetPassword = " 1357 ";
    typed.videoNum = "6";
    // What no stanza can hold: named, as it has no glyph; also in an edited
    // meeting's own title, whose punctuation passes.
    ReservationForm::Values noncharacter = valid(day, "10:00");
    // U+FFFF has no glyph, so the message names it as "U+FFFF" instead of quoting it.
    noncharacter.subject = "Review" + QString(QChar(0xFFFF));
    ReservationForm::Values ownTitle = valid(day, "10:00");
    // An edited meeting's unchanged title may keep punctuation a new subject could not have. A
    // control character such as U+0001 is still refused.
    ownTitle.loaded = ReservationForm::Loaded();
    ownTitle.loaded->title = "R&D review";
    ownTitle.subject = ownTitle.loaded->title;
    ReservationForm::Values ownTitleControl = ownTitle;
    ownTitleControl.loaded->title = "R&D" + QString(QChar(0x0001));
    ownTitleControl.subject = ownTitleControl.loaded->title;

    const struct {
        const char *name;
        ReservationForm::Values values;
        QString refusal; // empty: sent
    } rows[] = {
        {"ampersand", ampersand, "Subject contains special characters:\"&\""},
        {"a blank", blank, "Subject contains special characters:\" \""},
        {"letters and digits", valid(day, "10:00"), ""},
        {"English default subject", english, ""},
        {"no length", noLength, "Please set length time"},
        {"1 h 30", ninety, ""},
        {"weekly at 09:30", weekly, ""},
        {"end day on the start day", endOnStart, "The end day of a periodic meeting must be after its start day"},
        {"no start time left today", noTimeLeft, "No start time is left today, please choose another day"},
        {"typed passwords", typed, ""},
        {"U+FFFF", noncharacter, "Subject contains special characters:\"U+FFFF\""},
        {"an edited meeting's own title", ownTitle, ""},
        {"an edited meeting's own title with U+0001", ownTitleControl,
         "Subject contains special characters:\"U+0001\""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Every row is read at 23:50 on 2025-06-02. Only the row on that day finds no time left;
        // the rest use 2025-06-09.
        const ReservationForm::Result result = ReservationForm::read(row.values,
                                                                     QDateTime(QDate(2025, 6, 2), {23, 50}));
        // An empty message means the request was sent, and any refusal sets ok to false.
        EXPECT_EQ(result.message, row.refusal);
        EXPECT_EQ(result.ok, row.refusal.isEmpty());
    }

    // Read at 10:00 instead, so the built requests come from a now with slots still left.
    const auto sent = [](const ReservationForm::Values &v) {
        return ReservationForm::read(v, QDateTime(QDate(2025, 6, 2), {10, 0})).request;
    };
    EXPECT_EQ(sent(ninety).lengthTime, 5400u);
    const reservation_request once = sent(valid(day, "10:00"));
    // Summed: all three cycle fields of a one-off meeting are zero.
    EXPECT_EQ(once.cycle + once.cycleDmy + once.cycleStart, 0u);
    EXPECT_EQ(once.cycleEndDay, 0);
    EXPECT_EQ(once.ownerPassword, "12345678"); // the generated one
    // An empty video count is sent as 0; the typed "6" below becomes 6.
    EXPECT_EQ(once.videoNum, 0);
    EXPECT_EQ(once.autoRecord, "CRAC");
    EXPECT_EQ(once.title, "Review1");
    const reservation_request week = sent(weekly);
    EXPECT_EQ(week.cycle, 1u);
    EXPECT_EQ(week.cycleDmy, 1u);
    // Seconds past local midnight of the start: 9*3600 + 30*60 = 34200.
    EXPECT_EQ(week.cycleStart, 34200u);
    // The end day is sent as that day's local milliseconds at the meeting's start time, not at
    // midnight.
    EXPECT_EQ(week.cycleEndDay, *ReservationForm::localMillis(day.addDays(28), QTime(9, 30)));
    const reservation_request own = sent(typed);
    EXPECT_EQ(own.ownerPassword, "2468");
    EXPECT_EQ(own.meetPassword, "1357");
    EXPECT_EQ(own.videoNum, 6);
    // The default subject never holds a character the check refuses.
    EXPECT_EQ(ReservationForm::defaultSubject("Ann Lee", " Reservation Meeting"), "Ann_Lee_Reservation_");
    // A control character and a lone surrogate are each replaced by '_' as well.
    EXPECT_EQ(ReservationForm::defaultSubject("Ann" + QString(QChar(0x0001)) + "e", "-x"), "Ann_e-x");
    EXPECT_EQ(ReservationForm::defaultSubject("a" + QString(QChar(0xD800)), "-x"), "a_-x");
    // The cut keeps an emoji (a pair of surrogates) whole or leaves it out.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\x89");
    // 19 letters plus a two-unit emoji make 21 units. A cut at 20 would split the pair, so the
    // emoji goes and no suffix fits. With 18 letters the emoji ends exactly at 20 and stays.
    EXPECT_EQ(ReservationForm::defaultSubject(QString(19, 'a') + emoji, "-x"), QString(19, 'a'));
    EXPECT_EQ(ReservationForm::defaultSubject(QString(18, 'a') + emoji, "-x"), QString(18, 'a') + emoji);
}

// ---- the form window ----------------------------------------------------------

class ReservationFormTest : public ::testing::Test {
protected:
    // Each test starts from a cleared home, the recording facade as the global interface, and a
    // clock fixed at 10:00 local.
    void SetUp() override
    {
        shelltest::clearHome();
        // Registered so that signals carrying std::string can be queued.
        qRegisterMetaType<std::string>("std::string");
        g_interface = &facade;
        // Reset so a video count from one test cannot reach the next form.
        g_userSession.videoNum = 0;
        // 2025-06-02 10:00 local: no clock change near in any of the zones.
        Clock::setFixed(resvtest::localSeconds(2025, 6, 2, 10, 0));
    }
    void TearDown() override
    {
        // Boxes close while facade and clock still hold this test's values. Then the clock returns
        // to real time and the global pointer stops pointing at this fixture's facade.
        closeMessages();
        Clock::reset();
        g_interface = nullptr;
    }

    template <class T>
    static T *child(QWidget *form, const char *name)
    {
        // Searches all descendants by object name; returns null when no match exists.
        return form->findChild<T *>(name);
    }

    // Records created requests in 'created'. Its createResults sets the codes successive create
    // calls return, as the edit test uses.
    resvtest::MeetingFacade facade;
};

TEST_F(ReservationFormTest, NewFormStartsTodayAndRepeatsOnRequest)
{
    // A QPointer, because a successful commit schedules the form's deletion; isNull at the end
    // proves it went.
    QPointer<ReservationMeetWidget> form = new ReservationMeetWidget("alice");
    auto *times = child<QComboBox>(form, "intervalComboBox");
    EXPECT_EQ(times->itemText(0), "10:15");
    EXPECT_EQ(form->startDay(), QDate(2025, 6, 2));
    EXPECT_EQ(child<QComboBox>(form, "hourComboBox")->currentText(), "1");

    // Toggling the repeat rows changes the height by 70 each way.
    const int collapsed = form->height();
    // Checking the box shows the repeat rows.
    child<QCheckBox>(form, "periodicCheckBox")->setChecked(true);
    EXPECT_EQ(form->height(), collapsed + 70);
    // The end day's pop-up lies inside the form (a child is cut at its edge).
    form->show();
    // The end day's calendar button. The form is shown first so the pop-up has real geometry.
    form->findChild<QAbstractButton *>("btnCalendar_2")->click();
    ASSERT_NE(form->calendar(), nullptr);
    // On failure the pop-up's bottom edge is printed.
    EXPECT_TRUE(form->rect().contains(form->calendar()->geometry())) << form->calendar()->geometry().bottom();
    form->calendar()->close();
    form->hide();
    child<QCheckBox>(form, "periodicCheckBox")->setChecked(false);
    EXPECT_EQ(form->height(), collapsed);

    // A day forward offers the whole day; back on today only what is left.
    child<QPushButton>(form, "btnReservationCommit"); // exists
    // One day forward lists all 96 quarter hours. Back on today, only the slots after 10:00
    // return.
    form->findChild<QAbstractButton *>("btnRight")->click();
    EXPECT_EQ(times->count(), 96);
    form->findChild<QAbstractButton *>("btnLeft")->click();
    EXPECT_EQ(times->itemText(0), "10:15");

    // Committed unchanged: one hour from 10:15 today, and the form goes.
    form->show();
    child<QPushButton>(form, "btnReservationCommit")->click();
    ASSERT_EQ(facade.created.size(), 1u);
    // Sent in milliseconds: the local seconds of 10:15 times 1000.
    EXPECT_EQ(facade.created[0].startTime, resvtest::localSeconds(2025, 6, 2, 10, 15) * 1000);
    EXPECT_EQ(facade.created[0].lengthTime, 3600u);
    // A new meeting carries no conference id, so the request creates rather than edits.
    EXPECT_TRUE(facade.created[0].mConferenceId.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(ReservationFormTest, AnEditUnchangedSendsTheMeetingAsItWas)
{
    // 09:07 next Monday, 5 h 30 min, weekly until a month later at 09:07.
    conference_item item;
    item.mConferenceId = "r-7";
    item.title = "A title longer than twenty characters";
    // The extra 250 ms is off every minute. The test expects it sent back exactly, so an unchanged
    // start must not be rebuilt from the combo boxes.
    item.startTime = std::to_string(resvtest::localSeconds(2025, 6, 9, 9, 7) * 1000 + 250);
    // 5 h 30 min is 19800 seconds; the hour box shows only the whole hours, 5.
    item.lengthTime = 5 * 3600 + 30 * 60;
    item.meetPassword = "1234";
    item.ownerPassword = "5678";
    item.cycle = 1;
    item.cycleDmy = 1;
    item.cycleEndDay = std::to_string(resvtest::localSeconds(2025, 7, 7, 9, 7) * 1000);

    QPointer<ReservationMeetWidget> form = new ReservationMeetWidget("alice");
    form->setEditConference(item);
    // 09:07 is off the quarter-hour grid yet still shown as the current start.
    EXPECT_EQ(child<QComboBox>(form, "intervalComboBox")->currentText(), "09:07");
    EXPECT_EQ(child<QComboBox>(form, "hourComboBox")->currentText(), "5");
    EXPECT_TRUE(child<QRadioButton>(form, "weeklyRadioButton")->isChecked());
    // With repetition loaded, the form opens at its full height.
    EXPECT_EQ(form->height(), form->fullHeight());

    // The service refuses the first commit; the second still edits.
    facade.createResults = {-1, 0};
    form->show();
    form->commit();
    // After the refusal the form stays and keeps the meeting id, so the retry edits r-7 rather
    // than creating a meeting.
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->meetingId(), "r-7");
    form->commit();
    ASSERT_EQ(facade.created.size(), 2u);
    for (const reservation_request &sent : facade.created) {
        EXPECT_EQ(sent.mConferenceId, "r-7");
        EXPECT_EQ(sent.title, item.title);
        EXPECT_EQ(std::to_string(sent.startTime), item.startTime);
        EXPECT_EQ(sent.lengthTime, item.lengthTime);
        EXPECT_EQ(sent.cycle, 1u);
        EXPECT_EQ(sent.cycleDmy, 1u);
        // 9*3600 + 7*60 = 32820 seconds past local midnight.
        EXPECT_EQ(sent.cycleStart, 9u * 3600 + 7 * 60);
        EXPECT_EQ(std::to_string(sent.cycleEndDay), item.cycleEndDay);
        EXPECT_EQ(sent.meetPassword, "1234");
        EXPECT_EQ(sent.ownerPassword, "5678");
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(ReservationFormTest, RefusalsShowTheirMessageAndSendNothing)
{
    // A unique_ptr, since a refused commit leaves the form alive and the test owns it.
    auto form = std::make_unique<ReservationMeetWidget>("alice");
    child<QLineEdit>(form.get(), "edtMeetSubject")->setText("Q&A");
    form->commit();
    EXPECT_EQ(messages(), std::vector<QString>{"Subject contains special characters:\"&\""});
    EXPECT_TRUE(facade.created.empty());
    closeMessages();

    // Today after 23:45 there is no start time left.
    Clock::setFixed(resvtest::localSeconds(2025, 6, 2, 23, 50));
    auto late = std::make_unique<ReservationMeetWidget>("alice");
    // At 23:50 no slot is offered at all, so the commit below is refused before anything is sent.
    EXPECT_EQ(child<QComboBox>(late.get(), "intervalComboBox")->count(), 0);
    late->commit();
    EXPECT_EQ(messages(), std::vector<QString>{"No start time is left today, please choose another day"});
    EXPECT_TRUE(facade.created.empty());
}

TEST_F(ReservationFormTest, ThePasswordHintShowsWholeInBothLanguages)
{
    // One translator is loaded per language, installed for one form, then removed before the next
    // language.
    QTranslator translator;
    for (const char *language : {":/i18n/en", ":/i18n/cn"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(translator.load(language));
        QCoreApplication::installTranslator(&translator);
        auto form = std::make_unique<ReservationMeetWidget>("alice");
        form->show();
        auto *edit = child<QLineEdit>(form.get(), "edtMeetPassword");
        const QString hint = edit->placeholderText();
        // The hint ends with the translated "Optional" and a closing parenthesis, so a clipped
        // hint loses that end.
        EXPECT_TRUE(hint.endsWith(QCoreApplication::translate("ReservationMeetWidget", "Optional") + ")"));
        // Where the field draws its text: inside its frame and text margins,
        // 2 px in from each side.
        QStyleOptionFrame option;
        // Fills a frame option for this edit so its style can return the rectangle where text is
        // drawn.
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        option.state |= QStyle::State_Sunken;
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        // Room is the contents width less both text margins and 4 px, 2 per side.
        const int room = contents.width() - edit->textMargins().left() - edit->textMargins().right() - 4;
        // elidedText returns the hint unchanged only if it fits in room; otherwise it shortens it
        // with an ellipsis.
        EXPECT_EQ(edit->fontMetrics().elidedText(hint, Qt::ElideRight, room), hint) << room;
        QCoreApplication::removeTranslator(&translator);
    }
}

TEST_F(ReservationFormTest, LanguageSwitchKeepsATypedSubject)
{
    // One form keeps its generated subject; the other gets typed text.
    auto fresh = std::make_unique<ReservationMeetWidget>("alice");
    auto typed = std::make_unique<ReservationMeetWidget>("alice");
    const QString defaultSubject = child<QLineEdit>(fresh.get(), "edtMeetSubject")->text();
    EXPECT_TRUE(ReservationForm::forbiddenCharacter(defaultSubject).isEmpty()) << defaultSubject.toStdString();
    child<QLineEdit>(typed.get(), "edtMeetSubject")->setText("Budget");
    // Re-applying the language must reproduce the same default and leave typed text alone.
    fresh->slotTranslatorLanguage();
    typed->slotTranslatorLanguage();
    EXPECT_EQ(child<QLineEdit>(fresh.get(), "edtMeetSubject")->text(), defaultSubject);
    EXPECT_EQ(child<QLineEdit>(typed.get(), "edtMeetSubject")->text(), "Budget");
}
