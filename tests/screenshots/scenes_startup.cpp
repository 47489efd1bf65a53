// Scenes of the update dialog in its states. GUI thread.
#include "Screenshots.h"

#include "CGlobalInstance.h"
#include "TavroUpdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>

namespace {

const char kInstaller[] = "#!/bin/sh\necho installed\n";

QWidget *showDialog(TavroUpdate *dialog)
{
    dialog->show();
    return dialog;
}

} // namespace

TAVRO_SCREENSHOT_SCENE(update_offer)
{
    return showDialog(new TavroUpdate("1.0.9", "1.0.10", "setup.sh", "https://127.0.0.1/setup.sh", "", true, nullptr));
}

TAVRO_SCREENSHOT_SCENE(update_latest)
{
    return showDialog(new TavroUpdate("1.0.9", "1.0.9", "", "", "", false, nullptr));
}

// A verified installer already lies in the update folder: the first click
// makes it ready without a download.
TAVRO_SCREENSHOT_SCENE(update_ready)
{
    const QString folder = CGlobalInstance::getBasePath() + "/update/";
    QDir().mkpath(folder);
    QFile file(folder + "scene_setup.sh");
    if (file.open(QIODevice::WriteOnly)) {
        file.write(kInstaller);
        file.close();
    }
    const QString md5 = QCryptographicHash::hash(kInstaller, QCryptographicHash::Md5).toHex();
    auto *dialog = new TavroUpdate("1.0.9", "1.0.10", "scene_setup.sh", "https://127.0.0.1/scene_setup.sh", md5, false,
                                   nullptr);
    showDialog(dialog);
    dialog->findChild<QPushButton *>("btnUpgrade")->click();
    return dialog;
}

// A manifest whose file name leaves nothing usable: the click fails.
TAVRO_SCREENSHOT_SCENE(update_failed)
{
    auto *dialog = new TavroUpdate("1.0.9", "1.0.10", "..", "https://127.0.0.1/setup.sh", "", false, nullptr);
    showDialog(dialog);
    dialog->findChild<QPushButton *>("btnUpgrade")->click();
    return dialog;
}
