#pragma once

// Where the password of the remembered account is kept. The program uses the
// system keyring; when no keyring answers, nothing is remembered.
// GUI thread only: the keyring calls wait, within a time limit, in a local
// event loop that leaves user input queued.

#include <QString>

class PasswordStore {
public:
    virtual ~PasswordStore() = default;

    // True and the password when the store holds one under the key.
    virtual bool readPassword(const QString &key, QString &password) = 0;
    // True when the store now holds the password under the key.
    virtual bool writePassword(const QString &key, const QString &password) = 0;
    // True when the store holds nothing under the key afterwards.
    virtual bool deletePassword(const QString &key) = 0;
};

// The system keyring, reached through QtKeychain (never its plain-text
// fallback).
class KeychainPasswordStore : public PasswordStore {
public:
    explicit KeychainPasswordStore(int timeoutMs = 5000);

    bool readPassword(const QString &key, QString &password) override;
    bool writePassword(const QString &key, const QString &password) override;
    bool deletePassword(const QString &key) override;

private:
    int m_timeoutMs;
};
