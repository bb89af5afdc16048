// One language file, read once: its INI sections and keys, looked up the way
// the program's language files have always been read (section and key names
// without regard to case, values trimmed of blanks and of one pair of
// enclosing quotes, at most 449 characters).
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class CLanguageIni {
public:
    // A larger file is not a language file.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    // Values are read into a buffer of this many characters, terminator included.
    static constexpr int kValueBufferChars = 450;

    // Reads the file. False, and no entries, when it is missing, not a
    // regular file, empty, larger than kMaxFileBytes or binary (holds a NUL).
    bool Load(const QString& path);
    // The same for the file's bytes: UTF-8 or UTF-16 with a byte-order mark,
    // else UTF-8 when the bytes are valid UTF-8, else the system code page.
    bool LoadData(const QByteArray& bytes);

    bool IsLoaded() const { return m_loaded; }

    // The value of the key in the first section of that name holding it, or
    // nothing when there is no such entry. A present entry may be empty.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    // The value, or defaultText when there is no entry.
    QString GetString(const QString& section, const QString& key, const QString& defaultText) const;

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;  // key, value as written (trimmed)
    };

    void Parse(const QString& text);

    bool m_loaded = false;
    std::vector<Section> m_sections;
};
