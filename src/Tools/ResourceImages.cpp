// See ResourceImages.h. GUI thread only.
#include "ResourceImages.h"

#include <QHash>
#include <QPair>

namespace ResourceImages {

QPixmap pixmap(const QString &path)
{
    // Keyed by path; a path that failed to load is cached too, as a null pixmap, so it is not read
    // again.
    static QHash<QString, QPixmap> decoded;
    const auto found = decoded.constFind(path);
    if (found != decoded.constEnd()) {
        return *found;
    }
    QPixmap picture;
    if (!picture.load(path, "PNG")) {
        picture.load(path); // not one of the generated PNGs: let Qt find the format
    }
    decoded.insert(path, picture);
    return picture;
}

QPixmap scaled(const QString &path, int side)
{
    // One entry per path and side: asking for the same picture at two sides keeps two scaled
    // copies, both made from the one decoded pixmap.
    static QHash<QPair<QString, int>, QPixmap> fitted;
    const QPair<QString, int> key(path, side);
    const auto found = fitted.constFind(key);
    if (found != fitted.constEnd()) {
        return *found;
    }
    const QPixmap picture = pixmap(path);
    // A null picture is stored as it is, so an unreadable path stays null here on every call.
    const QPixmap made = picture.isNull() ? picture
                                          : picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    fitted.insert(key, made);
    return made;
}

QIcon icon(const QString &path)
{
    static QHash<QString, QIcon> icons;
    const auto found = icons.constFind(path);
    if (found != icons.constEnd()) {
        return *found;
    }
    const QPixmap picture = pixmap(path);
    // A failed read caches a null icon, matching the null pixmap that pixmap() caches.
    const QIcon made = picture.isNull() ? QIcon() : QIcon(picture);
    icons.insert(path, made);
    return made;
}

} // namespace ResourceImages
