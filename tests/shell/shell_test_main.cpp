/*
 * Runs every shell test program. runTests creates a fresh QTemporaryDir and keeps it in s_home for
 * homePath and clearHome, then points the home variables into it. It then builds the QApplication
 * and runs all tests, and s_home is reset before the folder is removed on return.
 */
#include "ProcessEnd.h"
#include "ShellTestEnvironment.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {
QTemporaryDir *s_home = nullptr;
}

namespace shelltest {

QString homePath()
{
    return s_home->path();
}

void clearHome()
{
    QDir home(s_home->path());
    for (const QString &entry : home.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = home.filePath(entry);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
            QDir(path).removeRecursively();
        } else {
            QFile::remove(path);
        }
    }
}

} // namespace shelltest

namespace {

int runTests(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    s_home = &home;
    shelltest::pointHomeAt(home.path());
    qunsetenv("XDG_DOCUMENTS_DIR");
    // The offscreen platform is set only when none is given, so no display is needed while a value
    // set from outside still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    s_home = nullptr;
    return result;
}

} // namespace

// Ends as the program does: a test that opened the preferences or the
// device check leaves Qt's sound plugin behind.
int main(int argc, char **argv)
{
    ProcessEnd::end(runTests(argc, argv));
}
