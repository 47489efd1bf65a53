// See ResourceImages.h. GUI thread only.
#include "ResourceImages.h"

#include <QHash>

namespace ResourceImages {

QPixmap pixmap(const QString &path)
{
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

QIcon icon(const QString &path)
{
    static QHash<QString, QIcon> icons;
    const auto found = icons.constFind(path);
    if (found != icons.constEnd()) {
        return *found;
    }
    const QPixmap picture = pixmap(path);
    const QIcon made = picture.isNull() ? QIcon() : QIcon(picture);
    icons.insert(path, made);
    return made;
}

} // namespace ResourceImages
