#pragma once

// A keyring that answers, kept in memory: the entries stand in a map of the
// test's own, so that the test sees and changes what is stored.

#include "PasswordStore.h"

#include <QString>

#include <map>

class MemoryPasswordStore : public PasswordStore {
public:
    explicit MemoryPasswordStore(std::map<QString, QString> *entries) : m_entries(entries) {}
    bool readPassword(const QString &key, QString &password) override
    {
        auto it = m_entries->find(key);
        if (it == m_entries->end()) {
            return false;
        }
        password = it->second;
        return true;
    }
    bool writePassword(const QString &key, const QString &password) override
    {
        (*m_entries)[key] = password;
        return true;
    }
    bool deletePassword(const QString &key) override
    {
        m_entries->erase(key);
        return true;
    }

private:
    std::map<QString, QString> *m_entries;
};
