/*
 * Runs the update dialog. The constructor chooses between an "already latest" page and an offer
 * page, and reduces the manifest's file name to a path inside the update folder. onUpgrade starts
 * the installer, reuses an existing file whose MD5 matches, or begins the HTTPS download. Data
 * streams into m_file through onReadyRead; replyFinished writes the rest and checks the digest to
 * reach the install or failed state, while onReplyError closes the dialog and shows a message box.
 * m_downloaded makes the same button download first and install on the next click, and closing a
 * start-up dialog emits sigCancel once.
 */
#include "TavroUpdate.h"

#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "MessageBox.h"
#include "ui_TavroUpdate.h"
#include "ResourceImages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QUrl>

namespace {

// One stall limit is shared by every dialog; setStallLimit changes it for requests made
// afterwards.
int s_stallLimitMs = 30000;

} // namespace

TavroUpdate::TavroUpdate(QString currentVersion, QString latestVersion, QString fileName, QString downPath, QString md5,
                         bool startup, QWidget *parent)
    : QWidget(parent), ui(new Ui::TavroUpdate), m_currentVersion(std::move(currentVersion)),
      m_latestVersion(std::move(latestVersion)), m_fileName(std::move(fileName)), m_downPath(std::move(downPath)),
      m_md5(std::move(md5)), m_startup(startup)
{
    ui->setupUi(this);
    // The title bar keeps its close button only.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~Qt::WindowMinMaxButtonsHint);
    setWindowIcon(ResourceImages::icon(QStringLiteral(":/images/logo")));
    setWindowTitle(tr("Update"));
    // Only the start-up dialog blocks the rest of the application.
    if (m_startup) {
        setWindowModality(Qt::ApplicationModal);
    }
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);

    // Plain text, so version strings from the manifest are never read as markup.
    for (QLabel *label : {ui->lblCurVersion, ui->lblCurVersion_2, ui->lblLatest}) {
        label->setTextFormat(Qt::PlainText);
    }
    ui->lblCurVersion->setText(m_currentVersion);
    ui->lblCurVersion_2->setText(m_currentVersion);
    ui->progressBar->setValue(0);
    ui->progressBar->hide();

    const QString folder = CGlobalInstance::getBasePath() + QStringLiteral("/update/");
    // mkpath also succeeds when the folder already exists; a folder that cannot be made shows up
    // later as a file that cannot be opened for writing.
    QDir().mkpath(folder);
    // An empty result leaves m_filePath empty, and onUpgrade then shows a failed download.
    // Example: "../x/setup.exe" becomes "setup.exe".
    const QString name = checkedFileName(m_fileName);
    if (!name.isEmpty()) {
        m_filePath = folder + name;
    } else if (!m_fileName.isEmpty()) {
        qDebug() << "update file name refused:" << m_fileName;
    }

    // An empty latest version is treated the same as being up to date.
    if (m_currentVersion == m_latestVersion || m_latestVersion.isEmpty()) {
        setFixedHeight(200);
        ui->stackedWidget->setCurrentWidget(ui->curPage);
    } else {
        setFixedSize(380, 230);
        ui->stackedWidget->setCurrentWidget(ui->updatePage);
        ui->lblLatest->setText(m_latestVersion);
    }

    connect(ui->btnUpgrade, &QPushButton::clicked, this, &TavroUpdate::onUpgrade);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TavroUpdate::close);
    connect(ui->btnUpdateOK, &QPushButton::clicked, this, &TavroUpdate::close);
}

void TavroUpdate::showCheckFailed()
{
    ui->stackedWidget->setCurrentWidget(ui->curPage);
    ui->lblNew->setText(tr("Could not reach the update server, please try again later"));
    ui->lblNew->setWordWrap(true);
}

TavroUpdate::~TavroUpdate()
{
    if (m_reply != nullptr) {
        // An abandoned download ends quietly.
        disconnect(m_reply, nullptr, this, nullptr);
        // Both the reply and the manager are disconnected before abort(). Otherwise abort's
        // errorOccurred and finished signals would reach this dialog while it is being destroyed.
        disconnect(m_manager, nullptr, this, nullptr);
        m_reply->abort();
    }
    delete ui;
}

QString TavroUpdate::filePath() const
{
    return m_filePath;
}

void TavroUpdate::setStallLimit(int milliseconds)
{
    s_stallLimitMs = milliseconds;
}

QString TavroUpdate::checkedFileName(const QString &name)
{
    QString base = name;
    // The cut is made at whichever separator, '/' or '\\', comes last; when neither is present
    // (-1) the whole name is kept. Example: "a\\b/c.exe" gives "c.exe", and "dir/" gives "", which
    // is refused.
    const int cut = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) {
        base = base.mid(cut + 1);
    }
    // A name containing a NUL character is refused as well as names with nothing usable left.
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..") || base.contains(QChar(0))) {
        return QString();
    }
    return base;
}

QString TavroUpdate::fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "file open error.";
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The file is read in 4 KiB pieces rather than whole. An empty piece ends the loop, and the
    // digest covers what was read up to that point.
    while (!file.atEnd()) {
        const QByteArray piece = file.read(4096);
        if (piece.isEmpty()) {
            break;
        }
        hash.addData(piece);
    }
    // toHex yields lower-case digits, so the comparison with the manifest's MD5 is case-sensitive.
    return QString::fromLatin1(hash.result().toHex());
}

void TavroUpdate::closeEvent(QCloseEvent *event)
{
    // m_cancelSent keeps a second close from emitting sigCancel again.
    if (m_startup && !m_cancelSent) {
        m_cancelSent = true;
        emit sigCancel();
    }
    event->accept();
}

bool TavroUpdate::existingFileMatches()
{
    if (m_filePath.isEmpty() || !QFile::exists(m_filePath)) {
        return false;
    }
    // An empty manifest digest never counts as a match.
    if (!m_md5.isEmpty() && fileDigest(m_filePath) == m_md5) {
        qDebug() << "file exists";
        return true;
    }
    // A file that does not match, or cannot be checked because the manifest has no digest, is
    // deleted so the download writes it anew.
    QFile::remove(m_filePath);
    return false;
}

void TavroUpdate::showReady()
{
    // 1 means the next Upgrade click installs instead of downloading again.
    m_downloaded = 1;
    ui->lblTextPromt->setText(tr("Download completed!"));
    ui->progressBar->hide();
    ui->btnUpgrade->setText(tr("Install"));
    ui->btnUpgrade->show();
    ui->btnCancel->show();
}

void TavroUpdate::showFailed()
{
    m_downloaded = 0;
    ui->lblTextPromt->setText(tr("Download failed!Please try again"));
    ui->progressBar->hide();
    ui->btnUpgrade->show();
    ui->btnCancel->show();
}

void TavroUpdate::onUpgrade()
{
    if (m_downloaded == 1) {
        startInstaller();
        return;
    }
    if (m_filePath.isEmpty()) {
        qDebug() << "update refused: no usable file name in the manifest";
        showFailed();
        return;
    }
    if (existingFileMatches()) {
        showReady();
        return;
    }
    // The buttons stay hidden during the download so a second one cannot start; showReady and
    // showFailed bring them back.
    ui->lblTextPromt->setText(tr("Download..."));
    ui->progressBar->show();
    ui->btnUpgrade->hide();
    ui->btnCancel->hide();
    slotHttpDownload();
}

void TavroUpdate::startInstaller()
{
    // The file may have changed since it was checked: check it again, and
    // make it runnable only now.
    if (fileDigest(m_filePath) != m_md5 || m_md5.isEmpty()) {
        // An empty manifest digest fails here too, because the digest of an unreadable file is
        // also empty and would otherwise compare equal.
        qDebug() << "installer digest no longer matches:" << m_filePath;
        QFile::remove(m_filePath);
        showFailed();
        return;
    }
    // These owner-only permissions replace any the file had before.
    QFile::setPermissions(m_filePath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QProcess::startDetached(m_filePath, QStringList())) {
        qDebug() << "installer could not be started:" << m_filePath;
        showFailed();
        return;
    }
    // The program exits only after the installer was started detached.
    QCoreApplication::exit(0);
}

void TavroUpdate::slotHttpDownload()
{
    // The address is parsed tolerantly, but only https with a non-empty host goes on.
    const QUrl url(m_downPath, QUrl::TolerantMode);
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qDebug() << "update download refused, not an HTTPS address:" << m_downPath;
        showFailed();
        return;
    }
    // Any earlier attempt's file object is dropped, and the same path is reopened with Truncate,
    // discarding partial data.
    delete m_file;
    m_file = new QFile(m_filePath, this);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "update file cannot be written:" << m_filePath;
        showFailed();
        return;
    }

    // One manager serves every retry; finished is connected only once so replyFinished does not
    // run twice for one reply.
    if (m_manager == nullptr) {
        m_manager = new QNetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::finished, this, &TavroUpdate::replyFinished);
    }
    m_request = QNetworkRequest(url);
    m_request.setSslConfiguration(CommonHelper::verifiedTls());
    // When no bytes move for this long, Qt aborts the transfer, which arrives as a network error
    // in onReplyError.
    m_request.setTransferTimeout(s_stallLimitMs);
    m_reply = m_manager->get(m_request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &TavroUpdate::onDownloadProcess);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &TavroUpdate::onReplyError);
    connect(m_reply, &QNetworkReply::readyRead, this, &TavroUpdate::onReadyRead);
}

void TavroUpdate::onReadyRead()
{
    if (m_reply != nullptr && m_file != nullptr) {
        // Each chunk is written as it arrives; replyFinished writes whatever is left.
        m_file->write(m_reply->readAll());
    }
}

void TavroUpdate::onDownloadProcess(qlonglong bytesSent, qlonglong bytesTotal)
{
    ui->progressBar->setMaximum(static_cast<int>(bytesTotal));
    ui->progressBar->setValue(static_cast<int>(bytesSent));
}

void TavroUpdate::replyFinished(QNetworkReply *reply)
{
    // Clearing m_reply tells the destructor that no download is running any more.
    if (reply == m_reply) {
        m_reply = nullptr;
    }
    // Failed replies were already handled by onReplyError, which closed the dialog; here they are
    // only released.
    if (reply->error() == QNetworkReply::NoError) {
        if (m_file != nullptr) {
            m_file->write(reply->readAll());
            m_file->flush();
            m_file->close();
        }
        if (!m_md5.isEmpty() && fileDigest(m_filePath) == m_md5) {
            showReady();
        } else {
            showFailed();
        }
    }
    // deleteLater is used because the reply is still inside the manager's finished emission.
    reply->deleteLater();
}

void TavroUpdate::onReplyError(QNetworkReply::NetworkError code)
{
    qDebug() << "update download error:" << code;
    if (m_reply != nullptr) {
        // Later signals of this reply are cut off, but finished still reaches replyFinished
        // through the manager.
        disconnect(m_reply, nullptr, this, nullptr);
    }
    if (m_file != nullptr) {
        m_file->close();
    }
    // With WA_DeleteOnClose the dialog is deleted later; the message box has no parent, so it
    // stays open after the dialog is gone.
    close();
    auto *box = new MessageBox(100027, true, nullptr);
    box->setImportant(false);
    box->showCenter();
}
