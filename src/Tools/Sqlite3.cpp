/*
 * Keeps the program's local SQLite store: the remembered account, the recent calls and the paths
 * of downloaded pictures, behind one lazily created object. Each database operation opens the
 * named connection, runs prepared statements with bound values and closes it again before
 * returning. Account passwords go through the PasswordStore, keyed as username@server, while the
 * user table's password column is written empty. Recent calls may be queued and written later in
 * one transaction; the other recents operations write that queue first, and deleteRecents drops
 * it.
 */
#include "Sqlite3.h"

#include "CGlobalInstance.h"
#include "LogHandler.h"
#include "PasswordStore.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <mutex>

namespace {

// Qt keeps connections by name for the whole process; the constructor reuses one already
// registered under this name instead of adding a second.
const char kConnectionName[] = "tavro_connection";
const char kDatabaseUser[] = "root";
// The database password is a setting; this is its value when the settings
// file names none.
const char kDatabasePasswordKey[] = "/Database/password";
const char kDefaultDatabasePassword[] = "4hjt!KQZ";

const char kCreateUser[] = "create table user (id integer primary key autoincrement,username varchar(32),password "
                           "varchar(32),server varchar(255))";
const char kCreateRecents[] =
    "create table recents (id integer primary key autoincrement,room varchar(32),userid varchar(32),username "
    "varchar(32),duration integer,starttime varchar(32),calltype integer)";
const char kCreatePhotos[] =
    "create table photos (id integer primary key autoincrement, userid varchar(32),photo varchar(255))";

// The fast path in Instance reads this without the mutex; the mutex only serialises creation.
std::atomic<Sqlite3 *> s_instance{nullptr};
std::mutex s_instanceMutex;

// The keyring entry of a remembered account.
QString accountKey(const QString &username, const QString &server)
{
    // For example, user name a on server s gives the key a@s, so the same name on two servers gets
    // two keyring entries.
    return username + QLatin1Char('@') + server;
}

QString databasePassword()
{
    Settings settings;
    const QString password = settings.getString(QLatin1String(kDatabasePasswordKey));
    // An absent or blank setting both fall back to the default.
    return password.isEmpty() ? QString::fromLatin1(kDefaultDatabasePassword) : password;
}

// Readies `query` to store `item` as a new row of the recent calls.
void prepareRecentInsert(QSqlQuery &query, const RECENTITEM &item)
{
    query.prepare(
        QStringLiteral("insert into recents(room,userid,username,duration,starttime,calltype) values (?,?,?,?,?,?)"));
    query.addBindValue(item.room);
    query.addBindValue(item.userid);
    query.addBindValue(item.username);
    query.addBindValue(item.duration);
    // The column is varchar, so the seconds are stored as decimal text; getRecentsTable turns them
    // back with toLongLong.
    query.addBindValue(QString::number(item.starttime));
    query.addBindValue(item.calltype);
}

} // namespace

Sqlite3 *Sqlite3::Instance()
{
    // This acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished constructor.
    Sqlite3 *instance = s_instance.load(std::memory_order_acquire);
    if (instance != nullptr) {
        return instance;
    }
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    // Checked again under the lock: another thread may have created the object between the first
    // load and taking the lock.
    instance = s_instance.load(std::memory_order_relaxed);
    if (instance == nullptr) {
        instance = new Sqlite3();
        s_instance.store(instance, std::memory_order_release);
        // Each call opens and closes the connection itself; on a file that already has the table,
        // the existence check makes it a no-op.
        instance->createTable(QStringLiteral("user"), QLatin1String(kCreateUser));
        instance->createTable(QStringLiteral("recents"), QLatin1String(kCreateRecents));
        instance->createTable(QStringLiteral("photos"), QLatin1String(kCreatePhotos));
    }
    return instance;
}

Sqlite3::Sqlite3()
    : QObject(nullptr), m_connectionName(QLatin1String(kConnectionName)), m_passwords(new KeychainPasswordStore())
{
    if (QSqlDatabase::contains(m_connectionName)) {
        // The false argument fetches the registered connection without opening it; open() does
        // that per operation.
        m_db = QSqlDatabase::database(m_connectionName, false);
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_db.setDatabaseName(CGlobalInstance::getBasePath() + QStringLiteral("/user.db"));
        m_db.setUserName(QLatin1String(kDatabaseUser));
        m_db.setPassword(databasePassword());
    }
}

Sqlite3::~Sqlite3() = default;

void Sqlite3::setPasswordStore(std::unique_ptr<PasswordStore> store)
{
    m_passwords = std::move(store);
}

bool Sqlite3::open()
{
    // Permissions are set on every successful open, so a file SQLite has just created is
    // restricted to its owner from the start.
    if (m_db.open()) {
        // Contacts, recent calls and pictures: the user's alone.
        QFile::setPermissions(m_db.databaseName(), QFile::ReadOwner | QFile::WriteOwner);
        return true;
    }
    qWarning() << "Error failed to open database" << m_db.lastError().text();
    // Closing after a failed open leaves the connection in a known closed state for the next
    // attempt.
    m_db.close();
    return false;
}

void Sqlite3::close()
{
    m_db.close();
}

bool Sqlite3::createTable(const QString &table, const QString &statement)
{
    if (!open()) {
        return false;
    }
    // Each query lives in its own block so that it is destroyed before close(), leaving no active
    // statement on the closing connection.
    bool exists = false;
    {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("select count(*) from sqlite_master where type='table' and name=?"));
        query.addBindValue(table);
        if (!query.exec() || !query.next()) {
            qWarning() << "Error failed to get table" << query.lastError().text();
            close();
            return false;
        }
        // sqlite_master has one row per table name, so the count is 0 or 1.
        exists = query.value(0).toInt() != 0;
    }
    if (exists) {
        close();
        return true;
    }
    bool created;
    {
        QSqlQuery query(m_db);
        // The caller's statement runs as given; nothing checks that it creates the table named in
        // `table`.
        created = query.exec(statement);
        if (!created) {
            qWarning() << "Error failed to create table" << query.lastError().text();
        }
    }
    close();
    return created;
}

bool Sqlite3::getUserTable(QString &username, QString &password, QString &server)
{
    if (!open()) {
        return false;
    }
    bool found = false;
    QString storedName;
    QString storedServer;
    {
        QSqlQuery query(m_db);
        // Rows come in id order and the loop keeps the last, so the most recently inserted account
        // wins if more than one is stored.
        if (!query.exec(QStringLiteral("select username,password,server from user order by id"))) {
            qWarning() << "Error failed to select user" << query.lastError().text();
            close();
            return false;
        }
        while (query.next()) {
            found = true;
            storedName = query.value(0).toString();
            storedServer = query.value(2).toString();
        }
    }
    close();
    if (found) {
        QString remembered;
        // A missing store or a failed read both yield an empty password; the account outputs are
        // still filled in.
        if (!m_passwords || !m_passwords->readPassword(accountKey(storedName, storedServer), remembered)) {
            remembered.clear();
        }
        username = storedName;
        password = remembered;
        server = storedServer;
    }
    // True also when no row exists; the outputs are then left as the caller passed them.
    return true;
}

bool Sqlite3::updateUserTable(const QString &username, const QString &password, const QString &server)
{
    if (!open()) {
        return false;
    }
    // Keys of the accounts about to be replaced are gathered first so their keyring entries can be
    // removed afterwards; if this select fails the list stays empty and nothing is purged.
    QStringList previousKeys;
    {
        QSqlQuery query(m_db);
        if (query.exec(QStringLiteral("select username,server from user"))) {
            while (query.next()) {
                previousKeys << accountKey(query.value(0).toString(), query.value(1).toString());
            }
        }
    }
    bool replaced = false;
    // Delete and insert share one transaction, so either the new row replaces every old one or the
    // rollback keeps the old rows.
    if (m_db.transaction()) {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("delete from user"))) {
            qWarning() << "Error failed to update user" << query.lastError().text();
        } else {
            qDebug() << "updateUserTable==" << query.lastQuery();
            // The password column always receives the empty literal; only user name and server are
            // bound.
            query.prepare(QStringLiteral("insert into user (username,password,server) values (?,'',?)"));
            query.addBindValue(username);
            query.addBindValue(server);
            if (!query.exec()) {
                qWarning() << "Error failed to insert user" << query.lastError().text();
            } else {
                replaced = true;
            }
        }
        if (replaced) {
            // A failed commit turns the result into false, so the keyring below is left untouched.
            replaced = m_db.commit();
            if (!replaced) {
                qWarning() << "Error failed to insert user" << m_db.lastError().text();
            }
        } else {
            m_db.rollback();
        }
    } else {
        qWarning() << "Error failed to update user" << m_db.lastError().text();
    }
    close();
    // Without a store the row is still replaced and the call reports success; only the keyring
    // step is skipped.
    if (!replaced || !m_passwords) {
        return replaced;
    }

    const QString key = accountKey(username, server);
    for (const QString &previous : previousKeys) {
        // The entry of the account being stored is skipped here; the step below decides whether it
        // is kept or removed.
        if (previous != key) {
            m_passwords->deletePassword(previous);
        }
    }
    // An empty password removes any password remembered for this account rather than storing an
    // empty one.
    if (password.isEmpty()) {
        m_passwords->deletePassword(key);
    } else {
        m_passwords->writePassword(key, password);
    }
    return true;
}

bool Sqlite3::insertRecentsTable(const RECENTITEM &item)
{
    // Writing the queue first keeps queued calls ahead of this one in id order.
    writeQueuedRecents();
    if (!open()) {
        return false;
    }
    bool inserted;
    {
        QSqlQuery query(m_db);
        prepareRecentInsert(query, item);
        inserted = query.exec();
        if (!inserted) {
            qWarning() << "Error failed to insert recents" << query.lastError().text();
        } else if (const auto line = LogHandler::repeated(item.userid.toStdString(), "insertRecentsTable")) {
            qDebug() << "insertRecentsTable==" << query.lastQuery() << line;
        }
    }
    close();
    return inserted;
}

void Sqlite3::queueRecent(const RECENTITEM &item)
{
    // The flag makes the aboutToQuit connection happen once; without an application object no
    // connection is made and the flag stays false, so a later call tries again.
    if (!m_writesAtQuit && QCoreApplication::instance() != nullptr) {
        m_writesAtQuit = true;
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this]() { writeQueuedRecents(); });
    }
    m_queuedRecents.push_back(item);
    // Only the first row of a batch schedules the zero-delay write; for example three calls in one
    // turn of the event loop schedule one timer, which writes all three in one transaction.
    if (m_queuedRecents.size() == 1) {
        QTimer::singleShot(0, this, [this]() { writeQueuedRecents(); });
    }
}

bool Sqlite3::writeQueuedRecents()
{
    if (m_queuedRecents.empty()) {
        return true;
    }
    // Moving out and then clearing leaves the member definitely empty, so rows queued while this
    // batch is written start a new batch.
    const std::vector<RECENTITEM> rows = std::move(m_queuedRecents);
    m_queuedRecents.clear();
    // The rows were already taken out of the queue, so on this failure they are lost.
    if (!open()) {
        qWarning() << "Error failed to insert recents: rows not written:" << rows.size();
        return false;
    }
    // If no transaction can be started the rows are still inserted, each committing on its own.
    const bool transaction = m_db.transaction();
    {
        QSqlQuery query(m_db);
        for (const RECENTITEM &item : rows) {
            prepareRecentInsert(query, item);
            // A failing row is logged and the remaining rows are still inserted.
            if (!query.exec()) {
                qWarning() << "Error failed to insert recents" << query.lastError().text();
            } else if (const auto line = LogHandler::repeated(item.userid.toStdString(), "insertRecentsTable")) {
                qDebug() << "insertRecentsTable==" << query.lastQuery() << line;
            }
        }
    }
    // After a failed commit the batch is rolled back; the result still reports true, since it only
    // reflects whether the connection opened.
    if (transaction && !m_db.commit()) {
        qWarning() << "Error failed to insert recents" << m_db.lastError().text();
        m_db.rollback();
    }
    close();
    return true;
}

bool Sqlite3::getRecentsTable(std::vector<RECENTITEM> &items, const QString &room)
{
    writeQueuedRecents();
    // An empty room is rejected before the connection is opened.
    if (room.isEmpty()) {
        qWarning() << "Error failed to select recents: no room";
        return false;
    }
    if (!open()) {
        return false;
    }
    {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral(
            "select room,userid,username,duration,starttime,calltype from recents where room = ? order by id"));
        query.addBindValue(room);
        if (!query.exec()) {
            qWarning() << "Error failed to select recents" << query.lastError().text();
            close();
            return false;
        }
        while (query.next()) {
            RECENTITEM item;
            item.room = query.value(0).toString();
            item.userid = query.value(1).toString();
            item.username = query.value(2).toString();
            item.duration = query.value(3).toInt();
            item.starttime = query.value(4).toLongLong();
            item.calltype = query.value(5).toInt();
            // Rows are appended; whatever `items` held before is kept in front of them.
            items.push_back(item);
        }
    }
    close();
    return true;
}

bool Sqlite3::renewMissedRecent(const QString &room, const QString &userid, qint64 starttime, RECENTITEM &renewed)
{
    writeQueuedRecents();
    // Short-circuit order: the connection is opened only when both keys are non-empty, so the
    // early return never leaves it open.
    if (room.isEmpty() || userid.isEmpty() || !open()) {
        return false;
    }
    qint64 id = -1;
    RECENTITEM row;
    {
        QSqlQuery query(m_db);
        // A missed call here means a received call (calltype 0) with duration 0; userid matches
        // regardless of case, and the highest id is the latest.
        query.prepare(QStringLiteral("select id,room,userid,username,duration,starttime,calltype from recents "
                                     "where room = ? and userid = ? collate nocase and duration = 0 and calltype = 0 "
                                     "order by id desc limit 1"));
        query.addBindValue(room);
        query.addBindValue(userid);
        if (!query.exec()) {
            qWarning() << "Error failed to select recents" << query.lastError().text();
        } else if (query.next()) {
            id = query.value(0).toLongLong();
            row.room = query.value(1).toString();
            row.userid = query.value(2).toString();
            row.username = query.value(3).toString();
            row.duration = query.value(4).toInt();
            // The stored start time is not read because it is replaced by the caller's value.
            row.calltype = query.value(6).toInt();
        }
    }
    // id stays -1 both when the select failed and when no row matched.
    if (id < 0) {
        close();
        return false;
    }
    row.starttime = starttime;
    // Written again as the newest row, in one step: the list loads rows in
    // the order they were stored.
    bool done = false;
    if (m_db.transaction()) {
        QSqlQuery query(m_db);
        // Deleting and inserting gives the row a new autoincrement id above every id used so far;
        // for example with rows 3, 7 and 9, renewing 3 stores it as 10, so it loads last.
        query.prepare(QStringLiteral("delete from recents where id = ?"));
        query.addBindValue(id);
        if (query.exec()) {
            // The same query object is prepared again for the insert, with the renewed start time
            // bound.
            prepareRecentInsert(query, row);
            done = query.exec();
        }
        if (!done) {
            qWarning() << "Error failed to renew recents" << query.lastError().text();
            m_db.rollback();
        } else if (!m_db.commit()) {
            qWarning() << "Error failed to renew recents" << m_db.lastError().text();
            done = false;
        }
    } else {
        qWarning() << "Error failed to renew recents" << m_db.lastError().text();
    }
    close();
    if (done) {
        // `renewed` carries the stored fields with the new start time; it holds no row id.
        renewed = row;
    }
    return done;
}

bool Sqlite3::deleteRecents()
{
    // The queue is cleared first so that no queued row is written after the table has been
    // emptied.
    m_queuedRecents.clear();
    if (!open()) {
        return false;
    }
    bool deleted;
    {
        QSqlQuery query(m_db);
        deleted = query.exec(QStringLiteral("delete from recents"));
        if (deleted) {
            qDebug() << "deleteRecents==" << query.lastQuery();
        } else {
            qWarning() << "Error failed to delete recents" << query.lastError().text();
        }
    }
    close();
    return deleted;
}

bool Sqlite3::getPhotoByUserId(const QString &userId, QString &photoPath)
{
    if (!open()) {
        return false;
    }
    {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("select photo from photos where userid=? order by id"));
        query.addBindValue(userId);
        if (!query.exec()) {
            qWarning() << "Error failed to select photos" << query.lastError().text();
            close();
            return false;
        }
        // If several rows match, the one with the highest id wins.
        while (query.next()) {
            photoPath = query.value(0).toString();
        }
    }
    close();
    // True even when the user has no row; photoPath is then left unchanged.
    return true;
}

bool Sqlite3::updatePhotoTable(const QString &userId, const QString &photoPath)
{
    if (!open()) {
        return false;
    }
    bool stored = false;
    {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("select count(*) from photos where userid=?"));
        query.addBindValue(userId);
        if (!query.exec() || !query.next()) {
            qWarning() << "Error failed to select photos" << query.lastError().text();
            close();
            return false;
        }
        const bool exists = query.value(0).toInt() != 0;
        // finish() releases the select's result before the same query object is prepared again.
        query.finish();
        // A user with a row has it updated, so each user keeps at most one row through this path;
        // the bind order follows each statement's placeholders.
        if (exists) {
            query.prepare(QStringLiteral("update photos set photo=? where userid=?"));
            query.addBindValue(photoPath);
            query.addBindValue(userId);
        } else {
            query.prepare(QStringLiteral("insert into photos(userid,photo) values (?,?)"));
            query.addBindValue(userId);
            query.addBindValue(photoPath);
        }
        stored = query.exec();
        if (stored) {
            qDebug() << "updatePhotoTable==" << query.lastQuery();
        } else {
            qWarning() << "Error failed to insert photos" << query.lastError().text();
        }
    }
    close();
    return stored;
}
