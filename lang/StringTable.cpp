/*
 * Builds an id-to-text map once, on first use, from every embedded *.str file under :/strings,
 * read in file-name order, and answers all lookups from it. Table() holds the map in a
 * function-local static, whose initialisation C++ runs only once even across threads, and it
 * prints any parse problems to stderr at that moment. ParseStringTable checks each line's id and
 * hands the quoted part to ParseQuoted. Because a later text for an id already known is refused,
 * the file that comes first in name order wins.
 */
#include "lang/StringTable.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <string>
#include <cstdio>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void InitStringResources()
{
    // Registers the compiled kuvstrings resource; without it :/strings holds no files.
    Q_INIT_RESOURCE(kuvstrings);
}

namespace {

constexpr UINT kMaxStringId = 0xFFFF;

struct BuiltInTable {
    QHash<UINT, QString> texts;
    QStringList problems;
};

const BuiltInTable& Table()
{
    static const BuiltInTable table = [] {
        InitStringResources();
        BuiltInTable t;
        QDir dir(QStringLiteral(":/strings"));
        const QStringList files = dir.entryList({QStringLiteral("*.str")}, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                t.problems << QStringLiteral("%1: cannot be read").arg(name);
                continue;
            }
            ParseStringTable(file.readAll(), name, t.texts, t.problems);
        }
        if (files.isEmpty())
            t.problems << QStringLiteral("no string files are embedded");
        for (const QString& p : t.problems)
            std::fprintf(stderr, "KUV: string table: %s\n", qPrintable(p));
        return t;
    }();
    return table;
}

// The text between the quotes starting at `open`, escapes resolved; false for
// a bad escape, a missing closing quote or anything but blanks after it.
bool ParseQuoted(const QString& line, qsizetype open, QString& text)
{
    text.clear();
    qsizetype i = open + 1;
    for (; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"')
            break;
        if (c != u'\\') {
            text += c;
            continue;
        }
        // \n \t \" \\ and nothing else.
        static constexpr char16_t kEscaped[] = u"nt\"\\";
        static constexpr char16_t kMeaning[] = u"\n\t\"\\";
        if (++i >= line.size())
            return false;
        // Example: after a backslash, t is found at position 1 of kEscaped and becomes
        // kMeaning[1], a tab; any other letter is not found and fails.
        const auto at = std::char_traits<char16_t>::find(kEscaped, 4, line.at(i).unicode());
        if (!at)
            return false;
        text += QChar(kMeaning[at - kEscaped]);
    }
    // The loop ran to the end of the line without meeting a closing quote.
    if (i >= line.size())
        return false;
    return line.mid(i + 1).trimmed().isEmpty();
}

}  // namespace

void ParseStringTable(const QByteArray& data, const QString& fileName, QHash<UINT, QString>& table, QStringList& problems)
{
    const QStringList lines = QString::fromUtf8(data).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        const auto bad = [&](const QString& why) { problems << QStringLiteral("%1:%2: %3").arg(fileName).arg(n + 1).arg(why); };
        qsizetype i = 0;
        // Only ASCII digits count, because isDigit alone would accept other Unicode digits.
        while (i < trimmed.size() && trimmed.at(i).isDigit() && trimmed.at(i).unicode() < 128)
            ++i;
        bool ok = false;
        const UINT id = trimmed.left(i).toUInt(&ok);
        // toUInt fails on overflow; 70000 parses, but it is above kMaxStringId, and both cases are
        // refused.
        if (i == 0 || !ok || id > kMaxStringId) {
            bad(QStringLiteral("expected a string id from 0 to 65535"));
            continue;
        }
        const qsizetype open = trimmed.indexOf(u'"', i);
        // open == i rejects a quote right after the id, as in 12"x"; anything but blanks between
        // the id and the quote is refused too.
        if (open < 0 || open == i || !trimmed.mid(i, open - i).trimmed().isEmpty()) {
            bad(QStringLiteral("expected a blank and a quoted text after the id"));
            continue;
        }
        QString text;
        if (!ParseQuoted(trimmed, open, text)) {
            bad(QStringLiteral("bad quoted text (unknown escape, missing quote or text after it)"));
            continue;
        }
        if (table.contains(id)) {
            bad(QStringLiteral("string id %1 is given twice").arg(id));
            continue;
        }
        table.insert(id, text);
    }
}

QString LoadResString(UINT id)
{
    return Table().texts.value(id);
}

bool HasResString(UINT id)
{
    return Table().texts.contains(id);
}

QList<UINT> ResStringIds()
{
    QList<UINT> ids = Table().texts.keys();
    // Hash keys come in no fixed order, so they are sorted ascending.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QStringList StringTableProblems()
{
    return Table().problems;
}
