// The device check with a facade that records the camera preview: which
// camera is previewed and when it stops, what "OK" stores and when, and that
// every way out frees the window.
#include "AVCheckWidget.h"
#include "LoginTestSupport.h"
#include "Settings.h"
#include "ShellTestEnvironment.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <map>

namespace {

using namespace logintest;

// Each test starts with empty settings in the home directory, the recording facade as the global
// interface, two cameras, two microphones and two speakers. The check chooses among these by
// index, id and name.
class AVCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::clearHome();
        g_interface = &facade;
        g_cameraList = {device(0, "Front", "camera-0"), device(1, "USB Camera", "camera-1")};
        g_microphoneList = {device(0, "Built-in Microphone", "microphone-0"),
                            device(1, "Headset Microphone", "microphone-1")};
        g_speakerList = {device(0, "Monitor Speakers", "speaker-0"), device(1, "Desk Speakers (USB)", "speaker-1")};
    }
    void TearDown() override
    {
        // Deletions still posted are run while the facade is installed. A check that is deleted
        // then can still stop its preview through it before the globals are cleared.
        flushDeletes();
        g_interface = nullptr;
        g_cameraList.clear();
        g_microphoneList.clear();
        g_speakerList.clear();
    }

    // The stored device keys, as the settings file holds them now.
    static std::map<QString, QString> storedDevices()
    {
        std::map<QString, QString> out;
        Settings settings;
        // The group spelled "Micphone" is the key the code stores under. Keys with empty values
        // are skipped, so a key that was never written is absent and "nothing written" is an empty
        // map.
        for (const char *group : {"Video", "Micphone", "Speaker"}) {
            for (const char *key : {"index", "id", "name"}) {
                const QString path = QStringLiteral("/%1/%2").arg(QLatin1String(group), QLatin1String(key));
                const QString value = settings.getString(path);
                if (!value.isEmpty()) {
                    out[path] = value;
                }
            }
        }
        return out;
    }

    // Puts exactly these texts into a combo (the meter or player may restart
    // on the system's devices; that does not matter here).
    static void setComboTexts(AVCheckWidget *check, const char *name, const QStringList &texts)
    {
        // Clearing first leaves only the given texts, which are what OK matches against the
        // engine's device names.
        QComboBox *combo = child<QComboBox>(check, name);
        combo->clear();
        combo->addItems(texts);
    }

    // A fixture member, so it outlives every check widget a test creates or deletes.
    PreviewFacade facade;
};

TEST_F(AVCheckTest, PreviewFollowsTheStoredAndTheChosenCamera)
{
    {
        // Scoped so this Settings object is gone before the widget makes its own and reads the
        // stored name.
        Settings settings;
        settings.setValue(QStringLiteral("/Video/name"), QStringLiteral("USB Camera"));
    }
    auto *check = new AVCheckWidget(nullptr);
    // The constructor starts exactly one preview. It uses the stored camera, "USB Camera" at index
    // 1, rather than the first in the list.
    ASSERT_EQ(facade.started.size(), 1u);
    EXPECT_EQ(facade.started[0].camera, "USB Camera");
    EXPECT_EQ(facade.started[0].width, 640);
    EXPECT_EQ(facade.started[0].height, 480);
    EXPECT_EQ(facade.started[0].fps, 30);
    EXPECT_EQ(facade.started[0].kbps, 1024);
    EXPECT_NE(facade.started[0].window, 0u) << "the preview needs the camera area's native window";

    // A refresh that finds the same camera current changes nothing.
    child<QToolButton>(check, "refreshCamera")->click();
    EXPECT_EQ(facade.started.size(), 1u);
    EXPECT_TRUE(facade.closed.empty());

    QComboBox *cameras = child<QComboBox>(check, "cameraComboBox");
    ASSERT_EQ(cameras->count(), 2);
    // Index 1 is already the previewed camera, so the change starts and stops nothing.
    cameras->setCurrentIndex(1); // the camera in use: nothing happens
    EXPECT_EQ(facade.started.size(), 1u);
    EXPECT_TRUE(facade.closed.empty());

    cameras->setCurrentIndex(0);
    ASSERT_EQ(facade.closed.size(), 1u);
    // Render ids come from nextRenderId, which starts at 7. The first preview gets 7, the "Front"
    // preview 8, and the preview after the refresh 9.
    EXPECT_EQ(facade.closed[0].renderId, 7u) << "the running preview stops first";
    ASSERT_EQ(facade.started.size(), 2u);
    EXPECT_EQ(facade.started[1].camera, "Front");

    // A refresh goes back to the stored camera.
    child<QToolButton>(check, "refreshCamera")->click();
    ASSERT_EQ(facade.started.size(), 3u);
    EXPECT_EQ(facade.started[2].camera, "USB Camera");
    EXPECT_EQ(facade.closed.size(), 2u);

    delete check;
    ASSERT_EQ(facade.closed.size(), 3u) << "destruction stops the preview";
    // The last running preview is the one started by the refresh, so destruction closes id 9.
    EXPECT_EQ(facade.closed[2].renderId, 9u);
}

TEST_F(AVCheckTest, OkStoresTheDevicesBeforeTheJoinStartsAndFreesTheWindow)
{
    // A QPointer turns null when the widget is deleted, which lets the test see that the deferred
    // deletion happened.
    QPointer<AVCheckWidget> check = new AVCheckWidget(nullptr);
    check->show();
    // With an empty microphone combo, the engine's first microphone (index 0) is stored. "Desk"
    // matches "Desk Speakers (USB)", so index 1 is stored for the speaker.
    setComboTexts(check, "micphoneComboBox", {}); // no system microphone: the engine's first is stored
    setComboTexts(check, "playoutComboBox", {QStringLiteral("Desk")});

    std::map<QString, QString> seenAtJoin;
    size_t previewsClosedAtJoin = 0;
    int joins = 0;
    // The settings are read at the moment sigJoin is emitted. That proves the devices are stored
    // before the join starts, not after.
    QObject::connect(check, &AVCheckWidget::sigJoin, [&] {
        ++joins;
        seenAtJoin = storedDevices();
        previewsClosedAtJoin = facade.closed.size();
    });
    QSignalSpy closes(check, &AVCheckWidget::sigClose);

    child<QPushButton>(check, "ok")->click();

    EXPECT_EQ(joins, 1);
    EXPECT_EQ(closes.count(), 0);
    EXPECT_EQ(previewsClosedAtJoin, 1u) << "the preview stops before the join";
    const std::map<QString, QString> expected = {
        {"/Video/index", "0"},    {"/Video/id", "camera-0"},        {"/Video/name", "Front"},
        {"/Micphone/index", "0"}, {"/Micphone/id", "microphone-0"}, {"/Micphone/name", "Built-in Microphone"},
        {"/Speaker/index", "1"},  {"/Speaker/id", "speaker-1"},     {"/Speaker/name", "Desk Speakers (USB)"},
    };
    EXPECT_EQ(seenAtJoin, expected) << "the join reads the devices from the settings file";
    EXPECT_EQ(storedDevices(), expected);

    flushDeletes();
    EXPECT_TRUE(check.isNull()) << "the closed check is freed";
    // The stop already done before the join is not repeated when the freed widget is destroyed.
    EXPECT_EQ(facade.closed.size(), 1u) << "no second stop of a stopped preview";
}

TEST_F(AVCheckTest, OkWithoutCamerasOrMatchingNamesStoresOnlyWhatMatches)
{
    // Cleared before construction, so the constructor finds no camera to preview.
    g_cameraList.clear();
    auto *check = new AVCheckWidget(nullptr);
    EXPECT_TRUE(facade.started.empty()) << "no camera, no preview";
    setComboTexts(check, "micphoneComboBox", {QStringLiteral("Headset")});
    setComboTexts(check, "playoutComboBox", {QStringLiteral("HDMI Output")});

    child<QPushButton>(check, "ok")->click();

    // "Headset" matches "Headset Microphone" at index 1. "HDMI Output" matches no speaker, so no
    // Speaker keys are written. No camera means no Video keys.
    const std::map<QString, QString> expected = {{"/Micphone/index", "1"},
                                                 {"/Micphone/id", "microphone-1"},
                                                 {"/Micphone/name", "Headset Microphone"}};
    EXPECT_EQ(storedDevices(), expected);
    EXPECT_TRUE(facade.closed.empty()) << "nothing to stop while no preview runs";
}

TEST_F(AVCheckTest, BackAndTheTitleBarLeaveWithoutStoringAndFreeTheWindow)
{
    struct Case {
        const char *name;
        std::function<void(AVCheckWidget *)> leave;
    };
    const std::vector<Case> cases = {
        {"Back", [](AVCheckWidget *c) { child<QPushButton>(c, "back")->click(); }},
        {"title bar", [](AVCheckWidget *c) { c->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only closed is reset per case, so the count of one stop belongs to this case. started is
        // not checked here.
        facade.closed.clear();
        QPointer<AVCheckWidget> check = new AVCheckWidget(nullptr);
        check->show();
        QSignalSpy joins(check, &AVCheckWidget::sigJoin);
        QSignalSpy closes(check, &AVCheckWidget::sigClose);

        c.leave(check);

        EXPECT_EQ(joins.count(), 0);
        EXPECT_EQ(closes.count(), 1);
        EXPECT_EQ(facade.closed.size(), 1u) << "the preview stops";
        // Neither case writes, so the settings cleared in SetUp stay empty through both cases.
        EXPECT_TRUE(storedDevices().empty()) << "nothing is written";
        flushDeletes();
        EXPECT_TRUE(check.isNull()) << "the closed check is freed";
    }
}

} // namespace
