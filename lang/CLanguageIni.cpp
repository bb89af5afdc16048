/*
 * Turns a language file's bytes into sections of key/value pairs and answers lookups on them. Load
 * checks the file on disk and reads it within the size limit, then hands the bytes to LoadData.
 * LoadData picks the encoding: UTF-16 by byte-order mark, UTF-8 with or without a mark, otherwise
 * the code page. Parse then splits the text into lines. Both loaders clear the old entries first,
 * so a failed load leaves the object empty and not loaded. Quote stripping and the length cap
 * happen in Value on each read, not at parse time.
 */
#include "lang/CLanguageIni.h"

#include "platform/CodePage.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

QString DecodeUtf16(const QByteArray& bytes, QStringDecoder::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    // The two bytes of the byte-order mark are dropped before decoding.
    return decoder.decode(bytes.mid(2));
}

// The text of a language file's bytes; null when it is binary.
QString DecodeLanguageText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const QString text =
            DecodeUtf16(bytes, bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        // UTF-16 text has zero bytes in every ASCII character, so binary is judged by a NUL in the
        // decoded text, not by raw bytes.
        return text.contains(QChar(u'\0')) ? QString() : text;
    }
    // For the 8-bit encodings below, any raw NUL byte marks the file as binary.
    if (bytes.contains('\0'))
        return QString();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 fall back to the system code page.
    if (!utf8.hasError())
        return text;
    return FromCodePage(bytes);
}

}  // namespace

bool CLanguageIni::Load(const QString& path)
{
    m_loaded = false;
    m_sections.clear();
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // The size is checked before opening, so an oversized file is refused without reading it.
    if (!info.isFile() || info.size() <= 0 || info.size() > kMaxFileBytes)
        return false;
    QFile file;
    if (!OpenRegularFile(file, path))
        return false;
    // Read at most one byte past the limit: a file that grew meanwhile is still refused.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return false;
    return LoadData(bytes);
}

bool CLanguageIni::LoadData(const QByteArray& bytes)
{
    m_loaded = false;
    m_sections.clear();
    if (bytes.isEmpty() || bytes.size() > kMaxFileBytes)
        return false;
    const QString text = DecodeLanguageText(bytes);
    if (text.isNull())
        return false;
    Parse(text);
    m_loaded = true;
    return true;
}

void CLanguageIni::Parse(const QString& text)
{
    Section* current = nullptr;
    qsizetype start = 0;
    // The <= keeps the text after the last line feed. Example: "a\n" yields "a", then an empty
    // line that is skipped.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        // trimmed() also drops a carriage return, so CRLF files parse like LF files.
        const QString line = text.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            // A header without a closing bracket names its section with the rest of the line:
            // "[Menu" gives "Menu".
            qsizetype close = line.indexOf(u']');
            if (close < 0)
                close = line.size();
            // Repeated section names stay separate sections, and Value searches them in file
            // order.
            m_sections.push_back({line.mid(1, close - 1).trimmed(), {}});
            current = &m_sections.back();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Entries before the first header and lines without '=' are dropped. Only the first '='
        // splits, so a value may contain '='.
        if (current == nullptr || equals < 0)
            continue;
        current->entries.emplace_back(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
}

std::optional<QString> CLanguageIni::Value(const QString& section, const QString& key) const
{
    if (!m_loaded)
        return std::nullopt;
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    for (const Section& s : m_sections) {
        if (s.name.compare(wantedSection, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& [k, v] : s.entries) {
            if (k.compare(wantedKey, Qt::CaseInsensitive) != 0)
                continue;
            QString value = v;
            // Strips at most one matching pair, and only from a value of two or more characters:
            // 'x' gives x, but a lone " stays.
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            // Keeps 449 characters, leaving room for the terminator. If the 449th is a high
            // surrogate, it goes too, leaving 448.
            qsizetype keep = kValueBufferChars - 1;
            if (value.size() > keep) {
                // Never end inside a surrogate pair.
                if (value.at(keep - 1).isHighSurrogate())
                    --keep;
                value.truncate(keep);
            }
            return value;
        }
    }
    return std::nullopt;
}

QString CLanguageIni::GetString(const QString& section, const QString& key, const QString& defaultText) const
{
    return Value(section, key).value_or(defaultText);
}
