#pragma once

// The local database user.db in the data folder: the last account that
// signed in, the recent calls and the paths of downloaded pictures.
// One object per process (Instance); every operation opens the connection,
// runs its statements with bound values and closes it again. GUI thread
// only; only the creation of the object is guarded.

#include <QMetaType>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <vector>

class PasswordStore;

// One row of the recent-calls list.
struct RECENTITEM {
    QString room;
    QString userid;
    QString username;
    int duration = 0;     // seconds
    qint64 starttime = 0; // seconds since 1970-01-01 UTC
    int calltype = 0;     // 1 a call the user made, 0 a call the user received
};
Q_DECLARE_METATYPE(RECENTITEM)

class Sqlite3 : public QObject {
    Q_OBJECT

public:
    static Sqlite3 *Instance();
    ~Sqlite3() override;

    // True when the table exists afterwards.
    bool createTable(const QString &table, const QString &statement);

    // The remembered account. The outputs are left unchanged when no account
    // is stored; the password is the one the keyring holds for the account,
    // empty when it holds none.
    bool getUserTable(QString &username, QString &password, QString &server);
    // Replaces the remembered account. The password goes to the keyring,
    // never into the database.
    bool updateUserTable(const QString &username, const QString &password, const QString &server);

    bool insertRecentsTable(const RECENTITEM &item);
    // A recent call to store with the others that end in the same turn of
    // the event loop: once the turn is done they are written together, in
    // one transaction, so that a burst of ended calls costs one write to
    // disk and not one each. Every other operation on the recent calls
    // writes what is queued first, so it sees those rows; so does the end
    // of the event loop.
    void queueRecent(const RECENTITEM &item);
    // Writes the queued rows now, in the order they came. False when the
    // connection did not open (the rows are dropped, with a log line).
    bool writeQueuedRecents();
    // Appends the rows of the room in the order they were stored.
    bool getRecentsTable(std::vector<RECENTITEM> &items, const QString &room);
    // Every stored row goes, and so does every queued one.
    bool deleteRecents();
    // The caller's latest missed call of the room (received, never
    // connected) stands for one more call at `starttime`: the row takes that
    // time and goes to the end of the stored order, as a new row would.
    // `renewed` receives the row as stored. False when the caller has no
    // such row or it could not be changed (nothing changed then).
    bool renewMissedRecent(const QString &room, const QString &userid, qint64 starttime, RECENTITEM &renewed);

    // photoPath is left unchanged when the user has no stored picture.
    bool getPhotoByUserId(const QString &userId, QString &photoPath);
    bool updatePhotoTable(const QString &userId, const QString &photoPath);

    // Replaces the keyring (tests use a store of their own).
    void setPasswordStore(std::unique_ptr<PasswordStore> store);

private:
    Sqlite3();
    bool open();
    void close();

    QSqlDatabase m_db;
    QString m_connectionName;
    std::unique_ptr<PasswordStore> m_passwords;
    std::vector<RECENTITEM> m_queuedRecents;
    bool m_writesAtQuit = false; // the end of the event loop writes the queued rows
};
