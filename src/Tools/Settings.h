#pragma once

// Reads and writes single keys of the settings file. Made as a local object
// around a few reads or writes; its changes reach the file when it is
// destroyed. GUI thread only.

#include <QObject>
#include <QString>
#include <QVariant>

class QSettings;

class Settings : public QObject {
    Q_OBJECT

public:
    explicit Settings(QObject *parent = nullptr);
    ~Settings() override;

    // The key's value as an integer: -1 when absent, 0 when not a number.
    int getInt(const QString &key);
    // The key's value as text without surrounding white space; empty when absent.
    QString getString(const QString &key);
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

private:
    QSettings *m_settings;
};
