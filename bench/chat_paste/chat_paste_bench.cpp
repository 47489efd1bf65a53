// The chat box of the conference window (against a fake facade, with the
// program's style sheet, its chat panel shown) while texts of 16 KB, 256 KB
// and 1 MB are pasted into it from the clipboard and then set into it by
// the program: words and blanks, as one paragraph and as lines of about 80
// characters, and one word without a blank. A 0 ms timer ticks in the event loop; the longest gap between
// two ticks, from the paste until the window has had nothing to do for a
// second, is the longest the window could not answer.
// Prints per case: <case>_longest_stall_ms= <case>_busy_ms= (until the last
// gap of more than 20 ms) and <case>_refused= (the box marked the text).
// Offscreen unless QT_QPA_PLATFORM names another platform (xcb on a desktop).
// Usage: chat_paste_bench [rounds] [case] (default 1, every case; a case
// names a size and a shape: "256k_unbroken").
#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "FakeTavroInterface.h"
#include "QChatWidget.h"
#include "TypedText.h"
#include "VideoWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

enum class Shape { Paragraph, Lines, Unbroken };

// `bytes` characters of words and blanks: as one paragraph, or as lines of
// about 80 characters; or one word without a blank.
QString words(int bytes, Shape shape)
{
    if (shape == Shape::Unbroken) {
        return QString(bytes, QLatin1Char('x'));
    }
    const bool lines = shape == Shape::Lines;
    static const char *const kWords[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
    QString text;
    text.reserve(bytes + 16);
    int column = 0;
    for (int i = 0; text.size() < bytes; ++i) {
        const QString word = QString::fromLatin1(kWords[i % 8]);
        text += word;
        column += word.size() + 1;
        if (lines && column > 80) {
            text += QLatin1Char('\n');
            column = 0;
        } else {
            text += QLatin1Char(' ');
        }
    }
    text.truncate(bytes);
    return text;
}

// Runs `step`, then the event loop until it had no gap of more than 20 ms
// for a second, and prints the longest gap between ticks.
void measure(const char *name, QChatWidget &chat, const std::function<void()> &step)
{
    chat.input()->clear();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    qint64 busy = 0; // when the last long gap ended, from the start
    const auto gap = [&] {
        const qint64 ms = sinceTick.restart();
        longest = std::max(longest, ms);
        if (ms > 20) {
            busy = clock.elapsed();
        }
    };
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, gap);
    clock.start();
    sinceTick.start();
    ticker.start();
    step();
    gap();
    while (clock.elapsed() - busy < 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ticker.stop();
    std::printf("%s_longest_stall_ms=%lld %s_busy_ms=%lld %s_refused=%d\n", name, static_cast<long long>(longest), name,
                static_cast<long long>(busy), name, TypedText::isMarked(chat.input()) ? 1 : 0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    CommonHelper::setStyle(QStringLiteral(":/qss/style.qss"));

    FakeTavroInterface facade;
    g_interface = &facade;
    g_meetingInfo.conferenceId = "4321";
    g_userSession.userName = "Me";
    g_userSession.userJid = "4321@conference.example/own-ep";
    g_isInConference = true;
    auto *window = new VideoWidget(nullptr);
    window->showWidget();
    window->slotShowChatWidget(true);
    QApplication::processEvents();
    QChatWidget &chat = *window->chatPanel();

    const struct {
        const char *name;
        int bytes;
    } sizes[] = {{"16k", 16 * 1024}, {"256k", 256 * 1024}, {"1m", 1024 * 1024}};
    for (int round = 0; round < rounds; ++round) {
        for (const auto &size : sizes) {
            for (const auto &shape :
                 {std::make_pair(Shape::Paragraph, "_paragraph"), std::make_pair(Shape::Lines, "_lines"),
                  std::make_pair(Shape::Unbroken, "_unbroken")}) {
                const QByteArray prefix = QByteArray(size.name) + shape.second;
                if (!only.isEmpty() && prefix != only) {
                    continue;
                }
                const QString text = words(size.bytes, shape.first);
                QApplication::clipboard()->setText(text);
                measure((prefix + "_paste").constData(), chat, [&] { chat.input()->paste(); });
                measure((prefix + "_set").constData(), chat, [&] { chat.input()->setPlainText(text); });
            }
        }
    }
    return 0;
}
