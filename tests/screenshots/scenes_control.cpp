// Scenes of the conference controls: the control bar of a moderator and of a
// participant, the participant list and the statistics overlay, each over a
// dark backdrop like the conference window's. A fake facade answers the role
// while the windows are built. GUI thread.
#include "Screenshots.h"

#include "../shell/FakeTavroInterface.h"

#include "CGlobalInstance.h"
#include "QStaticsWidget.h"
#include "QUserInfoWidget.h"
#include "TileGeometry.h"
#include "VideoControlWidget.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Test double for the facade: IsModerator answers with the public moderator field,
// EnableLocalAudio and EnableLocalVideo return true and LockConference returns 0 whatever they are
// given.
class RoleFacade : public FakeTavroInterface {
public:
    bool moderator = false;
    bool IsModerator() override { return moderator; }
    bool EnableLocalAudio(bool) override { return true; }
    bool EnableLocalVideo(bool) override { return true; }
    int LockConference(bool) override { return 0; }
};

// Puts the fake facade in place while a scene builds its windows.
class FacadeScope {
public:
    // Saves the current g_interface and swaps in the shared facade with the given role; the
    // destructor puts the saved pointer back. A widget that calls the facade after the scene
    // function returns therefore reaches the saved interface, not the fake.
    explicit FacadeScope(bool moderator) : m_saved(g_interface)
    {
        facade().moderator = moderator;
        g_interface = &facade();
    }
    ~FacadeScope() { g_interface = m_saved; }
    static RoleFacade &facade()
    {
        // One instance serves every scope, so the role set last is the one all callers see.
        static RoleFacade fake;
        return fake;
    }

private:
    TavroInterface *m_saved;
};

// Room jid ending in '/', to which a resource is appended: kRoom plus "pc-10001" gives the own jid
// that resetConferenceState sets.
const char kRoom[] = "9000001@conference.127.0.0.1/";

// A dark window standing for the conference video behind the controls.
QWidget *backdrop(const QRect &geometry)
{
    auto *back = new QWidget(nullptr, Qt::FramelessWindowHint);
    back->setStyleSheet("background:rgb(38,41,46);");
    back->setGeometry(geometry);
    back->show();
    return back;
}

// Puts the shared conference globals back to one start state, so a muted microphone or a hands-up
// entry from an earlier scene does not show in the next.
void resetConferenceState()
{
    g_userSession.userJid = std::string(kRoom) + "pc-10001";
    g_userSession.userName = "Alice";
    g_meetingInfo.withAudio = true;
    g_meetingInfo.withVideo = true;
    g_meetingInfo.hasRecord = true;
    g_isAudioMuted = false;
    g_isVideoMuted = false;
    g_fullScreen = false;
    g_handsUpMap.clear();
}

QWidget *controlBar(screenshots::SceneContext &ctx, bool moderator)
{
    resetConferenceState();
    // Lives until controlBar returns, so the bar is built and its lock button clicked while the
    // fake answers with this role.
    FacadeScope scope(moderator);
    backdrop(QRect(300, 400, 1320, 140));
    auto *bar = new VideoControlWidget(nullptr);
    bar->setGeometry(312, 460, 1296, 60);
    if (moderator) {
        // Recording, locked, own microphone muted.
        g_isAudioMuted = true;
        bar->slotMicPhone(true);
        bar->slotNotifyRecord(true);
        // Locked through the button's own click rather than by setting state, so the bar shows the
        // lock the way a user would see it.
        bar->findChild<QToolButton *>("m_btnLock")->click();
    } else {
        bar->setHandsUpVisible(true);
    }
    bar->show();
    // Lets the bar be painted and placed before the pointer position is taken from the chat
    // button.
    ctx.settle(std::chrono::milliseconds(200));
    // The tooltip of the chat button, the pointer over it (a tooltip goes
    // once the pointer is not over its button).
    auto *chat = bar->findChild<QToolButton *>("m_btnChat");
    QCursor::setPos(chat->mapToGlobal(chat->rect().center()));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(chat, &enter);
    return nullptr;
}

} // namespace

TAVRO_SCREENSHOT_SCENE(control_bar_moderator)
{
    return controlBar(ctx, true);
}

TAVRO_SCREENSHOT_SCENE(control_bar_participant)
{
    return controlBar(ctx, false);
}

TAVRO_SCREENSHOT_SCENE(participant_list)
{
    resetConferenceState();
    // Moderator role; the first row is Alice, whose resource matches the own jid set by
    // resetConferenceState and who is marked self and moderator.
    FacadeScope scope(true);
    auto *panel = new QWidget(nullptr);
    panel->setWindowTitle("participants");
    panel->setStyleSheet("QWidget{background:rgb(49,50,51);} QListWidget{border:none;}");
    auto *layout = new QVBoxLayout(panel);
    auto *list = new QListWidget(panel);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(list);
    struct Row {
        std::string resource;
        std::string nickname;
        bool self, moderator, videoMuted, audioMuted;
    };
    const Row rows[] = {
        {"pc-10001", "Alice", true, true, false, false},
        {"web-10002", "Bob", false, false, false, true},
        {"android-20001", "Grace Lin", false, false, true, false},
        {"ios-20003", "Ines Moreau-Delacroix", false, false, true, true},
        {"gateway-sip-1", "sip:room-101@example.com", false, false, false, false},
    };
    for (const Row &r : rows) {
        // Each participant is a QUserInfoWidget set into a list item, whose size hint comes from
        // the row widget so every item gets the row's height.
        auto *item = new QListWidgetItem(list);
        auto *row = new QUserInfoWidget(kRoom + r.resource, r.nickname, r.self, r.moderator, r.videoMuted, r.audioMuted,
                                        nullptr);
        item->setSizeHint(row->size());
        list->setItemWidget(item, row);
    }
    panel->resize(300, 260);
    panel->show();
    return panel;
}

namespace {

// Registers Omar in the shared user list before building the overlay and clears it only after the
// settle, so he is known while the overlay is shown and painted.
QWidget *overlay(screenshots::SceneContext &ctx, bool moderator)
{
    resetConferenceState();
    FacadeScope scope(moderator);
    user_info omar;
    omar.userJid = std::string(kRoom) + "ep-demo-omar";
    omar.nickname = "Omar Haddad";
    omar.audioMuted = true;
    CGlobalInstance::updateUserList(omar);
    // A tile of 320 x 180 with its top-left corner at (800, 600).
    backdrop(QRect(760, 440, 400, 360));
    auto *tile = new QWidget(nullptr, Qt::FramelessWindowHint);
    tile->setStyleSheet("background:rgb(20,22,25);border:1px solid rgb(90,90,90);");
    tile->setGeometry(800, 600, 320, 180);
    tile->show();
    auto *statics = new QStaticsWidget(nullptr);
    statics->setUserJid(omar.userJid);
    statics->slotStat(omar.userJid, 2, 5);
    statics->setResolution(1280, 720);
    statics->showStatics(moderator);
    // The overlay is placed by TileGeometry from the tile's left, top and width, its own height
    // and the role, so moderator and participant get different positions over the same tile.
    statics->setGeometry(TileGeometry::statisticsOverTile(800, 600, 320, statics->height(), moderator));
    ctx.settle(std::chrono::milliseconds(200));
    CGlobalInstance::clearUserList();
    return nullptr;
}

} // namespace

TAVRO_SCREENSHOT_SCENE(statistics_overlay_moderator)
{
    return overlay(ctx, true);
}

TAVRO_SCREENSHOT_SCENE(statistics_overlay_participant)
{
    return overlay(ctx, false);
}
