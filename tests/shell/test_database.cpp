/*
 * Tests the database object from Sqlite3::Instance against its file in the temporary home. A
 * second connection named shell_test reads and alters the tables behind its back. SetUp hands the
 * object a MemoryPasswordStore over the fixture's own map and empties the three tables, so each
 * test starts with empty tables and an empty keyring. The cases cover the stored schema, passwords
 * kept out of the file, hostile text stored as given, the order of recent calls, queued recents
 * flushed by the event loop, and failures when a table is missing or a trigger refuses.
 */
#include "CGlobalInstance.h"
#include "MemoryPasswordStore.h"
#include "PasswordStore.h"
#include "ShellTestEnvironment.h"
#include "Sqlite3.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

namespace {

// Appended to the temporary home; the tests open this path directly and read its raw bytes.
const char kDbPath[] = "/Documents/tavro_desktop/user.db";

class DatabaseTest : public ::testing::Test {
protected:
    // The instance outlives each test, so its state in the file must be emptied here; the map is
    // cleared before the store is handed over, so no password from an earlier test can be read
    // back.
    void SetUp() override
    {
        m_db = Sqlite3::Instance();
        m_keyring.clear();
        m_db->setPasswordStore(std::make_unique<MemoryPasswordStore>(&m_keyring));
        for (const char *table : {"user", "recents", "photos"}) {
            exec(QString("delete from %1").arg(table));
        }
    }
    // Swaps the memory store out before the fixture and its m_keyring are destroyed, since that
    // store only points at the map while the Sqlite3 instance lives on.
    void TearDown() override { m_db->setPasswordStore(std::make_unique<KeychainPasswordStore>()); }

    // Runs a statement on a connection of the test's own.
    static QList<QVariantList> exec(const QString &statement)
    {
        QList<QVariantList> rows;
        {
            // The named connection never collides with the program's default one; it is added once
            // and reused later, fetched with false so it is not opened before the database name is
            // set.
            QSqlDatabase db = QSqlDatabase::contains("shell_test") ? QSqlDatabase::database("shell_test", false)
                                                                   : QSqlDatabase::addDatabase("QSQLITE", "shell_test");
            db.setDatabaseName(shelltest::homePath() + kDbPath);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
            while (query.next()) {
                QVariantList row;
                for (int i = 0; i < query.record().count(); ++i) {
                    row << query.value(i);
                }
                rows << row;
            }
            // Closing after each statement means the test's connection holds nothing open while
            // the code under test runs.
            db.close();
        }
        return rows;
    }

    // Duration 65 and call type 1 are fixed, so only room, ids, name and start time vary between
    // cases.
    static RECENTITEM item(const QString &room, const QString &userid, const QString &username, qint64 start)
    {
        RECENTITEM recent;
        recent.room = room;
        recent.userid = userid;
        recent.username = username;
        recent.duration = 65;
        recent.starttime = start;
        recent.calltype = 1;
        return recent;
    }

    Sqlite3 *m_db = nullptr;
    std::map<QString, QString> m_keyring;
};

TEST_F(DatabaseTest, TablesHaveTheirSchema)
{
    // SQLite keeps each statement as given, with its first two words in capitals.
    const auto rows = exec("select name, sql from sqlite_master where type='table' and name in "
                           "('user','recents','photos') order by name");
    // Ordered by name, rows 0, 1 and 2 are photos, recents and user.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][1].toString(), QString("CREATE TABLE photos (id integer primary key autoincrement, "
                                             "userid varchar(32),photo varchar(255))"));
    EXPECT_EQ(rows[1][1].toString(),
              QString("CREATE TABLE recents (id integer primary key autoincrement,room varchar(32),"
                      "userid varchar(32),username varchar(32),duration integer,starttime varchar(32),"
                      "calltype integer)"));
    EXPECT_EQ(rows[2][1].toString(), QString("CREATE TABLE user (id integer primary key autoincrement,"
                                             "username varchar(32),password varchar(32),server varchar(255))"));

    // A table that exists is found and not created again; a new one is made once.
    EXPECT_TRUE(m_db->createTable("user", "create table user (x integer)"));
    EXPECT_TRUE(m_db->createTable("extra", "create table extra (x integer)"));
    // Bad SQL still succeeds here because extra now exists and the statement is never run; broken
    // does not exist, so its statement runs, fails and leaves no table behind.
    EXPECT_TRUE(m_db->createTable("extra", "this is not sql"));
    EXPECT_FALSE(m_db->createTable("broken", "this is not sql"));
    EXPECT_EQ(exec("select count(*) from sqlite_master where name='broken'")[0][0].toInt(), 0);
    exec("drop table extra");
}

TEST_F(DatabaseTest, RememberedAccountKeepsThePasswordOutOfTheDatabase)
{
    // With no row stored, the read still reports success and leaves all three outputs untouched,
    // which the placeholder values show.
    QString user = "keep", password = "keep", server = "keep";
    EXPECT_TRUE(m_db->getUserTable(user, password, server));
    EXPECT_EQ(user, QString("keep"));
    EXPECT_EQ(password, QString("keep"));
    EXPECT_EQ(server, QString("keep"));

    // The second update replaces the first, leaving one row; its quotes, semicolon and comment
    // marks check that values are stored as given rather than read as SQL.
    EXPECT_TRUE(m_db->updateUserTable("first", "Secret-One", "https://a.example"));
    EXPECT_TRUE(m_db->updateUserTable("O'Brien", "pa'ss\"word;--", "https://tavro.example"));
    const auto rows = exec("select username, password, server from user");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QString("O'Brien"));
    EXPECT_EQ(rows[0][1].toString(), QString());
    EXPECT_EQ(rows[0][2].toString(), QString("https://tavro.example"));

    // The keyring holds the current account only.
    EXPECT_EQ(m_keyring.size(), 1u);
    EXPECT_TRUE(m_db->getUserTable(user, password, server));
    EXPECT_EQ(user, QString("O'Brien"));
    EXPECT_EQ(password, QString("pa'ss\"word;--"));
    EXPECT_EQ(server, QString("https://tavro.example"));

    // Reading the raw file also covers text a select cannot show, such as leftovers of the
    // replaced first row.
    QFile file(shelltest::homePath() + kDbPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("Secret-One"));
    EXPECT_FALSE(bytes.contains("pa'ss"));
}

TEST_F(DatabaseTest, WithoutKeyringThePasswordIsNotRemembered)
{
    // The test frame has no session bus, so the system keyring cannot answer.
    m_db->setPasswordStore(std::make_unique<KeychainPasswordStore>(2000));
    EXPECT_TRUE(m_db->updateUserTable("alice", "secret", "https://tavro.example"));
    QString user, password = "stale", server;
    EXPECT_TRUE(m_db->getUserTable(user, password, server));
    EXPECT_EQ(user, QString("alice"));
    EXPECT_EQ(password, QString());
    EXPECT_EQ(server, QString("https://tavro.example"));
}

TEST_F(DatabaseTest, RecentsRoundTripTextsAsGiven)
{
    const QString hostile = "'); drop table recents;--";
    // Above the signed 32-bit range, so the start time must survive as a 64-bit value.
    const qint64 after2038 = 4102444800LL; // 2100-01-01
    EXPECT_TRUE(m_db->insertRecentsTable(item("01234567", "u1", "O'Brien", 1700000000)));
    EXPECT_TRUE(m_db->insertRecentsTable(item("01234567", hostile, hostile, after2038)));
    EXPECT_TRUE(m_db->insertRecentsTable(item("1234567", "u3", QString::fromUtf8("张三"), 1700000100)));

    std::vector<RECENTITEM> rows;
    EXPECT_TRUE(m_db->getRecentsTable(rows, "01234567"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].room, QString("01234567"));
    EXPECT_EQ(rows[0].userid, QString("u1"));
    EXPECT_EQ(rows[0].username, QString("O'Brien"));
    EXPECT_EQ(rows[0].duration, 65);
    EXPECT_EQ(rows[0].starttime, 1700000000);
    EXPECT_EQ(rows[0].calltype, 1);
    EXPECT_EQ(rows[1].userid, hostile);
    EXPECT_EQ(rows[1].username, hostile);
    EXPECT_EQ(rows[1].starttime, after2038);

    // Rows are appended, and a room differs from the same digits without the leading zero.
    EXPECT_TRUE(m_db->getRecentsTable(rows, "1234567"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].username, QString::fromUtf8("张三"));

    // A room text cannot widen the query.
    rows.clear();
    EXPECT_TRUE(m_db->getRecentsTable(rows, "1 or 1=1"));
    EXPECT_TRUE(rows.empty());
    // An empty room is refused with false and adds nothing to rows.
    EXPECT_FALSE(m_db->getRecentsTable(rows, ""));
    EXPECT_TRUE(rows.empty());
}

TEST_F(DatabaseTest, RecentsComeBackInTheOrderStored)
{
    // Later rows with an earlier start time still come back in the order
    // stored, even when an index would hand them out by start time.
    exec("create index recents_by_start on recents(room, starttime)");
    // Start times 2000 down to 1996 fall as user ids u0 to u4 rise, so insert order and start-time
    // order are exact opposites.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(m_db->insertRecentsTable(item("42", QString("u%1").arg(i), "n", 2000 - i)));
    }
    std::vector<RECENTITEM> rows;
    EXPECT_TRUE(m_db->getRecentsTable(rows, "42"));
    ASSERT_EQ(rows.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].userid, QString("u%1").arg(i));
    }
    exec("drop index recents_by_start");
}

// Calls that end in one turn of the event loop are written together once it
// is done; whatever reads or changes the recent calls first sees them, in the
// order they came, and a clear drops them too.
TEST_F(DatabaseTest, QueuedRecentsAreWrittenOnceTheTurnIsDoneAndSeenByEveryOperation)
{
    // Queued items stay in memory until the event loop turns: the count is 0 right after, and
    // processEvents writes all three in arrival order.
    for (int i = 0; i < 3; ++i) {
        m_db->queueRecent(item("42", QString("q%1").arg(i), "n", 100 + i));
    }
    EXPECT_EQ(exec("select count(*) from recents")[0][0].toInt(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(exec("select userid from recents order by id"),
              (QList<QVariantList>{{QString("q0")}, {QString("q1")}, {QString("q2")}}));

    RECENTITEM renewed;
    const struct {
        const char *name;
        std::function<void()> operation;
        QList<QVariantList> stored; // user ids in the stored order
    } cases[] = {
        {"a list of the room",
         [&] {
             std::vector<RECENTITEM> rows;
             EXPECT_TRUE(m_db->getRecentsTable(rows, "42"));
             EXPECT_EQ(rows.size(), 2u);
         },
         {{QString("a")}, {QString("b")}}},
        {"a row written at once",
         [&] { EXPECT_TRUE(m_db->insertRecentsTable(item("42", "now", "n", 1))); },
         {{QString("a")}, {QString("b")}, {QString("now")}}},
        {"a missed call renewed (the rows were answered)",
         [&] { EXPECT_FALSE(m_db->renewMissedRecent("42", "b", 500, renewed)); },
         {{QString("a")}, {QString("b")}}},
        {"a clear", [&] { EXPECT_TRUE(m_db->deleteRecents()); }, {}},
    };
    // Each case starts from an empty table with a and b queued; the operation must flush or drop
    // them first, and the extra processEvents proves the queue was emptied rather than written
    // again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from recents");
        m_db->queueRecent(item("42", "a", "n", 103));
        m_db->queueRecent(item("42", "b", "n", 104));
        c.operation();
        EXPECT_EQ(exec("select userid from recents order by id"), c.stored);
        QCoreApplication::processEvents(); // nothing is written twice
        EXPECT_EQ(exec("select userid from recents order by id"), c.stored);
    }
}

TEST_F(DatabaseTest, DeleteRecentsLeavesTheOtherTables)
{
    EXPECT_TRUE(m_db->updateUserTable("alice", "pw", "srv"));
    EXPECT_TRUE(m_db->updatePhotoTable("alice", "/tmp/a.png"));
    EXPECT_TRUE(m_db->insertRecentsTable(item("1", "bob", "Bob", 1)));
    EXPECT_TRUE(m_db->deleteRecents());
    EXPECT_EQ(exec("select count(*) from recents")[0][0].toInt(), 0);
    EXPECT_EQ(exec("select count(*) from user")[0][0].toInt(), 1);
    EXPECT_EQ(exec("select count(*) from photos")[0][0].toInt(), 1);
}

TEST_F(DatabaseTest, PhotoUpsertKeepsOneRowPerUser)
{
    // No photo stored: the call still succeeds and path keeps its value.
    QString path = "unchanged";
    EXPECT_TRUE(m_db->getPhotoByUserId("O'Brien", path));
    EXPECT_EQ(path, QString("unchanged"));

    EXPECT_TRUE(m_db->updatePhotoTable("O'Brien", "/photos/o'brien1.png"));
    EXPECT_TRUE(m_db->updatePhotoTable("O'Brien", "/photos/o'brien2.png"));
    EXPECT_TRUE(m_db->updatePhotoTable("'); drop table photos;--", "/photos/x.png"));
    // O''Brien is SQL's doubled quote for O'Brien; the second update replaced that user's row,
    // leaving one row for it and two in all.
    EXPECT_EQ(exec("select count(*) from photos where userid='O''Brien'")[0][0].toInt(), 1);
    EXPECT_EQ(exec("select count(*) from photos")[0][0].toInt(), 2);

    EXPECT_TRUE(m_db->getPhotoByUserId("O'Brien", path));
    EXPECT_EQ(path, QString("/photos/o'brien2.png"));
    EXPECT_TRUE(m_db->getPhotoByUserId("'); drop table photos;--", path));
    EXPECT_EQ(path, QString("/photos/x.png"));
}

TEST_F(DatabaseTest, FailuresAreReported)
{
    // Without its table every operation on it reports failure.
    exec("alter table recents rename to recents_away");
    exec("alter table photos rename to photos_away");
    std::vector<RECENTITEM> rows;
    EXPECT_FALSE(m_db->insertRecentsTable(item("1", "bob", "Bob", 1)));
    EXPECT_FALSE(m_db->getRecentsTable(rows, "1"));
    EXPECT_FALSE(m_db->deleteRecents());
    EXPECT_FALSE(m_db->updatePhotoTable("bob", "/p.png"));
    QString path;
    EXPECT_FALSE(m_db->getPhotoByUserId("bob", path));
    exec("alter table recents_away rename to recents");
    exec("alter table photos_away rename to photos");

    // A failed insert keeps the remembered account.
    EXPECT_TRUE(m_db->updateUserTable("alice", "pw", "srv"));
    // The trigger aborts every insert into user, so the update for bob fails; reading back still
    // gives alice with her password, showing the old account and its keyring entry survive the
    // failed insert.
    exec("create trigger refuse before insert on user begin select raise(abort, 'refused'); end");
    EXPECT_FALSE(m_db->updateUserTable("bob", "pw2", "srv"));
    exec("drop trigger refuse");
    QString user, password, server;
    EXPECT_TRUE(m_db->getUserTable(user, password, server));
    EXPECT_EQ(user, QString("alice"));
    EXPECT_EQ(password, QString("pw"));
}

} // namespace
