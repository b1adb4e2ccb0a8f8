#pragma once

#include <QString>

namespace vantor {

// The per-user settings store: texts addressed by application, section and
// key, kept in one INI file per application name in a folder of the user's
// configuration. Every write goes to disk at once.
class SettingsStore
{
public:
    // The store in the given folder (tests pass a temporary one).
    explicit SettingsStore(QString folder);
    // The user's own store, under the XDG configuration folder.
    static QString userFolder();

    // The stored value, or the default when none is stored. Never creates one.
    QString GetSetting(const QString &application, const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // Stores the value; a store that cannot be written throws a Failure.
    void SaveSetting(const QString &application, const QString &section, const QString &key,
                     const QString &value);

    QString fileFor(const QString &application) const;

private:
    QString m_folder;
};

// The application name and section under which the program keeps its settings.
inline constexpr char SettingsApplication[] = "Quillmark";
inline constexpr char SettingsSection[] = "Vantor";

} // namespace vantor
