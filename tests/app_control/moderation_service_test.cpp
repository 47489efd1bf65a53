// Against the local conference service: the moderator mutes a demo
// participant and kicks another out from the participant rows; the rows
// follow the service's presence. The real facade and the real callback
// bridge deliver the events, queued into the GUI thread as in the program.

#include "ControlTestSupport.h"

#include "CTavroCallback.h"
#include "QUserInfoWidget.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/demo_moderation.h"
#include "tavro_test/demo_participants.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"

#include <QToolButton>

#include <map>
#include <memory>

using namespace controltest;
using namespace std::chrono_literals;

namespace {

// The participant list as the conference window keeps it: one row per
// participant with a nickname, updated by each presence, removed when the
// participant leaves. The bridge raises its signals by name.
class ParticipantList : public QWidget {
    Q_OBJECT

public:
    ParticipantList()
    {
        connect(this, &ParticipantList::sigAddUser, this, &ParticipantList::addUser);
        connect(this, &ParticipantList::sigRemoveUser, this, &ParticipantList::removeUser);
    }
    ~ParticipantList() override
    {
        // The bridge stops emitting into this window before it goes.
        CGlobalInstance::setMainWindow(nullptr);
        for (auto &row : rows) {
            delete row.second;
        }
    }

    QUserInfoWidget *row(const std::string &resource) const
    {
        for (const auto &entry : rows) {
            if (CGlobalInstance::getResource(entry.first) == resource) {
                return entry.second;
            }
        }
        return nullptr;
    }

    std::map<std::string, QUserInfoWidget *> rows;

signals:
    void sigAddUser(user_info user);
    void sigRemoveUser(std::string userJid);

private:
    void addUser(const user_info &user)
    {
        auto found = rows.find(user.userJid);
        if (found != rows.end()) {
            found->second->updateStatus(user.isModerator, user.videoMuted, user.audioMuted);
            found->second->setNickname(user.nickname);
            return;
        }
        if (!user.nickname.empty()) {
            rows[user.userJid] = new QUserInfoWidget(user.userJid, user.nickname, false, user.isModerator,
                                                     user.videoMuted, user.audioMuted, nullptr);
        }
    }
    void removeUser(const std::string &jid)
    {
        auto found = rows.find(jid);
        if (found != rows.end()) {
            delete found->second;
            rows.erase(found);
        }
    }
};

class ModerationServiceTest : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        g_interface = nullptr;
        tavro_test::trustTestCa();
        tavro_test::ServiceOptions options;
        options.demoParticipants = 3;
        options.demoRejoinInterval = 1h; // nobody comes or goes by himself here
        service = std::make_unique<tavro_test::ConferenceService>(options);
        tavro_test::installDemo(*service);
        router = std::make_unique<tavro_test::RoomRouter>(*service);
        tavro_test::FocusOptions focusOptions;
        focusOptions.participants.clear();
        focus = std::make_unique<tavro_test::Focus>(*service, *router, focusOptions);
        demo = std::make_unique<tavro_test::DemoParticipants>(*service, *router, *focus, options);
        moderation = std::make_unique<tavro_test::DemoModeration>(*service, *router, *focus, *demo,
                                                                  options.demoParticipants);
    }
    void TearDown() override
    {
        closeBoxes();
        if (g_interface != nullptr) {
            g_interface->LeaveConference();
            g_interface->Logout();
            delete g_interface;
            g_interface = nullptr;
        }
        CGlobalInstance::setMainWindow(nullptr);
        g_isInConference = false;
        moderation.reset();
        demo.reset();
        focus.reset();
        router.reset();
        service.reset();
        CGlobalInstance::clearUserList();
    }

    std::unique_ptr<tavro_test::ConferenceService> service;
    std::unique_ptr<tavro_test::RoomRouter> router;
    std::unique_ptr<tavro_test::Focus> focus;
    std::unique_ptr<tavro_test::DemoParticipants> demo;
    std::unique_ptr<tavro_test::DemoModeration> moderation;
};

} // namespace

TEST_F(ModerationServiceTest, ModeratorMutesAndKicksOutDemoParticipantsAndTheRowsFollow)
{
    ParticipantList list;
    TavroInterface *sdk = CGlobalInstance::getInterface();
    ASSERT_NE(sdk, nullptr);
    CGlobalInstance::setMainWindow(&list);

    // Alice signs in and joins her own meeting, as its moderator.
    const std::string server = service->host() + ":" + std::to_string(service->httpsPort());
    ASSERT_EQ(sdk->Login(server, "alice", "alice-demo", server), 0);
    ASSERT_TRUE(service->waitForConnection(tavro_test::kWaitLimit).has_value());
    ASSERT_EQ(joinWhenOpen(sdk, "9000001"), 0);
    ASSERT_TRUE(g_isInConference);
    ASSERT_TRUE(sdk->IsModerator());

    // The demo participants' rows: Grace speaks, Omar's microphone is off.
    ASSERT_TRUE(waitFor([&] { return list.row("ep-demo-grace") && list.row("ep-demo-omar"); }));
    QUserInfoWidget *grace = list.row("ep-demo-grace");
    EXPECT_FALSE(grace->isAudioMuted());
    EXPECT_TRUE(list.row("ep-demo-omar")->isAudioMuted());
    auto icon = [](QUserInfoWidget *row, const char *button) {
        return row->findChild<QToolButton *>(button)->property("iconPath").toString();
    };
    EXPECT_EQ(icon(grace, "m_btnMuteAudio"), ":/icons/micphone");

    // Cancel sends nothing: Grace stays as she is.
    grace->findChild<QToolButton *>("m_btnMuteAudio")->click();
    answer(false);
    // The moderator mutes Grace's microphone and camera.
    grace->findChild<QToolButton *>("m_btnMuteAudio")->click();
    answer(true);
    ASSERT_TRUE(waitFor([&] { return grace->isAudioMuted(); }));
    EXPECT_EQ(icon(grace, "m_btnMuteAudio"), ":/icons/micphone_unmute");
    EXPECT_FALSE(grace->isVideoMuted());
    grace->findChild<QToolButton *>("m_btnMuteVideo")->click();
    answer(true);
    ASSERT_TRUE(waitFor([&] { return grace->isVideoMuted(); }));
    EXPECT_EQ(icon(grace, "m_btnMuteVideo"), ":/icons/no_video");
    EXPECT_TRUE(grace->isAudioMuted());

    // ... and unmutes Omar, whom the demo started muted.
    QUserInfoWidget *omar = list.row("ep-demo-omar");
    omar->findChild<QToolButton *>("m_btnMuteAudio")->click();
    answer(true);
    ASSERT_TRUE(waitFor([&] { return !omar->isAudioMuted(); }));

    // Kicking Omar out removes his row; the others stay.
    omar->findChild<QToolButton *>("m_btnKickout")->click();
    answer(true);
    ASSERT_TRUE(waitFor([&] { return list.row("ep-demo-omar") == nullptr; }));
    EXPECT_NE(list.row("ep-demo-grace"), nullptr);
    EXPECT_NE(list.row("ep-demo-ines"), nullptr);
    const std::map<std::string, user_info> users = CGlobalInstance::getUserList();
    EXPECT_EQ(users.count("ep-demo-omar"), 0u);
    ASSERT_EQ(users.count("ep-demo-grace"), 1u);
    EXPECT_TRUE(users.at("ep-demo-grace").audioMuted);
}

#include "moderation_service_test.moc"
