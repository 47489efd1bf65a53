#pragma once

// Stateless helpers shared by the windows: the style sheet, Base64 text, the
// quarter-hour start times, generated meeting numbers and grey pictures.
// Called on the GUI thread.

#include <QImage>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

class CommonHelper {
public:
    CommonHelper() = delete;

    // Makes the file's UTF-8 text the application's style sheet; a file that
    // cannot be opened leaves the style sheet as it is.
    static void setStyle(const QString &path);

    // Standard Base64 (RFC 4648, "=" padding) of the text's local 8-bit bytes.
    static QString toBase64(const QString &text);

    // Start times "hh:mm" in steps of 15 minutes: today, the quarters after
    // the one that holds hour:minute up to 23:45; otherwise the whole day.
    static QStringList getTimeList(int hour, int minute, bool today);

    // An 8-digit decimal number (10000000 to 99999998) from the system's
    // random source; used for generated meeting and moderator passwords.
    static QString getRandomNumber();

    // An 8-bit indexed grey copy of the picture (colour i is grey i); a null
    // image when the picture cannot be loaded.
    static QImage toGrayImage(const QString &path);

    // Update check (CommonHelperUpdate.cpp).
    // Fetches the update manifest "/download/rv/ver.json" from the update
    // server (setting "/Update/server", HTTPS only, verified) within 5 s and
    // fills the outputs of the keys it holds; true when the answer was JSON.
    static bool getUpdateInfo(QString &version, QString &fileName, QString &downPath, QString &md5);
    // The update server's address, without a trailing slash.
    static QString updateServer();
    // TLS 1.2 or later, peer and host name verified against the system CAs
    // and those of TAVRO_CA_FILE.
    static QSslConfiguration verifiedTls();
};
