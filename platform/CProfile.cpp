/*
 * Reads and writes the per-user INI settings through one QSettings object kept for the life of the
 * profile, with each value addressed as "section/key". Reads go straight to QSettings. Every write
 * or removal goes through Write or WriteRecentFiles and then Commit: these refuse to act when the
 * settings could not be read at construction, and otherwise sync to disk at once and report the
 * resulting status. The recent-file list is held as numbered keys in one section; RecentFiles
 * reads it with gaps closed, and AddRecentFile and RemoveRecentFile rewrite the whole list.
 */
#include "platform/CProfile.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString kRecentSection = QStringLiteral("Recent File List");

QString Path(const QString& section, const QString& key)
{
    // QSettings treats '/' as a group separator, so the key is stored under the group named by
    // section in the INI file.
    return section + '/' + key;
}

QString RecentKey(int index)
{
    // The list index is 0-based but the stored keys are 1-based: index 0 is "File1" and index 3 is
    // "File4".
    return QStringLiteral("File%1").arg(index + 1);
}
}  // namespace

// m_readable is taken once, right after m_settings is built; this relies on m_settings being
// declared before m_readable. A status error at this point blocks every later write, so a damaged
// file is left as it is.
CProfile::CProfile()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VELQUOR"), QStringLiteral("ZELMO"))
    , m_readable(m_settings.status() == QSettings::NoError)
{
}

QString CProfile::FileName() const
{
    return m_settings.fileName();
}

bool CProfile::CheckProfile(QString* error) const
{
    const QString path = FileName();
    const QFileInfo info(path);
    // A broken symlink does not pass here even though exists() is false for it; it goes on to fail
    // as "not a regular file".
    if (!info.exists() && !info.isSymLink())
        return true;

    QString reason;
    QFile file(path);
    // The checks run from most basic to most specific, and the first that applies gives the
    // reason. The open attempt tests readability directly, and the file is closed when it goes out
    // of scope.
    if (!info.isFile())
        reason = QStringLiteral("it is not a regular file");
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    else if (m_settings.status() == QSettings::AccessError)
        reason = QStringLiteral("access denied");
    else if (m_settings.status() == QSettings::FormatError)
        reason = QStringLiteral("the file is malformed");
    if (reason.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("Cannot read the profile %1: %2").arg(path, reason);
    return false;
}

int CProfile::GetProfileInt(const QString& section, const QString& key, int defaultValue) const
{
    const QVariant value = m_settings.value(Path(section, key));
    bool ok = false;
    // A missing key yields an invalid QVariant whose conversion fails, so it reads as the default.
    // A stored "12" reads as 12, and "abc" reads as the default.
    const int number = value.toInt(&ok);
    return ok ? number : defaultValue;
}

QString CProfile::GetProfileString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QVariant value = m_settings.value(Path(section, key));
    // Only an absent key gives the default; a key that exists with an empty value returns empty.
    return value.isValid() ? value.toString() : defaultValue;
}

bool CProfile::GetProfileBinary(const QString& section, const QString& key, QByteArray* data) const
{
    const QVariant value = m_settings.value(Path(section, key));
    if (!value.isValid())
        return false;
    if (data)
        *data = value.toByteArray();
    return true;
}

bool CProfile::WriteProfileInt(const QString& section, const QString& key, int value)
{
    return Write(section, key, value);
}

bool CProfile::WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    return Write(section, key, value);
}

bool CProfile::WriteProfileBinary(const QString& section, const QString& key, const QByteArray& data)
{
    return Write(section, key, data);
}

bool CProfile::HasProfileValue(const QString& section, const QString& key) const
{
    return m_settings.contains(Path(section, key));
}

bool CProfile::RemoveProfileValue(const QString& section, const QString& key)
{
    if (!m_readable)
        return false;
    m_settings.remove(Path(section, key));
    return Commit();
}

bool CProfile::Write(const QString& section, const QString& key, const QVariant& value)
{
    if (!m_readable)
        return false;
    m_settings.setValue(Path(section, key), value);
    return Commit();
}

bool CProfile::Commit()
{
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

QStringList CProfile::RecentFiles() const
{
    QStringList files;
    for (int i = 0; i < kRecentFileCount; ++i) {
        const QString path = GetProfileString(kRecentSection, RecentKey(i));
        // Missing or empty slots are skipped: if only File1 and File3 are set, the list has two
        // entries, and the File3 path is at index 1.
        if (!path.isEmpty())
            files << path;
    }
    return files;
}

bool CProfile::AddRecentFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Example: [a,b,c,d] plus c gives [c,a,b,d]. [a,b,c,d] plus e gives [e,a,b,c,d], and only the
    // first four are written, so d drops off.
    QStringList files = RecentFiles();
    files.removeAll(path);
    files.prepend(path);
    return WriteRecentFiles(files);
}

bool CProfile::RemoveRecentFile(int index)
{
    QStringList files = RecentFiles();
    // The index counts in the compacted list that RecentFiles returns, not in the stored key
    // numbers.
    if (index < 0 || index >= files.size())
        return false;
    files.removeAt(index);
    return WriteRecentFiles(files);
}

bool CProfile::WriteRecentFiles(const QStringList& files)
{
    if (!m_readable)
        return false;
    // Slots past the end of the list are removed, so a shorter list leaves no stale keys behind.
    for (int i = 0; i < kRecentFileCount; ++i) {
        if (i < files.size())
            m_settings.setValue(Path(kRecentSection, RecentKey(i)), files[i]);
        else
            m_settings.remove(Path(kRecentSection, RecentKey(i)));
    }
    return Commit();
}
