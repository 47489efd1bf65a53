// The update check against the local conference service: the manifest fetch
// and the update dialog's download, verification and installer start.

#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "MessageBox.h"
#include "Settings.h"
#include "ShellTestEnvironment.h"
#include "TavroUpdate.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/update_routes.h"

#include <tavro_test_support/wait.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTimer>

#include <chrono>
#include <memory>

namespace {

using tavro_test::ConferenceService;
using tavro_test::installUpdateRoutes;
using tavro_test::updateInstaller;
using tavro_test::updateMd5;
using tavro_test::UpdateOffer;

// Tests the update path against the local conference service: CommonHelper::getUpdateInfo fetching
// and parsing the manifest, and TavroUpdate dialogs downloading, checking the MD5 digest and
// starting the installer. Before each test, UpdateTest clears the home, trusts the test CA, points
// the update server at its own service and exports TAVRO_UPDATE_MARKER, the file whose appearance
// the tests take as proof that the installer ran. It also resets the dialog's static stall and
// size limits, because tests lower them. Waits go through waitProcessing, which pumps events and
// deferred deletes between checks, and TearDown deletes any leftover message boxes and update
// dialogs.
bool waitProcessing(const std::function<bool()> &pred,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
{
    return tavro_test::waitUntil(
        [&] {
            // Each poll handles up to 20 ms of pending events, so network replies and timers of an
            // open dialog keep advancing while waitUntil checks the predicate.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Closed dialogs delete themselves later; outside an event loop
            // only an explicit delivery runs that.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return pred();
        },
        limit);
}

// The service is a member, so each test starts with its own routes and an empty request log.
class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The home is cleared first; every setting and file below is then written fresh for this
        // test.
        shelltest::clearHome();
        tavro_test::trustTestCa();
        setServer(QString::fromStdString(service.baseUrl()));
        // Set in this process's environment so an installer process started by the dialog inherits
        // it.
        qputenv("TAVRO_UPDATE_MARKER", QFile::encodeName(markerPath()));
        // These limits are static and persist between tests. They are reset here to 30 s and 1 <<
        // 30 = 1073741824 bytes because individual tests lower them.
        TavroUpdate::setStallLimit(30000);
        TavroUpdate::setSizeLimit(qint64(1) << 30);
    }

    void TearDown() override
    {
        // Leftover dialogs are deleted so that a later test scanning the top-level widgets finds
        // none of them.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MessageBox *>(widget) != nullptr || qobject_cast<TavroUpdate *>(widget) != nullptr) {
                delete widget;
            }
        }
    }

    static void setServer(const QString &server) { Settings().setValue("/Update/server", server); }

    QString markerPath() const { return shelltest::homePath() + "/installed.txt"; }
    // The trailing slash lets a file name be appended directly, e.g. base + "/update/" +
    // "tavro_desktop_setup.sh".
    QString updateFolder() const { return CGlobalInstance::getBasePath() + "/update/"; }

    // Counts the service's logged requests for one installer path, so a test can tell whether a
    // download happened and how often.
    size_t installerRequests(const std::string &fileName = "tavro_desktop_setup.sh") const
    {
        size_t count = 0;
        for (const auto &request : service.requests()) {
            count += request.path == "/download/rv/" + fileName ? 1 : 0;
        }
        return count;
    }

    // A dialog that offers version 1.0.10 with the installer of the service.
    TavroUpdate *offer(const QString &md5, bool startup = false, const QString &fileName = "tavro_desktop_setup.sh",
                       QString downPath = QString())
    {
        // Only a missing address is filled in, with the service's default installer route for this
        // file name; an explicit address is passed through as given.
        if (downPath.isNull()) {
            downPath = QString::fromStdString(service.baseUrl()) + "/download/rv/" + fileName;
        }
        // Current version 1.0.9, latest 1.0.10. The dialog has no parent, so it is a top-level
        // widget that the test or TearDown deletes.
        auto *dialog = new TavroUpdate("1.0.9", "1.0.10", fileName, downPath, md5, startup, nullptr);
        dialog->show();
        return dialog;
    }

    static QString prompt(TavroUpdate *dialog) { return dialog->findChild<QLabel *>("lblTextPromt")->text(); }
    static QPushButton *upgrade(TavroUpdate *dialog) { return dialog->findChild<QPushButton *>("btnUpgrade"); }

    // Any value other than 0 works here; it only has to differ from the exit code given when the
    // click ends the loops.
    static constexpr int kLoopRanOut = 7;

    // Clicks the button inside a running event loop; the loop's exit code:
    // 0 when the click ended the application's event loops, kLoopRanOut
    // when nothing did within 3 s.
    static int clickInsideEventLoop(QPushButton *button)
    {
        QEventLoop loop;
        QTimer::singleShot(0, button, [button] { button->click(); });
        QTimer::singleShot(3000, &loop, [&loop] { loop.exit(kLoopRanOut); });
        // The single-shot click runs only once the loop is executing, so a quit triggered by the
        // click ends this loop with 0.
        const int result = loop.exec();
        // An ended application refuses every later event loop; only a run of
        // its own loop clears that again.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        return result;
    }

    static MessageBox *shownMessageBox()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<MessageBox *>(widget); box != nullptr && box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }

    ConferenceService service;
    // Declared after the service and computed from the default installer, so it matches what the
    // default routes serve.
    const QString goodMd5 = QString::fromStdString(updateMd5(updateInstaller()));
};

TEST_F(UpdateTest, ManifestTable)
{
    struct Case {
        const char *name;
        UpdateOffer offer;
        bool result;
        QString version; // outputs start as "old"
        QString md5;
    };
    // The body is served exactly as given, whether or not it is a valid manifest.
    auto raw = [](const std::string &body) {
        UpdateOffer offer;
        offer.rawManifest = body;
        offer.useRawManifest = true;
        return offer;
    };
    auto version = [](const std::string &text) {
        UpdateOffer offer;
        offer.version = text;
        return offer;
    };
    const std::string good = updateMd5(updateInstaller());
    // Expected results: versions and test builds are taken with their digest, an empty or non-JSON
    // answer fails, a JSON array succeeds but changes nothing, a numeric md5 gives an empty
    // digest, and a 70000-character padding pushes the body over 64 KB and fails.
    const Case cases[] = {
        {"current", version("1.0.9"), true, "1.0.9", QString::fromStdString(good)},
        {"newer", version("1.0.10"), true, "1.0.10", QString::fromStdString(good)},
        {"test build", version("test_1"), true, "test_1", QString::fromStdString(good)},
        {"empty answer", raw(""), false, "old", "old"},
        {"not JSON", raw("<html>busy</html>"), false, "old", "old"},
        {"JSON array", raw("[1,2]"), true, "old", "old"},
        {"md5 a number", raw(R"({"version":"1.0.10","md5":12})"), true, "1.0.10", ""},
        {"over 64 KB", raw(R"({"version":"1.0.10","pad":")" + std::string(70000, 'x') + "\"}"), false, "old", "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        installUpdateRoutes(service, c.offer);
        // Every output starts as "old", so a value the call leaves alone stays visible as "old".
        QString v = "old", fileName = "old", downPath = "old", md5 = "old";
        EXPECT_EQ(CommonHelper::getUpdateInfo(v, fileName, downPath, md5), c.result);
        EXPECT_EQ(v, c.version);
        EXPECT_EQ(md5, c.md5);
        // Only the newer-version case also checks the file name and the download address built
        // from the service's base URL.
        if (QString(c.name) == "newer") {
            EXPECT_EQ(fileName, "tavro_desktop_setup.sh");
            EXPECT_EQ(downPath, QString::fromStdString(service.baseUrl()) + "/download/rv/tavro_desktop_setup.sh");
        }
    }
}

TEST_F(UpdateTest, UnreachableRefusedAndStalledServersGiveNoUpdate)
{
    installUpdateRoutes(service);
    // A port is reserved and then released, so nothing is listening on it when the update check
    // runs.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    // Servers whose certificate the program must not accept.
    tavro_test::ServiceOptions unknownCa;
    unknownCa.cert = tavro_test::CertKind::UnknownCa;
    ConferenceService untrusted(unknownCa);
    installUpdateRoutes(untrusted);
    tavro_test::ServiceOptions wrongHost;
    wrongHost.cert = tavro_test::CertKind::WrongHost;
    ConferenceService misnamed(wrongHost);
    installUpdateRoutes(misnamed);

    struct Case {
        const char *name;
        QString server;
    };
    const Case cases[] = {
        {"nobody listens", QString("https://127.0.0.1:%1").arg(port)},
        {"plain HTTP", "http" + QString::fromStdString(service.baseUrl()).mid(5)},
        {"unknown CA", QString::fromStdString(untrusted.baseUrl())},
        {"certificate for another host", QString::fromStdString(misnamed.baseUrl())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setServer(c.server);
        QString v = "old", fileName, downPath, md5;
        EXPECT_FALSE(CommonHelper::getUpdateInfo(v, fileName, downPath, md5));
        EXPECT_EQ(v, "old");
    }
    // No request reached any of the three services' handlers: each of these servers was rejected
    // before a request was logged.
    EXPECT_TRUE(service.requests().empty());
    EXPECT_TRUE(untrusted.requests().empty());
    EXPECT_TRUE(misnamed.requests().empty());

    // A server that never answers: no update after the 5 s limit.
    UpdateOffer stalled;
    stalled.manifestShape.delay = std::chrono::milliseconds(60000);
    installUpdateRoutes(service, stalled);
    setServer(QString::fromStdString(service.baseUrl()));
    QElapsedTimer clock;
    clock.start();
    QString v = "old", fileName, downPath, md5;
    EXPECT_FALSE(CommonHelper::getUpdateInfo(v, fileName, downPath, md5));
    // The lower bound of 4500 ms leaves slack under the 5 s limit, and the upper bound stays well
    // below the 60 s delay, so a timeout decided the result.
    EXPECT_GE(clock.elapsed(), 4500);
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(v, "old");
}

TEST_F(UpdateTest, AVerifiedInstallerIsStartedOnlyOnInstall)
{
    installUpdateRoutes(service);
    QPointer<TavroUpdate> dialog = offer(goodMd5);
    // A newer version opens on the update page.
    EXPECT_EQ(dialog->findChild<QStackedWidget *>("stackedWidget")->currentWidget()->objectName(), "updatePage");
    EXPECT_EQ(upgrade(dialog)->text(), "Upgraged");

    upgrade(dialog)->click();
    // The prompt changes as soon as the click is handled, before any bytes arrive.
    EXPECT_EQ(prompt(dialog), "Download...");
    EXPECT_FALSE(upgrade(dialog)->isVisible());
    ASSERT_TRUE(waitProcessing([&] { return prompt(dialog) == "Download completed!"; }))
        << prompt(dialog).toStdString();
    EXPECT_EQ(upgrade(dialog)->text(), "Install");
    EXPECT_TRUE(upgrade(dialog)->isVisible());
    const QString installer = dialog->filePath();
    EXPECT_EQ(installer, updateFolder() + "tavro_desktop_setup.sh");
    // The downloaded file is not yet executable; it becomes executable only when Install is
    // clicked.
    EXPECT_FALSE(QFile::permissions(installer) & QFile::ExeOwner) << "runnable before the Install click";
    EXPECT_FALSE(QFile::exists(markerPath()));

    // The click starts the installer, then ends the program's event loop.
    EXPECT_EQ(clickInsideEventLoop(upgrade(dialog)), 0);
    EXPECT_TRUE(QFile::permissions(installer) & QFile::ExeOwner);
    EXPECT_TRUE(waitProcessing([&] { return QFile::exists(markerPath()); }));
    // Exactly one installer request was made, so the Install click started the existing file
    // without downloading it again.
    EXPECT_EQ(installerRequests(), 1u);
}

TEST_F(UpdateTest, TheProgramKeepsRunningWhenTheInstallerCannotStart)
{
    UpdateOffer broken;
    // The script's digest matches, so verification passes and only starting the installer can
    // fail.
    broken.installer = "#!/nonexistent/interpreter\n";
    installUpdateRoutes(service, broken);
    QPointer<TavroUpdate> dialog = offer(QString::fromStdString(updateMd5(broken.installer)));
    upgrade(dialog)->click();
    ASSERT_TRUE(waitProcessing([&] { return prompt(dialog) == "Download completed!"; }));

    // The loop running out shows that the failed start left the application running.
    EXPECT_EQ(clickInsideEventLoop(upgrade(dialog)), kLoopRanOut);
    EXPECT_EQ(prompt(dialog), "Download failed!Please try again");
}

TEST_F(UpdateTest, AVerifiedInstallerAlreadyThereNeedsNoDownload)
{
    installUpdateRoutes(service);
    // A correct installer is placed in the update folder before the dialog opens.
    QDir().mkpath(updateFolder());
    QFile file(updateFolder() + "tavro_desktop_setup.sh");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(updateInstaller()));
    file.close();

    QPointer<TavroUpdate> dialog = offer(goodMd5);
    upgrade(dialog)->click();
    // No wait is needed: the file already passes the digest check, so the click completes at once.
    EXPECT_EQ(prompt(dialog), "Download completed!");
    EXPECT_EQ(upgrade(dialog)->text(), "Install");
    EXPECT_EQ(installerRequests(), 0u);
}

TEST_F(UpdateTest, AWrongDigestFailsAndTheNextClickDownloadsAgain)
{
    installUpdateRoutes(service);
    // All three digests are expected to fail, including the upper-case form of the correct one.
    const QString digests[] = {QString(32, 'a'), goodMd5.toUpper(), QString()};
    for (const QString &md5 : digests) {
        SCOPED_TRACE(md5.toStdString());
        // The log is cleared so that each digest should see exactly two installer requests, one
        // per click.
        service.clearRequests();
        QPointer<TavroUpdate> dialog = offer(md5);
        upgrade(dialog)->click();
        ASSERT_TRUE(waitProcessing([&] { return prompt(dialog) == "Download failed!Please try again"; }));
        EXPECT_EQ(upgrade(dialog)->text(), "Upgraged");
        EXPECT_TRUE(upgrade(dialog)->isVisible());
        upgrade(dialog)->click(); // the wrong file is deleted and fetched again
        ASSERT_TRUE(waitProcessing([&] { return installerRequests() == 2; }));
        ASSERT_TRUE(waitProcessing([&] { return prompt(dialog) == "Download failed!Please try again"; }));
        EXPECT_FALSE(QFile::exists(markerPath()));
        // Deleting the dialog through the QPointer leaves no dialog behind for the next digest.
        delete dialog;
    }
}

TEST_F(UpdateTest, AnInstallerChangedAfterItsCheckIsNotStarted)
{
    installUpdateRoutes(service);
    QPointer<TavroUpdate> dialog = offer(goodMd5);
    upgrade(dialog)->click();
    ASSERT_TRUE(waitProcessing([&] { return prompt(dialog) == "Download completed!"; }));

    QFile file(dialog->filePath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The file is changed after the download was checked, and the Install click must refuse it and
    // remove it.
    file.write("touch /tmp/owned\n");
    file.close();
    upgrade(dialog)->click();
    EXPECT_EQ(prompt(dialog), "Download failed!Please try again");
    EXPECT_FALSE(QFile::exists(dialog->filePath()));
    EXPECT_FALSE(QFile::exists(markerPath()));
}

TEST_F(UpdateTest, ManifestFileNamesStayInsideTheUpdateFolder)
{
    struct Case {
        const char *name;
        const char *expected; // empty: refused
    };
    // Only the last path component is kept, with both slashes and backslashes treated as
    // separators. Names that leave nothing usable, such as "..", "a/..", "dir/" or an empty name,
    // are refused with an empty result.
    const Case cases[] = {
        {"setup.sh", "setup.sh"},
        {"../../.bashrc", ".bashrc"},
        {"/usr/bin/evil", "evil"},
        {"..\\..\\evil.exe", "evil.exe"},
        {"..", ""},
        {"a/..", ""},
        {"dir/", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TavroUpdate::checkedFileName(c.name), c.expected) << c.name;
    }

    // A traversal name lands inside the folder; a name with nothing left is
    // refused without any download.
    UpdateOffer traversal;
    traversal.fileName = "x/../../../evil.sh";
    installUpdateRoutes(service, traversal);
    QPointer<TavroUpdate> dialog = offer(goodMd5, false, "../../../evil.sh",
                                         QString::fromStdString(service.baseUrl()) + "/download/rv/evil.sh");
    // "../../../evil.sh" reduces to its last component, so the file would be written inside the
    // update folder.
    EXPECT_EQ(dialog->filePath(), updateFolder() + "evil.sh");
    delete dialog;

    service.clearRequests();
    // Reusing the QPointer variable; the dialog it pointed to was deleted above.
    dialog = offer(goodMd5, false, "..");
    EXPECT_TRUE(dialog->filePath().isEmpty());
    upgrade(dialog)->click();
    EXPECT_EQ(prompt(dialog), "Download failed!Please try again");
    // Pending events are handled first, so any request the click might have sent would show in the
    // log.
    QCoreApplication::processEvents();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(UpdateTest, APlainHttpInstallerAddressIsRefused)
{
    installUpdateRoutes(service);
    // The address is the service's installer route with "https" replaced by "http".
    QPointer<TavroUpdate> dialog = offer(goodMd5, false, "tavro_desktop_setup.sh",
                                         "http" + QString::fromStdString(service.baseUrl()).mid(5) +
                                             "/download/rv/tavro_desktop_setup.sh");
    upgrade(dialog)->click();
    EXPECT_EQ(prompt(dialog), "Download failed!Please try again");
    EXPECT_EQ(installerRequests(), 0u);
}

TEST_F(UpdateTest, AnInstallerOverTheSizeLimitFailsAndLeavesNoFile)
{
    UpdateOffer large;
    large.installer = std::string(200000, '#');
    installUpdateRoutes(service, large);
    // The 200000-byte installer is twice the 100000-byte limit.
    TavroUpdate::setSizeLimit(100000);
    QPointer<TavroUpdate> dialog = offer(QString::fromStdString(updateMd5(large.installer)));
    upgrade(dialog)->click();
    ASSERT_TRUE(waitProcessing([&] { return prompt(dialog) == "Download failed!Please try again"; }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(QFile::exists(dialog->filePath()));
    // The failure is shown only in the dialog's prompt; no message box appears and the dialog
    // stays open.
    EXPECT_EQ(shownMessageBox(), nullptr);

    // Within the limit the same installer is taken.
    TavroUpdate::setSizeLimit(200000);
    upgrade(dialog)->click();
    ASSERT_TRUE(waitProcessing([&] { return prompt(dialog) == "Download completed!"; }));
}

TEST_F(UpdateTest, AStalledDownloadClosesTheDialogWithTheNetworkMessage)
{
    UpdateOffer stalled;
    // Only 8 bytes are sent every 60 s, well past the 1 s stall limit set below.
    stalled.installerShape.trickleInterval = std::chrono::milliseconds(60000);
    stalled.installerShape.trickleBytes = 8;
    installUpdateRoutes(service, stalled);
    TavroUpdate::setStallLimit(1000);

    // A start-up dialog, since only those emit sigCancel, as the close-reporting test shows.
    QPointer<TavroUpdate> dialog = offer(goodMd5, true);
    QSignalSpy cancel(dialog.data(), &TavroUpdate::sigCancel);
    upgrade(dialog)->click();
    ASSERT_TRUE(waitProcessing([&] { return dialog.isNull(); }));
    EXPECT_EQ(cancel.count(), 1);
    MessageBox *box = shownMessageBox();
    ASSERT_NE(box, nullptr);
    // The message box should show the text CGlobalInstance gives for code 100027.
    EXPECT_EQ(box->findChild<QLabel *>("lblMsgText")->text(), CGlobalInstance::getErrorByCode(100027));
    EXPECT_FALSE(QFile::exists(markerPath()));
}

TEST_F(UpdateTest, AStartUpDialogReportsItsCloseOnce)
{
    struct Case {
        const char *name;
        bool startup;
        QString latest;
        std::function<void(TavroUpdate *)> close;
        int expected;
    };
    // Closing the window twice must still report once, and a dialog opened from the menu must
    // report nothing.
    const Case cases[] = {
        {"Cancel", true, "1.0.10", [](TavroUpdate *d) { d->findChild<QPushButton *>("btnCancel")->click(); }, 1},
        {"OK of the current page", true, "1.0.9",
         [](TavroUpdate *d) { d->findChild<QPushButton *>("btnUpdateOK")->click(); }, 1},
        {"window close twice", true, "1.0.10",
         [](TavroUpdate *d) {
             d->close();
             d->close();
         },
         1},
        {"menu dialog", false, "1.0.10", [](TavroUpdate *d) { d->close(); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The empty download address is fine here because no case downloads anything.
        QPointer<TavroUpdate> dialog = new TavroUpdate("1.0.9", c.latest, "setup.sh", "", goodMd5, c.startup, nullptr);
        dialog->show();
        QSignalSpy cancel(dialog.data(), &TavroUpdate::sigCancel);
        c.close(dialog);
        EXPECT_EQ(cancel.count(), c.expected);
        EXPECT_TRUE(waitProcessing([&] { return dialog.isNull(); })); // deleted when closed
    }
}

TEST_F(UpdateTest, TheCurrentPageForAnEqualOrEmptyVersion)
{
    // An equal or empty latest version shows the current-version page at a fixed height of 200.
    for (const QString &latest : {QString("1.0.9"), QString()}) {
        auto dialog = std::make_unique<TavroUpdate>("1.0.9", latest, "", "", "", false, nullptr);
        EXPECT_EQ(dialog->findChild<QStackedWidget *>("stackedWidget")->currentWidget()->objectName(), "curPage");
        EXPECT_EQ(dialog->minimumHeight(), 200);
        EXPECT_EQ(dialog->maximumHeight(), 200);
        EXPECT_EQ(dialog->findChild<QLabel *>("lblCurVersion")->text(), "1.0.9");
    }
    auto dialog = std::make_unique<TavroUpdate>("1.0.9", "1.0.10", "", "", "", false, nullptr);
    // A newer version gives the dialog a size of 380 by 230 instead.
    EXPECT_EQ(dialog->size(), QSize(380, 230));
    EXPECT_EQ(dialog->findChild<QLabel *>("lblLatest")->text(), "1.0.10");
}

} // namespace
