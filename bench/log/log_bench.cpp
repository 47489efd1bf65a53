// The program's log as main sets it up (its Qt message handler, the log folder
// with the libraries' glog files), in a temporary home: what one line costs
// the thread that logs it.
//   BM_LineWritten            a line that is written (each one different)
//   BM_RepeatedLineLeftOut    a line of a sender and kind already written in
//                             this interval: counted, not written
//   BM_LineWrittenAsFilesFill a line written while the day's files reach
//                             their cap (256 KB here) and the next takes over
#include "CGlobalInstance.h"
#include "LogFolder.h"
#include "LogHandler.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDebug>
#include <QTemporaryDir>

#include <string>

namespace {

void BM_LineWritten(benchmark::State &state)
{
    LogHandler::setDailyCap(LogHandler::kDailyLogCap);
    int i = 0;
    for (auto _ : state) {
        qInfo() << "slotAddUser=="
                << "participant" << ++i << false;
    }
}
BENCHMARK(BM_LineWritten);

void BM_RepeatedLineLeftOut(benchmark::State &state)
{
    const std::string sender = "4321@conference.example/storm";
    int i = 0;
    for (auto _ : state) {
        if (const auto line = LogHandler::repeated(sender, "slotAddUser")) {
            qInfo() << "slotAddUser=="
                    << "participant" << ++i << false << line;
        }
    }
}
BENCHMARK(BM_RepeatedLineLeftOut);

void BM_LineWrittenAsFilesFill(benchmark::State &state)
{
    LogHandler::setDailyCap(256 * 1024);
    int i = 0;
    for (auto _ : state) {
        qInfo() << "slotAddUser=="
                << "participant" << ++i << false;
    }
    LogHandler::setDailyCap(LogHandler::kDailyLogCap);
}
BENCHMARK(BM_LineWrittenAsFilesFill);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(messageHandler);
    LogFolder::start(argv[0], CGlobalInstance::getLogPath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    qInstallMessageHandler(nullptr);
    return 0;
}
