// Every resource path in the table loads as what the table says, and every
// resource path that the program's code names is in the table; fitted pictures
// are made once and shared.
#include "ResourceImages.h"
#include "ShellTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QPixmap>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>
#include <QTranslator>
#include <QtEndian>

#include <algorithm>
#include <set>
#include <vector>

namespace {

struct Entry {
    QString path;
    QString kind;
    QString expected;
    int line = 0;
};

std::vector<Entry> readTable()
{
    std::vector<Entry> entries;
    QFile file(QStringLiteral(TAVRO_RESOURCE_TABLE));
    if (!file.open(QFile::ReadOnly | QFile::Text)) {
        ADD_FAILURE() << "cannot read " << TAVRO_RESOURCE_TABLE;
        return entries;
    }
    QTextStream in(&file);
    int line = 0;
    while (!in.atEnd()) {
        const QString text = in.readLine().trimmed();
        ++line;
        if (text.isEmpty() || text.startsWith('#')) {
            continue;
        }
        const QStringList fields = text.split(QRegularExpression("\\s+"));
        entries.push_back({fields.value(0), fields.value(1), fields.value(2), line});
    }
    return entries;
}

// The file behind a path as QFile opens it ("qrc:/x" is ":/x").
QString filePath(const QString &path)
{
    return path.startsWith("qrc:") ? path.mid(3) : path;
}

QByteArray readAll(const QString &path)
{
    QFile file(filePath(path));
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ResourceTable, EveryPathLoadsAsTheTableSays)
{
    const std::vector<Entry> entries = readTable();
    ASSERT_GT(entries.size(), 0u);
    for (const Entry &entry : entries) {
        SCOPED_TRACE(
            QString("line %1: %2 %3 %4").arg(entry.line).arg(entry.path, entry.kind, entry.expected).toStdString());
        ASSERT_TRUE(QFile::exists(filePath(entry.path)));
        if (entry.kind == "image") {
            const QPixmap pixmap(entry.path);
            ASSERT_FALSE(pixmap.isNull());
            EXPECT_EQ(QString("%1x%2").arg(pixmap.width()).arg(pixmap.height()), entry.expected);
            // Drawn pictures, not empty canvases: some pixel is not transparent.
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y) {
                for (int x = 0; x < image.width() && !drawn; ++x) {
                    drawn = qAlpha(image.pixel(x, y)) > 0;
                }
            }
            EXPECT_TRUE(drawn);
        } else if (entry.kind == "font") {
            const int id = QFontDatabase::addApplicationFont(entry.path);
            ASSERT_NE(id, -1);
            EXPECT_EQ(QFontDatabase::applicationFontFamilies(id).value(0), entry.expected);
        } else if (entry.kind == "qss") {
            const QByteArray bytes = readAll(entry.path);
            const QString text = QString::fromUtf8(bytes);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_EQ(text.toUtf8(), bytes) << "not UTF-8";
            EXPECT_TRUE(text.contains("#MessageBox"));
        } else if (entry.kind == "qm") {
            QTranslator translator;
            EXPECT_TRUE(translator.load(entry.path));
            EXPECT_FALSE(translator.isEmpty());
        } else if (entry.kind == "pcm") {
            const QByteArray bytes = readAll(entry.path);
            EXPECT_EQ(QString::number(bytes.size()), entry.expected);
            // Whole frames of 2 channels x 16 bits, about ten seconds at 44100 Hz,
            // with sound in it.
            EXPECT_EQ(bytes.size() % 4, 0);
            EXPECT_NEAR(bytes.size() / 4 / 44100.0, 10.0, 0.1);
            int loud = 0;
            for (int i = 0; i + 1 < bytes.size(); i += 2) {
                const qint16 sample = qFromLittleEndian<qint16>(bytes.constData() + i);
                loud = qMax(loud, qAbs(int(sample)));
            }
            EXPECT_GT(loud, 3000);
            EXPECT_LT(loud, 32767) << "clipped";
        } else if (entry.kind == "wav") {
            const QByteArray bytes = readAll(entry.path);
            ASSERT_GE(bytes.size(), 44);
            EXPECT_EQ(bytes.mid(0, 4), QByteArray("RIFF"));
            EXPECT_EQ(bytes.mid(8, 4), QByteArray("WAVE"));
            EXPECT_EQ(bytes.mid(12, 4), QByteArray("fmt "));
            EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 20), 1u); // PCM
            EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 24), 44100u);
            EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 34), 16u);
            const quint16 channels = qFromLittleEndian<quint16>(bytes.constData() + 22);
            const double seconds = (bytes.size() - 44) / (2.0 * channels * 44100);
            EXPECT_GT(seconds, 0.5);
            EXPECT_LT(seconds, 10.0) << "a ring tone is short; the player loops it";
        } else {
            ADD_FAILURE() << "unknown kind";
        }
    }
}

// A path that the code names but the table (and so the build) does not hold
// would show an empty icon or play nothing at run time.
TEST(ResourceTable, HoldsEveryPathThatTheCodeNames)
{
    std::set<QString> table;
    for (const Entry &entry : readTable()) {
        table.insert(entry.path);
    }
    const QRegularExpression literal(R"RE("((?:qrc)?:/?(?:icons|images|music|font|qss|i18n)/[A-Za-z0-9_.]+)")RE");
    const QRegularExpression url(R"RE(url\((:/(?:icons|images)/[A-Za-z0-9_]+)\))RE");
    const QRegularExpression form(R"RE(>((?:qrc)?:/(?:icons|images)/[A-Za-z0-9_]+)<)RE");
    QStringList names{QStringLiteral(TAVRO_SOURCE_DIR "/resources/qss/style.qss")};
    QDirIterator files(QStringLiteral(TAVRO_SOURCE_DIR "/src"), {"*.cpp", "*.h", "*.ui"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        names << files.next();
    }
    int found = 0;
    for (const QString &name : names) {
        QFile file(name);
        ASSERT_TRUE(file.open(QFile::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression *pattern : {&literal, &url, &form}) {
            auto matches = pattern->globalMatch(text);
            while (matches.hasNext()) {
                const QString path = matches.next().captured(1);
                ++found;
                EXPECT_EQ(table.count(path), 1u) << path.toStdString() << " named in " << name.toStdString();
            }
        }
    }
    EXPECT_GT(found, 0);
}

// The ring tone plays through QMediaPlayer from the resources and loops, as a
// ringing window plays it. Needs a sound server (scripts/pulse-env).
TEST(ResourceTable, RingTonePlaysAndLoops)
{
    if (qEnvironmentVariable("TAVRO_AUDIO_TESTS") != "1") {
        GTEST_SKIP() << "no sound server (TAVRO_AUDIO_TESTS is not 1)";
    }
#if defined(__SANITIZE_THREAD__)
    // Playback runs on GStreamer's pipeline threads, whose plug-ins (loaded
    // by name at run time) lock through GLib in ways the checker cannot see.
    GTEST_SKIP() << "GStreamer's pipeline threads are not instrumented for ThreadSanitizer";
#endif
    QMediaPlaylist playlist;
    playlist.addMedia(QUrl("qrc:/music/audio_wav"));
    playlist.setCurrentIndex(0);
    playlist.setPlaybackMode(QMediaPlaylist::CurrentItemInLoop);
    QMediaPlayer player;
    player.setPlaylist(&playlist);
    player.setVolume(0);
    qint64 highest = 0;
    bool looped = false;
    QObject::connect(&player, &QMediaPlayer::positionChanged, [&](qint64 position) {
        if (highest > 1500 && position < 500) {
            looped = true;
        }
        highest = qMax(highest, position);
    });
    player.play();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return looped || player.error() != QMediaPlayer::NoError; }, 30000));
    EXPECT_EQ(player.error(), QMediaPlayer::NoError) << player.errorString().toStdString();
    EXPECT_TRUE(looped) << "highest position " << highest;
    EXPECT_EQ(player.state(), QMediaPlayer::PlayingState);
    player.stop();
}

// A fitted picture keeps its shape inside the square, is scaled once and
// then shared; a missing one stays null.
TEST(ResourcePictures, FittedPicturesAreScaledOnceAndKeepTheirShape)
{
    const QPixmap full = ResourceImages::pixmap(QStringLiteral(":/icons/no_video"));
    ASSERT_FALSE(full.isNull());
    const QPixmap fitted = ResourceImages::scaled(QStringLiteral(":/icons/no_video"), 60);
    EXPECT_EQ(std::max(fitted.width(), fitted.height()), 60);
    EXPECT_NEAR(static_cast<double>(fitted.width()) / fitted.height(),
                static_cast<double>(full.width()) / full.height(), 0.05);
    EXPECT_EQ(ResourceImages::scaled(QStringLiteral(":/icons/no_video"), 60).cacheKey(), fitted.cacheKey());
    EXPECT_NE(ResourceImages::scaled(QStringLiteral(":/icons/no_video"), 90).cacheKey(), fitted.cacheKey());
    EXPECT_TRUE(ResourceImages::scaled(QStringLiteral(":/icons/not_there"), 60).isNull());
}
