// What a join does for each set of devices that the media stand-in reports
// (TAVRO_MEDIA_DEVICES, read when its engine is created), through each entry
// point: the login window's Join button and Return (the anonymous join,
// which goes on to the device check) and the main window's "Join Meeting"
// (which also tests the saved camera and goes on to the join form).
#include "AVCheckWidget.h"
#include "LoginTestSupport.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "Settings.h"
#include "ShellTestEnvironment.h"

#include <gtest/gtest.h>

#include <QBaseLineEdit.h>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

using namespace logintest;

// The message codes the tables look for. shownCodes only checks these, so any other box on screen
// is ignored.
const std::vector<int> kDeviceCodes = {100020, 100022, 100023, 100024};

// loginMessage and mainMessage are the codes expected from each entry point; cancel is true only
// in the "no camera" row.
struct Row {
    const char *name;
    const char *devices; // TAVRO_MEDIA_DEVICES
    int loginMessage;    // 0: the device check opens at once
    int mainMessage;     // 0: the join form opens at once
    bool cancel;         // the message offers Cancel (and OK goes on)
};

// The rows differ between the entry points only for the occupied camera. Only the main window's
// path shows a message for that row.
const std::vector<Row> kRows = {
    {"everything present", "", 0, 0, false},
    // Only the main window tests whether the camera can be opened.
    {"an occupied camera", "camera=!Front", 0, 100024, false},
    {"no camera", "camera=", 100020, 100020, true},
    {"no camera, no microphone", "camera=;microphone=", 100022, 100022, false},
    {"no camera, no speaker", "camera=;speaker=", 100022, 100022, false},
    {"no microphone", "microphone=", 100023, 100023, false},
    {"no speaker", "speaker=", 100023, 100023, false},
    {"nothing at all", "camera=;microphone=;speaker=", 100022, 100022, false},
};

// Visible top-level windows of a class known by name only.
int visibleWindowsNamed(const char *className)
{
    // The bool converts to 0 or 1, so n counts the visible top-level widgets whose meta-object
    // class name equals className.
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        n += w->isVisible() && qstrcmp(w->metaObject()->className(), className) == 0;
    }
    return n;
}

struct EntryPoint {
    const char *name;
    std::function<void(LoginWidget *)> press;
};

const std::vector<EntryPoint> kEntryPoints = {
    {"Join button", [](LoginWidget *w) { child<QPushButton>(w, "btnJoin_2")->click(); }},
    {"Return in a field",
     [](LoginWidget *w) {
         child<QBaseLineEdit>(w, "edtNickname")->setFocus();
         // Return goes to the focused widget. If none has focus, it goes to the window itself, so
         // the key is always delivered.
         QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
     }},
};

class DeviceCodesTest : public ::testing::Test {
protected:
    void SetUp() override { shelltest::clearHome(); }
    // The code here runs even after a failed expectation. It closes leftover messages and checks,
    // runs their deletions and clears the global and the variable, so the next test starts clean.
    void TearDown() override
    {
        closeAllMessages();
        for (AVCheckWidget *check : visibleWindows<AVCheckWidget>()) {
            check->close();
        }
        flushDeletes();
        g_interface = nullptr;
        qunsetenv("TAVRO_MEDIA_DEVICES");
    }
};

TEST_F(DeviceCodesTest, JoinPageTable)
{
    for (const EntryPoint &entry : kEntryPoints) {
        for (const Row &row : kRows) {
            SCOPED_TRACE(std::string(entry.name) + ": " + row.name);
            // The devices are set before the facade is created, because the engine reads them only
            // when it is created.
            qputenv("TAVRO_MEDIA_DEVICES", row.devices);
            // A new facade, so that a new engine reads the devices.
            std::unique_ptr<TavroInterface> facade(getTavroInterface());
            g_interface = facade.get();
            LoginWidget window(nullptr);
            window.show();
            // btnJoin leads to the anonymous join page, where room and nickname are filled before
            // entry.press starts the join.
            child<QPushButton>(&window, "btnJoin")->click();
            child<QBaseLineEdit>(&window, "edtRoom")->setText(QStringLiteral("9000001"));
            child<QBaseLineEdit>(&window, "edtNickname")->setText(QStringLiteral("Guest"));

            entry.press(&window);

            // Either exactly the row's one code is on screen, or none of the four is.
            EXPECT_EQ(shownCodes(kDeviceCodes),
                      row.loginMessage ? std::vector<int>{row.loginMessage} : std::vector<int>{});
            if (row.loginMessage != 0) {
                MessageBox *box = messageFor(row.loginMessage);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(child<QPushButton>(box, "btnCancel")->isVisible(), row.cancel);
                EXPECT_TRUE(visibleWindows<AVCheckWidget>().empty()) << "no check before the answer";
                // Only a message with Cancel lets OK go on to the check. Other messages are left
                // open until closeAllMessages.
                if (row.cancel) {
                    child<QPushButton>(box, "btnOK")->click(); // join with sound only
                }
                flushDeletes();
            }
            // For example, "no camera" shows 100020 with Cancel; OK is pressed, so the check opens
            // and the login window hides. "no microphone" shows 100023 without Cancel, so no check
            // opens and the login window stays.
            const bool checkOpens = row.loginMessage == 0 || row.cancel;
            std::vector<AVCheckWidget *> checks = visibleWindows<AVCheckWidget>();
            EXPECT_EQ(checks.size(), checkOpens ? 1u : 0u);
            EXPECT_EQ(window.isVisible(), !checkOpens);
            for (AVCheckWidget *check : checks) {
                // Back must bring the login window back with its Join button enabled again, ready
                // for another try.
                child<QPushButton>(check, "back")->click();
            }
            flushDeletes();
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(child<QPushButton>(&window, "btnJoin_2")->isEnabled());
            closeAllMessages();
            g_interface = nullptr;
        }
    }
}

TEST_F(DeviceCodesTest, MainWindowJoinMeetingTable)
{
    {
        // The update check must not leave this machine.
        Settings settings;
        settings.setValue(QStringLiteral("/Update/server"), QStringLiteral("https://127.0.0.1:9"));
    }
    // The ping runs "false", a command that exits with failure at once.
    MainWindow::setPingProgram(QStringLiteral("false"));
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        qputenv("TAVRO_MEDIA_DEVICES", row.devices);
        std::unique_ptr<TavroInterface> facade(getTavroInterface());
        g_interface = facade.get();
        // Marks the session signed in for the main window; it is reset to false at the end of the
        // row.
        g_isLogin = true;
        auto window = std::make_unique<MainWindow>();
        window->loginWidget()->hide();
        window->show();

        child<QToolButton>(window.get(), "btnJoinMeet")->click();

        EXPECT_EQ(shownCodes(kDeviceCodes), row.mainMessage ? std::vector<int>{row.mainMessage} : std::vector<int>{});
        if (row.mainMessage != 0) {
            MessageBox *box = messageFor(row.mainMessage);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(child<QPushButton>(box, "btnCancel")->isVisible(), row.cancel);
            if (row.cancel) {
                child<QPushButton>(box, "btnOK")->click();
            }
            flushDeletes();
        }
        // The join form is found by class name. It should open when there is no message, or after
        // OK on a message that offers Cancel.
        EXPECT_EQ(visibleWindowsNamed("JoinMeetWidget"), row.mainMessage == 0 || row.cancel ? 1 : 0);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qstrcmp(w->metaObject()->className(), "JoinMeetWidget") == 0) {
                w->close();
            }
        }
        closeAllMessages();
        // The main window is destroyed and its posted deletions run before the next row's facade
        // and variable are set.
        window.reset();
        flushDeletes();
        g_interface = nullptr;
        g_isLogin = false;
    }
}

TEST_F(DeviceCodesTest, CancelOnTheMissingCameraDropsTheJoin)
{
    qputenv("TAVRO_MEDIA_DEVICES", "camera=");
    std::unique_ptr<TavroInterface> facade(getTavroInterface());
    g_interface = facade.get();
    LoginWidget window(nullptr);
    window.show();
    child<QPushButton>(&window, "btnJoin")->click();
    child<QBaseLineEdit>(&window, "edtRoom")->setText(QStringLiteral("9000001"));
    child<QBaseLineEdit>(&window, "edtNickname")->setText(QStringLiteral("Guest"));
    child<QPushButton>(&window, "btnJoin_2")->click();
    MessageBox *box = messageFor(100020);
    ASSERT_NE(box, nullptr);

    // Cancel on the missing-camera message abandons the join. No check opens, and the login window
    // stays on the join page, index 1, with Join enabled.
    child<QPushButton>(box, "btnCancel")->click();
    flushDeletes();

    EXPECT_TRUE(visibleWindows<AVCheckWidget>().empty());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(child<QStackedWidget>(&window, "stackedWidget")->currentIndex(), 1);
    EXPECT_TRUE(child<QPushButton>(&window, "btnJoin_2")->isEnabled());
}

} // namespace
