/*
 * Reads and writes text settings in one INI file per application name under a single folder, using
 * QSettings on the file path. Section and key together form the QSettings key, and every write is
 * synced and its status checked before returning.
 */
#include "settingsstore.h"

#include "failure.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vantor {

namespace {

QString keyPath(const QString &section, const QString &key)
{
    // Section "Vantor" and key "Snapshot" give "Vantor/Snapshot", which QSettings stores as key
    // Snapshot under the [Vantor] group of the file.
    return section + QLatin1Char('/') + key;
}
} // namespace

SettingsStore::SettingsStore(QString folder) : m_folder(std::move(folder)) {}

QString SettingsStore::userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString SettingsStore::fileFor(const QString &application) const
{
    return m_folder + QLatin1Char('/') + application + QStringLiteral(".ini");
}

QString SettingsStore::GetSetting(const QString &application, const QString &section, const QString &key,
                                  const QString &defaultValue) const
{
    const QString file = fileFor(application);
    // Checking for the file first means a read never creates it.
    if (!QFileInfo::exists(file))
        return defaultValue;
    QSettings settings(file, QSettings::IniFormat);
    // A file that exists but cannot be read or parsed throws, rather than reading as defaults.
    if (settings.status() != QSettings::NoError)
        throw Failure(errors::PathFileAccessError, QStringLiteral("Path/File access error"));
    const QVariant value = settings.value(keyPath(section, key));
    return value.isValid() ? value.toString() : defaultValue;
}

void SettingsStore::SaveSetting(const QString &application, const QString &section, const QString &key,
                                const QString &value)
{
    // mkpath also succeeds when the folder already exists; it fails only when the folder cannot be
    // made.
    if (!QDir().mkpath(m_folder))
        throw Failure(errors::PathFileAccessError, QStringLiteral("Path/File access error"));
    QSettings settings(fileFor(application), QSettings::IniFormat);
    settings.setValue(keyPath(section, key), value);
    // sync writes at once, so the status checked next reports the outcome of this write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Failure(errors::PathFileAccessError, QStringLiteral("Path/File access error"));
}

} // namespace vantor
