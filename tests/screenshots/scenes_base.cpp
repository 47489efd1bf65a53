// Scenes of the shared pieces: the message box in its variants, every notice
// type, and a sheet of every icon and picture at its own size. GUI thread.
#include "Screenshots.h"

#include "MessageBox.h"
#include "QNoticeWidget.h"
#include "SystemTray.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

#include <algorithm>

namespace {

QWidget *showBox(MessageBox *box)
{
    box->showCenter();
    return box;
}

// Every image entry of the resource path table.
QStringList tableImages(const QString &prefix)
{
    QStringList paths;
    QFile file(QStringLiteral(TAVRO_RESOURCE_TABLE));
    if (!file.open(QFile::ReadOnly | QFile::Text)) {
        return paths;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() >= 2 && fields[1] == QLatin1String("image") && fields[0].startsWith(prefix)) {
            paths << fields[0];
        }
    }
    return paths;
}

// A sheet of pictures at their own size, each on a light and on a dark tile
// (or on the sheet's grey alone), with its name and size.
QWidget *pictureSheet(const QStringList &paths, int columns, bool bothBackgrounds)
{
    auto *sheet = new QWidget;
    sheet->setWindowTitle(QStringLiteral("resources"));
    sheet->setStyleSheet("QWidget{background:rgb(236,238,240);} QLabel{font-size:11px;color:rgb(60,60,60);}");
    auto *grid = new QGridLayout(sheet);
    grid->setSpacing(6);
    int i = 0;
    for (const QString &path : paths) {
        const QPixmap pixmap(path);
        auto *cell = new QWidget;
        auto *box = new QGridLayout(cell);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(2);
        for (int dark = 0; dark < (bothBackgrounds ? 2 : 1); ++dark) {
            auto *tile = new QLabel;
            tile->setAlignment(Qt::AlignCenter);
            tile->setFixedSize(pixmap.width() + 8, pixmap.height() + 8);
            if (bothBackgrounds) {
                tile->setStyleSheet(dark ? "background:rgb(40,42,45);" : "background:white;");
            }
            tile->setPixmap(pixmap);
            box->addWidget(tile, 0, dark);
        }
        auto *name = new QLabel(
            QString("%1 %2x%3").arg(path.mid(path.lastIndexOf('/') + 1)).arg(pixmap.width()).arg(pixmap.height()));
        box->addWidget(name, 1, 0, 1, 2);
        grid->addWidget(cell, i / columns, i % columns, Qt::AlignLeft | Qt::AlignTop);
        ++i;
    }
    sheet->adjustSize();
    sheet->move(0, 0);
    sheet->show();
    return sheet;
}

} // namespace

TAVRO_SCREENSHOT_SCENE(message_box_error)
{
    return showBox(new MessageBox(300110, true, nullptr));
}

TAVRO_SCREENSHOT_SCENE(message_box_important)
{
    auto *box = new MessageBox(100029, true, nullptr);
    box->setImportant(false);
    return showBox(box);
}

TAVRO_SCREENSHOT_SCENE(message_box_question)
{
    auto *box = new MessageBox(100003, true, nullptr);
    box->setImportant(true);
    return showBox(box);
}

TAVRO_SCREENSHOT_SCENE(message_box_long_text)
{
    auto *box = new MessageBox(0, true, nullptr);
    box->setQuestion(
        MessageBox::tr("Information") + QStringLiteral(": ") +
        QApplication::translate("QObject",
                                "This operation will kick the participant out of the room, whether to continue") +
        QStringLiteral(" ") +
        QApplication::translate("QObject",
                                "This operation will grant the host moderator permission, whether to continue"));
    return showBox(box);
}

TAVRO_SCREENSHOT_SCENE(notices_all_types)
{
    // Two columns of notices over a dark stand-in for the conference window.
    auto *backdrop = new QWidget;
    backdrop->setStyleSheet("background:rgb(30,32,34);");
    backdrop->setGeometry(100, 60, 700, 980);
    backdrop->show();
    for (int type = 0; type <= 13; ++type) {
        const QRect area(backdrop->geometry().adjusted(0, 20, type < 7 ? -340 : 0, 0));
        auto *notice = new QNoticeWidget(type % 7, type, area, nullptr);
        notice->show();
    }
    ctx.setSettleTime(std::chrono::milliseconds(200));
    return nullptr;
}

TAVRO_SCREENSHOT_SCENE(resources_icons)
{
    return pictureSheet(tableImages(":/icons/"), 8, true);
}

TAVRO_SCREENSHOT_SCENE(resources_images)
{
    QStringList small = tableImages(":/images/");
    small.erase(std::remove_if(small.begin(), small.end(), [](const QString &p) { return p.contains("_detail"); }),
                small.end());
    return pictureSheet(small, 4, true);
}

// The meeting detail cards: their shape and arrow against a grey page.
TAVRO_SCREENSHOT_SCENE(resources_cards)
{
    QStringList cards = tableImages(":/images/");
    cards.erase(std::remove_if(cards.begin(), cards.end(), [](const QString &p) { return !p.contains("_detail"); }),
                cards.end());
    return pictureSheet(cards, 4, false);
}

// The tray's context menu with its language menu open.
TAVRO_SCREENSHOT_SCENE(tray_menu)
{
    auto *tray = new SystemTray(nullptr);
    QMenu *menu = tray->contextMenu();
    menu->popup(QPoint(800, 400));
    ctx.waitUntil([menu]() { return menu->isVisible(); });
    menu->setActiveAction(tray->switchLanguageAction());
    tray->languageMenu()->popup(menu->geometry().topRight());
    return nullptr;
}
