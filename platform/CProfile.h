// The per-user profile: sections and keys of the program's settings in an INI
// file (organisation "VELQUOR", application "ZELMO"), plus the list of the
// four most recently used files.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

class CProfile {
public:
    static constexpr int kRecentFileCount = 4;

    CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // Path of the INI file (it need not exist yet).
    QString FileName() const;

    // A missing profile is normal (first start) and passes. A profile that
    // exists but cannot be read or is malformed fails with a message fit for
    // the operator in *error.
    bool CheckProfile(QString* error) const;

    // A value stored as text that is not a number reads as the default.
    int GetProfileInt(const QString& section, const QString& key, int defaultValue) const;
    QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    // False (and *data untouched) when the value does not exist.
    bool GetProfileBinary(const QString& section, const QString& key, QByteArray* data) const;

    // Written through to the file at once. False when the file cannot be
    // written, or when it could not be read: a damaged profile is never
    // overwritten.
    bool WriteProfileInt(const QString& section, const QString& key, int value);
    bool WriteProfileString(const QString& section, const QString& key, const QString& value);
    bool WriteProfileBinary(const QString& section, const QString& key, const QByteArray& data);
    // Whether the value exists at all (it may be empty).
    bool HasProfileValue(const QString& section, const QString& key) const;
    // Removes the value; true also when there was none. False as for a write.
    bool RemoveProfileValue(const QString& section, const QString& key);

    // Recent-file list, most recent first, at most kRecentFileCount entries.
    QStringList RecentFiles() const;
    // Puts the path at the front; an entry already in the list moves there.
    bool AddRecentFile(const QString& path);
    // Removes the entry at index (0 = most recent); the ones behind move up.
    bool RemoveRecentFile(int index);

private:
    bool Write(const QString& section, const QString& key, const QVariant& value);
    bool WriteRecentFiles(const QStringList& files);
    bool Commit();

    mutable QSettings m_settings;
    bool m_readable;
};
