#pragma once

// The program's own pictures (the icons and images in its resources), each decoded
// once and then shared by every widget that shows it. The resources carry no
// file suffix, so loading them by name would make Qt sniff every file through
// the MIME database and decode it again for each icon; they are PNG files made
// at build time, so they are read as PNG. The set is small and fixed, so
// nothing is ever evicted. GUI thread only.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ResourceImages {

// The picture at `path`; a null pixmap when it cannot be read.
QPixmap pixmap(const QString &path);

// The picture at `path` fitted into `side` x `side` pixels, keeping its aspect
// ratio, smoothly scaled; scaled once per picture and side (the program asks
// for a few fixed sides).
QPixmap scaled(const QString &path, int side);

// The picture at `path` as an icon (null when it cannot be read). Copies share
// one decoded picture.
QIcon icon(const QString &path);

} // namespace ResourceImages
