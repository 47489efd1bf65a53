// Scenes of the conference dialogs: the layout dialog (Surround of six,
// Tiles of nine with a position that lost its user), the hands-up list, the
// meeting extension, the moderator claim, both call-out modes and a stack of
// two call-out indicators. The people are the demo data set's; a fake
// facade answers the role while the windows are built. GUI thread.
#include "Screenshots.h"

#include "../shell/FakeTavroInterface.h"

#include "CGlobalInstance.h"
#include "QCallSipWidget.h"
#include "QConferenceDelayWidget.h"
#include "QGetModeratorWidget.h"
#include "QHandsUpWidget.h"
#include "QLayoutManagerWidget.h"
#include "QPickCandiateWidget.h"
#include "VideoControlWidget.h"

#include "tavro_test/demo.h"
#include "tavro_test/demo_participants.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

class ModeratorFacade : public FakeTavroInterface {
public:
    bool IsModerator() override { return true; }
};

ModeratorFacade &facade()
{
    static ModeratorFacade fake;
    return fake;
}

const char kRoom[] = "9000001@conference.127.0.0.1/";

// Alice in her meeting with the demo data set's people: the other accounts
// and the demo participants.
std::vector<std::string> seatPeople()
{
    g_interface = &facade();
    g_userSession.userJid = std::string("10001@127.0.0.1/pc-10001");
    g_userSession.userName = "Alice";
    CGlobalInstance::clearUserList();
    std::vector<std::string> resources;
    for (const auto &account : tavro_test::demoData().accounts) {
        if (account.userId == "10001") {
            continue;
        }
        user_info user;
        user.userJid = kRoom + std::string("pc-") + account.userId;
        user.nickname = account.nickname;
        CGlobalInstance::updateUserList(user);
        resources.push_back("pc-" + account.userId);
    }
    for (const auto &person : tavro_test::demoParticipants(3)) {
        user_info user;
        user.userJid = kRoom + person.media.resource;
        user.nickname = person.nickname;
        CGlobalInstance::updateUserList(user);
        resources.push_back(person.media.resource);
    }
    return resources;
}

// The stage as the service announced it: the own user and `count` - 1 others.
void announce(const std::vector<std::string> &people, size_t count, int mode)
{
    g_participantList = {"pc-10001_31001"};
    for (size_t i = 0; g_participantList.size() < count; ++i) {
        g_participantList.push_back(people[i % people.size()] + "_" + std::to_string(32000 + i));
    }
    g_splitScreenMode = mode;
    g_layoutList = {true};
}

QLayoutManagerWidget *layoutDialog(screenshots::SceneContext &ctx)
{
    auto *dialog = new QLayoutManagerWidget(nullptr);
    dialog->resize(945, 580);
    dialog->move(480, 260);
    dialog->showLayout();
    ctx.settle(std::chrono::milliseconds(300));
    return dialog;
}

} // namespace

TAVRO_SCREENSHOT_SCENE(layout_surround_six)
{
    announce(seatPeople(), 6, SplitScreenSurround);
    return layoutDialog(ctx);
}

TAVRO_SCREENSHOT_SCENE(layout_tiles_nine_red_strip)
{
    const std::vector<std::string> people = seatPeople();
    announce(people, 9, SplitScreenTiles);
    QLayoutManagerWidget *dialog = layoutDialog(ctx);
    // Position 2 takes the user of position 3, which then asks for one.
    auto *combo = dialog->pickers()[1]->findChild<QComboBox *>("comboBox");
    combo->setCurrentIndex(combo->findData(QString::fromStdString(people[1])));
    return dialog;
}

TAVRO_SCREENSHOT_SCENE(hands_up_list)
{
    seatPeople();
    g_handsUpMap.clear();
    g_handsUpMap[kRoom + std::string("pc-10002")] = "Bob";
    for (const auto &person : tavro_test::demoParticipants(3)) {
        g_handsUpMap[kRoom + person.media.resource] = person.nickname;
    }
    auto *list = new QHandsUpWidget(nullptr);
    list->move(700, 400);
    list->show();
    return list;
}

TAVRO_SCREENSHOT_SCENE(delay_dialog)
{
    auto *dialog = new QConferenceDelayWidget(nullptr);
    dialog->setNotice("15");
    dialog->move(760, 460);
    dialog->show();
    return dialog;
}

TAVRO_SCREENSHOT_SCENE(get_moderator)
{
    auto *dialog = new QGetModeratorWidget(nullptr);
    dialog->move(760, 460);
    dialog->show();
    return dialog;
}

TAVRO_SCREENSHOT_SCENE(get_moderator_typed)
{
    auto *dialog = new QGetModeratorWidget(nullptr);
    dialog->findChild<QLineEdit *>("lineEdit")->setText("500001");
    dialog->move(760, 460);
    dialog->show();
    return dialog;
}

TAVRO_SCREENSHOT_SCENE(call_out_sip)
{
    auto *dialog = new QCallSipWidget(QCallSipWidget::Sip, nullptr);
    dialog->findChild<QLineEdit *>("edtSip")->setText("1001@10.0.0.1");
    dialog->move(780, 450);
    dialog->show();
    return dialog;
}

TAVRO_SCREENSHOT_SCENE(call_out_phone)
{
    auto *dialog = new QCallSipWidget(QCallSipWidget::Phone, nullptr);
    dialog->move(780, 450);
    dialog->show();
    return dialog;
}

TAVRO_SCREENSHOT_SCENE(call_out_phone_refused)
{
    auto *dialog = new QCallSipWidget(QCallSipWidget::Phone, nullptr);
    dialog->findChild<QLineEdit *>("edtSip")->setText("010-CALL-NOW");
    dialog->move(780, 450);
    dialog->show();
    dialog->dial(); // letters: the red border
    return dialog;
}

TAVRO_SCREENSHOT_SCENE(call_out_indicators)
{
    seatPeople();
    auto *bar = new VideoControlWidget(nullptr);
    bar->slotShowCallWidget("sip:1001@10.0.0.1");
    ctx.settle(std::chrono::milliseconds(700));
    bar->slotShowCallWidget("(010) 1234-5678"); // dialled as typed
    ctx.settle(std::chrono::milliseconds(800));
    return nullptr;
}
