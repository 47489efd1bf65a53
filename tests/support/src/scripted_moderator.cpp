// tavro_scripted_moderator: a whiteboard client for tests and screenshots.
// Test infrastructure only.
//
//   tavro_scripted_moderator SERVER USER PASSWORD ROOM [--rogue]
//
// Signs in to SERVER (host:port of the local conference service; its CA from
// TAVRO_CA_FILE) with its own facade, joins ROOM and prints
// "joined moderator=1" (or 0). It then reads one command a line from its
// standard input, carries it out and prints "ok COMMAND RESULT":
//   open                          the whiteboard "create"
//   stroke X1 Y1 X2 Y2 COLOR SIZE one live segment ("#ffffff": the eraser)
//   text X Y TEXT...              a text (the rest of the line)
//   clear                         "Clear Whiteboard"; forgets what was drawn
//   close                         the whiteboard "destroy"
//   quit                          leaves the room and ends
// Like the program's moderator board it keeps every segment and text, and
// answers each "getInit" with a replay of them ("init", "init Text"),
// printing "replayed N"; it prints "participant NICKNAME" for every
// participant who appears, and while its board is open it sends "create"
// again to each, as the program's conference window does.
//
// --rogue: a participant who declares itself moderator: its room presence
// carries the moderator role, and every whiteboard message goes straight to
// the signalling library, past the facade's moderator check.
//
// Threads: commands run on the main thread; "getInit" and new participants
// arrive on the signalling thread. The drawing and the seen participants are
// guarded by one mutex, never held across a send.

#include "DrawMessage.h"
#include "TavroSdk.h"

#include "tavro_test_support/ignoring_callback.h"
#include "tavro_test_support/join.h"
#include "tavro_test_support/sign_in.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kPage[] = "static/apps/drawing/index.html";

std::mutex g_outMutex;

void say(const std::string &line)
{
    std::lock_guard<std::mutex> lock(g_outMutex);
    std::cout << line << std::endl;
}

class Moderator : public tavro_test::IgnoringCallback {
public:
    Moderator(TavroSdk &sdk, bool rogue) : m_sdk(sdk), m_rogue(rogue) {}

    void onNetworkError() override { ++m_networkErrors; }
    int networkErrors() const { return m_networkErrors.load(); }

    int send(const std::string &action, const std::string &type, const std::string &message)
    {
        if (m_rogue) {
            return m_sdk.Rtc()->SendWhiteboard(action, type, message);
        }
        return m_sdk.SendWhiteboard(action, type, message);
    }

    void keep(const DrawMessage::whiteboard_item &item)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(item);
    }
    void forget()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.clear();
    }
    void setOpen(bool open) { m_open = open; }
    void setJoined() { m_joined = true; }
    bool joined() const { return m_joined; }

    void onJoinConference(int code, join_result) override
    {
        if (code == 200) {
            m_joined = true;
        }
    }

    void onWhiteBoard(std::string action, std::string data, std::string) override
    {
        if (action != "message" ||
            DrawMessage::readDrawMessage(data, DrawMessage::Board::Whiteboard).kind != DrawMessage::DrawKind::GetInit) {
            return;
        }
        std::vector<DrawMessage::whiteboard_item> items;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            items = m_items;
        }
        for (const DrawMessage::whiteboard_item &item : items) {
            const DrawMessage::ReplayMessage replay = DrawMessage::replayMessage(item);
            send("message", replay.type, replay.body);
        }
        say("replayed " + std::to_string(items.size()));
    }

    void onUpdateUserList(user_info user) override
    {
        if (user.nickname.empty()) {
            return; // a participant's stream before its presence, which follows
        }
        bool fresh = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            fresh = m_seen.insert(user.userJid).second;
        }
        if (!fresh) {
            return;
        }
        say("participant " + user.nickname);
        if (m_open) {
            send("create", kPage, "");
        }
    }

private:
    TavroSdk &m_sdk;
    const bool m_rogue;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_joined{false};
    std::atomic<int> m_networkErrors{0};
    std::mutex m_mutex;
    std::vector<DrawMessage::whiteboard_item> m_items; // guarded
    std::set<std::string> m_seen;                      // guarded
};

bool waitFor(const std::function<bool()> &pred)
{
    for (int i = 0; i < 400; ++i) {
        if (pred()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return pred();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::cerr << "usage: tavro_scripted_moderator SERVER USER PASSWORD ROOM [--rogue]\n";
        return 2;
    }
    const std::string server = argv[1];
    const std::string user = argv[2];
    const std::string password = argv[3];
    const std::string room = argv[4];
    const bool rogue = argc > 5 && std::string(argv[5]) == "--rogue";

    auto sdk = std::make_unique<TavroSdk>();
    Moderator moderator(*sdk, rogue);
    sdk->SetCallback(&moderator);
    // Signed in again when a handshake runs out on a loaded machine, as the
    // program does when it finds the network lost.
    int joined = -2;
    const bool open = tavro_test::signInUntilOpen([&] { return sdk->Login(server, user, password, server) == 0; },
                                                  [&] { return (joined = tavro_test::tryJoin(*sdk, room)) != -2; },
                                                  [&] { return moderator.networkErrors(); },
                                                  [](const std::function<bool()> &pred) { waitFor(pred); });
    if (!open && joined == -2) {
        say("failed login");
        return 1;
    }
    if (joined != 0 || !waitFor([&] { return moderator.joined(); })) {
        say("failed join " + std::to_string(joined));
        return 1;
    }
    if (rogue) {
        presence_info presence;
        presence.userId = user;
        presence.nick = user;
        presence.configRole = "CRUO";
        sdk->Rtc()->presence(presence, 0);
    }
    say(std::string("joined moderator=") + (sdk->IsModerator() ? "1" : "0"));

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        int result = -1;
        if (command == "open") {
            result = moderator.send("create", kPage, "");
            moderator.setOpen(result == 0);
        } else if (command == "stroke") {
            DrawMessage::whiteboard_item item;
            item.type = DrawMessage::kLineItem;
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            std::string color;
            in >> x1 >> y1 >> x2 >> y2 >> color >> item.penSize;
            item.start = QPoint(x1, y1);
            item.end = QPoint(x2, y2);
            item.penColor = QString::fromStdString(color);
            moderator.keep(item);
            result = moderator.send("message", DrawMessage::kWhiteboard,
                                    DrawMessage::strokeBody(item.start, item.end, item.penColor, item.penSize, false));
        } else if (command == "text") {
            DrawMessage::whiteboard_item item;
            item.type = DrawMessage::kTextItem;
            int x = 0, y = 0;
            in >> x >> y;
            std::string text;
            std::getline(in >> std::ws, text);
            item.start = QPoint(x, y);
            item.text = QString::fromStdString(text);
            moderator.keep(item);
            result = moderator.send("message", DrawMessage::kWhiteboardText,
                                    DrawMessage::textBody(item.start, item.text));
        } else if (command == "clear") {
            moderator.forget();
            result = moderator.send("message", DrawMessage::kClearWhiteboard, "");
        } else if (command == "close") {
            moderator.setOpen(false);
            result = moderator.send("destroy", kPage, "");
        } else if (command == "quit") {
            break;
        } else {
            say("unknown " + command);
            continue;
        }
        say("ok " + command + " " + std::to_string(result));
    }
    sdk->LeaveConference();
    sdk->Logout();
    sdk.reset();
    say("bye");
    return 0;
}
