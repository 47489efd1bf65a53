#pragma once

// The update dialog: offers the version that the update manifest names,
// downloads its installer into "<data folder>/update/", checks the
// installer's MD5 against the manifest and starts it, ending the program.
// Made twice by the main window: at start-up (startup true: application-
// modal, sigCancel when it closes) and from the Update menu. Deletes itself
// when it closes. GUI thread only.
//
// Safety: the installer address must be HTTPS, verified like every TLS
// connection of the program; the manifest's file name is reduced to a base
// name that stays inside the update folder (a name with nothing left is
// refused); the installer runs only when its digest matches at that moment,
// and only then gets its run bit. A download that moves no byte for 30 s ends
// as a network error; one larger than the size limit ends as a failed download
// and its part is deleted.

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QWidget>

class QFile;
class QNetworkAccessManager;

namespace Ui {
class TavroUpdate;
}

class TavroUpdate : public QWidget {
    Q_OBJECT

public:
    // The check itself failed (no answer from the update server): the page
    // of the current version says so instead of calling it the latest.
    void showCheckFailed();

    TavroUpdate(QString currentVersion, QString latestVersion, QString fileName, QString downPath, QString md5,
                bool startup, QWidget *parent = nullptr);
    ~TavroUpdate() override;

    // Where the installer goes; empty when the manifest's file name was refused.
    QString filePath() const;

    // The manifest's file name reduced to a base name; empty when nothing
    // usable is left ("", ".", "..", a name ending in a separator).
    static QString checkedFileName(const QString &name);
    // MD5 of the file as 32 lower-case hexadecimal digits; empty when the
    // file cannot be read.
    static QString fileDigest(const QString &path);
    // The limit for a download that moves no byte (30 s); tests shorten it.
    static void setStallLimit(int milliseconds);
    // The largest installer taken (1 GiB); a larger one fails the download.
    // Tests lower it.
    static void setSizeLimit(qint64 bytes);

signals:
    void sigCancel();

public slots:
    void slotHttpDownload();
    void replyFinished(QNetworkReply *reply);
    void onDownloadProcess(qlonglong bytesSent, qlonglong bytesTotal);
    void onReadyRead();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void onUpgrade();
    void onReplyError(QNetworkReply::NetworkError code);

private:
    bool existingFileMatches();
    void showReady();
    void showFailed();
    // Ends the running download that grew past the size limit.
    void refuseTooLarge();
    void startInstaller();

    Ui::TavroUpdate *ui; // owned
    QString m_filePath;
    QString m_currentVersion;
    QString m_latestVersion;
    QString m_fileName;
    QString m_downPath;
    QString m_md5;
    int m_downloaded = 0;
    bool m_startup = false;
    QNetworkAccessManager *m_manager = nullptr; // child of the dialog
    QNetworkRequest m_request;
    QNetworkReply *m_reply = nullptr; // owned by m_manager
    QFile *m_file = nullptr;          // child of the dialog
    qint64 m_received = 0;            // bytes of this download written so far
    bool m_cancelSent = false;        // sigCancel goes out once
};
