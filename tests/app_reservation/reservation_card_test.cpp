// The reservation card offscreen with a recording facade: the 900 s rule on
// the pinned clock, the repeat rule, and Start, Edit, Share and Delete.

#include "CardTestFrame.h"
#include "DetailReservationWidget.h"
#include "MessageBox.h"
#include "ReservationTestSupport.h"
#include "tavro_test_support/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

const qint64 kNow = 1'748'858'400; // 2025-06-02 10:00 UTC

class ReservationCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::startCardTest(facade, kNow);
        // The Share link is built from this server name.
        CGlobalInstance::setSessionText(&user_session::server, "meet.example.com");
    }
    void TearDown() override
    {
        // Closes any MessageBox still open, such as the delete question. It then runs deferred
        // deletes so no box outlives the frame.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MessageBox *>(widget) != nullptr) {
                widget->close();
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shelltest::endCardTest();
    }

    // A meeting starting `ahead` seconds from the pinned now.
    void show(qint64 ahead, const QString &password = "1234", int cycle = 0, int cycleDmy = 0)
    {
        // The repeat ends 30 days after now, and the moderator password is 5678.
        card.setDetail("r-1", "Weekly sync", "9100001", QString::number((kNow + ahead) * 1000), 3600, password, "5678",
                       cycle, cycleDmy, QString::number((kNow + 30 * 86400) * 1000));
    }
    QPushButton *button(const char *name) { return card.findChild<QPushButton *>(name); }
    QLabel *label(const char *name) { return card.findChild<QLabel *>(name); }

    resvtest::MeetingFacade facade;
    DetailReservationWidget card;
};

} // namespace

TEST_F(ReservationCardTest, StartFromNineHundredSecondsOnEditBefore)
{
    const struct {
        qint64 ahead;
        bool start;
    } rows[] = {{901, false}, {900, true}, {-600, true}, {86400, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.ahead);
        show(row.ahead);
        EXPECT_EQ(button("btnStartMeet")->isEnabled(), row.start);
        EXPECT_EQ(card.isStartEnabled(), row.start);
        EXPECT_EQ(button("btnEditMeet")->isHidden(), row.start);
    }

    // The countdown enables Start once the clock reaches 900 s before.
    show(901);
    Clock::setFixed(kNow + 1);
    EXPECT_TRUE(tavro_test::waitUntil([this] {
        QCoreApplication::processEvents();
        return button("btnStartMeet")->isEnabled();
    }));
    EXPECT_TRUE(button("btnEditMeet")->isHidden());
}

TEST_F(ReservationCardTest, RepeatRuleAndTextsArePlain)
{
    // The rule text begins with the repeat end as a local date followed by a blank. dmy values 0,
    // 1 and 2 append day, week and month, and 3 appends nothing. cycle 0 hides the label.
    const QString end = QDateTime::fromSecsSinceEpoch(kNow + 30 * 86400, Qt::LocalTime).toString("yyyy-MM-dd ");
    const struct {
        int cycle, dmy;
        QString rule; // empty: hidden
    } rows[] = {
        {1, 0, end + "repeat every day"},
        {1, 1, end + "repeat every week"},
        {1, 2, end + "repeat every month"},
        {1, 3, end},
        {0, 1, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.dmy);
        show(3600, "1234", row.cycle, row.dmy);
        EXPECT_EQ(label("lblPredioc")->isHidden(), row.rule.isEmpty());
        if (!row.rule.isEmpty()) {
            EXPECT_EQ(label("lblPredioc")->text(), row.rule);
        }
    }
    EXPECT_EQ(label("lblDuration")->text(), "60 minutes");
    EXPECT_EQ(label("lblModerator")->text(), "5678");
    // These labels must show plain text, so titles and names are never read as rich text.
    for (const char *name : {"lblTitle", "lblId", "lblTime", "lblPredioc", "lblPassword", "lblModerator"}) {
        EXPECT_EQ(label(name)->textFormat(), Qt::PlainText) << name;
    }
}

TEST_F(ReservationCardTest, StartJoinsAndTheNextShowingResetsTheButtons)
{
    show(600);
    card.show();
    button("btnStartMeet")->click();
    ASSERT_EQ(facade.joins.size(), 1u);
    EXPECT_EQ(facade.joins[0], std::make_pair(std::string("9100001"), std::string("1234")));
    // A call accepted during the meeting sends its number and password.
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::conferenceId), "9100001");
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::joinPassword), "1234");
    EXPECT_FALSE(card.isVisible());
    // After a start, Start and Delete are disabled. The next setDetail must enable them again.
    EXPECT_FALSE(button("btnDeleteMeet")->isEnabled());
    EXPECT_FALSE(button("btnStartMeet")->isEnabled());

    show(600);
    EXPECT_TRUE(button("btnStartMeet")->isEnabled());
    EXPECT_TRUE(button("btnDeleteMeet")->isEnabled());
    show(7200);
    EXPECT_TRUE(button("btnEditMeet")->isEnabled());
    EXPECT_TRUE(button("btnEditMeet")->isVisibleTo(&card));

    // Nothing while a conference runs.
    show(600);
    g_isInConference = true;
    button("btnStartMeet")->click();
    // The flag is reset right away so it cannot leak into later steps.
    g_isInConference = false;
    EXPECT_EQ(facade.joins.size(), 1u);
}

TEST_F(ReservationCardTest, EditShareAndDelete)
{
    QSignalSpy edits(&card, &DetailReservationWidget::sigEditConference);
    QSignalSpy deletions(&card, &DetailReservationWidget::sigDeleteConference);
    show(7200, "");
    card.show();
    button("btnEditMeet")->click();
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits[0][0].value<std::string>(), "r-1");
    EXPECT_FALSE(card.isVisible());

    // No password: the link ends in the Base64 of one blank, and a later
    // Start still joins without a password.
    button("btnShareMeet")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "https://meet.example.com/index.html#/meeting/9100001/IA==");
    show(600, "");
    button("btnStartMeet")->click();
    ASSERT_EQ(facade.joins.size(), 1u);
    EXPECT_EQ(facade.joins[0].second, "");

    // Delete asks first; OK deletes the meeting of the card.
    show(7200);
    card.show();
    // Looks for the visible delete question among the top-level windows by its text.
    const auto question = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<MessageBox *>(widget);
            if (box != nullptr && box->isVisible() &&
                box->findChild<QLabel *>("lblMsgText")->text() == "Whether to delete this conference?") {
                return box;
            }
        }
        return static_cast<MessageBox *>(nullptr);
    };
    button("btnDeleteMeet")->click();
    ASSERT_NE(question(), nullptr);
    facade.deleteResult = -1;
    // Emitting sigOk stands for pressing OK. With -1 from the facade, sigDeleteConference must not
    // be emitted.
    emit question()->sigOk();
    EXPECT_EQ(deletions.count(), 0);
    button("btnDeleteMeet")->click();
    facade.deleteResult = 0;
    emit question()->sigOk();
    // Both attempts reach the facade with the card's id, but only the one answered with 0 emits
    // the signal and hides the card.
    EXPECT_EQ(facade.deleted, (std::vector<std::string>{"r-1", "r-1"}));
    EXPECT_EQ(deletions.count(), 1);
    EXPECT_FALSE(card.isVisible());
}
