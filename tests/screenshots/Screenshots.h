#pragma once

// Screenshot scenes: small programs-within-the-program that build one window
// (or a few) in a known state so that scripts/screenshots can draw them under
// Xvfb (1920 x 1080, openbox, xcompmgr, the real xcb platform) into PNGs, once
// in Chinese (zh_CN) and once in English (en).
//
// Registering a scene: add a file tests/screenshots/scenes_<area>.cpp (it is
// picked up on the next cmake run) and write, at namespace scope,
//
//     TAVRO_SCREENSHOT_SCENE(message_box_error)
//     {
//         auto *box = new MessageBox(300110, true, nullptr);
//         box->showCenter();
//         return box;                 // the window to draw
//     }
//
// The body receives `ctx` (a screenshots::SceneContext&) and returns the window
// to draw: the picture is the window's frame on screen (title bar included),
// taken once it is exposed and settled. Return nullptr to draw the union of
// every visible top-level window instead (several notices, a window with its
// pop-ups). Show the windows in the body; the framework closes and deletes
// every top-level window after the picture. The scene name (the macro's
// argument) names the file: DIR/<name>_<language>.png.
//
// The language is in force when the body runs: g_language and the interface
// language are 0 (zh_CN) or 1 (en), the translator of ":/i18n/cn" or ":/i18n/en" is installed and the
// style sheet ":/qss/style.qss" is applied. HOME and the XDG folders point
// into a temporary folder, so settings and the database start empty but for
// "/Update/server", which names a closed local port (nothing leaves the
// machine; a scene may point it at ctx.service().baseUrl()).
//
// Real data: ctx.service() starts the local conference service in demo mode
// (the demo accounts, meetings, contacts and participants) on 127.0.0.1 once
// per run, with TAVRO_CA_FILE pointed at its test CA; a scene then signs in
// through the program's own code against service().baseUrl(). Use
// ctx.waitUntil for anything that arrives later (bounded; it keeps the event
// loop running).

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

namespace tavro_test {
class ConferenceService;
class Focus;
} // namespace tavro_test

namespace screenshots {

class SceneContext {
public:
    // "zh_CN" or "en".
    QString language() const { return m_language; }
    bool english() const { return m_language == QLatin1String("en"); }

    // The local conference service in demo mode, started on first use.
    tavro_test::ConferenceService &service();
    // Its focus (sources and stage of the rooms), started with it.
    tavro_test::Focus &focus();

    // Runs the event loop until pred() holds or the limit passes; returns pred().
    bool waitUntil(const std::function<bool()> &pred,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    // Runs the event loop for a while (animations, late layouts).
    void settle(std::chrono::milliseconds time);

    // Extra settling time before the picture, for scenes that need it.
    void setSettleTime(std::chrono::milliseconds time) { m_settle = time; }
    std::chrono::milliseconds settleTime() const { return m_settle; }

private:
    friend class Runner;
    QString m_language;
    std::chrono::milliseconds m_settle{400};
};

using SceneFunction = std::function<QWidget *(SceneContext &ctx)>;

// Registers a scene; used through TAVRO_SCREENSHOT_SCENE.
bool registerScene(const char *name, SceneFunction function);

} // namespace screenshots

#define TAVRO_SCREENSHOT_SCENE(name)                                                                                   \
    static QWidget *tavroScene_##name(screenshots::SceneContext &ctx);                                                 \
    static const bool tavroSceneRegistered_##name = screenshots::registerScene(#name, tavroScene_##name);              \
    static QWidget *tavroScene_##name([[maybe_unused]] screenshots::SceneContext &ctx)
