// What the main window shows first, decided by the update check against the
// local conference service: the login window, or the update dialog whose
// closing brings the login window.

#include "CGlobalInstance.h"
#include "FakeTavroInterface.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "Settings.h"
#include "ShellTestEnvironment.h"
#include "TavroUpdate.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/update_routes.h"

#include <tavro_test_support/wait.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <memory>

namespace {

// Builds the main window against the local conference service once per update offer and checks
// which window appears first. A newer version should show a visible, modal update dialog whose
// Cancel button brings up the login widget. The same version, a test build, or a manifest held
// back for 60 s should show the login widget directly. shownUpdateDialog finds the first visible
// TavroUpdate among the top-level widgets. Each case clears the home, points the update server
// setting at the service and installs fresh routes, then destroys the window before the next case.
TavroUpdate *shownUpdateDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<TavroUpdate *>(widget); dialog != nullptr && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

TEST(StartUpWindow, TheUpdateCheckChoosesTheFirstWindow)
{
    struct Case {
        const char *name;
        std::string version;
        bool stalled;
        bool offered;
    };
    const Case cases[] = {
        {"same version", "1.0.9", false, false},
        {"test build", "test_2", false, false},
        {"newer version", "1.0.10", false, true},
        {"stalled server", "1.0.10", true, false},
    };
    tavro_test::trustTestCa();
    tavro_test::ConferenceService service;
    FakeTavroInterface facade;
    // Every case shares the fake facade, and the global is cleared once the loop has finished.
    g_interface = &facade;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::clearHome();
        Settings().setValue("/Update/server", QString::fromStdString(service.baseUrl()));
        tavro_test::UpdateOffer offer;
        offer.version = c.version;
        if (c.stalled) {
            // The manifest answer waits 60 s, so the window should be built without an offer and
            // show the login widget.
            offer.manifestShape.delay = std::chrono::milliseconds(60000);
        }
        tavro_test::installUpdateRoutes(service, offer);

        auto window = std::make_unique<MainWindow>();
        TavroUpdate *dialog = shownUpdateDialog();
        EXPECT_EQ(dialog != nullptr, c.offered);
        EXPECT_EQ(window->loginWidget()->isVisible(), !c.offered);
        if (dialog != nullptr) {
            EXPECT_TRUE(dialog->isModal());
            dialog->findChild<QPushButton *>("btnCancel")->click();
            EXPECT_TRUE(window->loginWidget()->isVisible());
        }
        window->loginWidget()->hide();
        // Nothing runs an event loop here, so deleteLater calls queued by this case are delivered
        // explicitly before the next window is built.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    g_interface = nullptr;
}

} // namespace
