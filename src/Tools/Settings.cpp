/*
 * Wraps one QSettings on the program's INI file, opened in the constructor and deleted in the
 * destructor, so every read and write in between goes through that single object.
 */
#include "Settings.h"

#include "CGlobalInstance.h"

#include <QSettings>

Settings::Settings(QObject *parent)
    : QObject(parent), m_settings(new QSettings(CGlobalInstance::getIniPath(), QSettings::IniFormat))
{
}

Settings::~Settings()
{
    delete m_settings;
}

int Settings::getInt(const QString &key)
{
    return m_settings->value(key, -1).toInt();
}

QString Settings::getString(const QString &key)
{
    return m_settings->value(key).toString().trimmed();
}

void Settings::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void Settings::remove(const QString &key)
{
    m_settings->remove(key);
}
