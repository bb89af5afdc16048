/*
 * Translates statements written in the program's Jet form into SQLite text. Each statement is
 * first split into tokens (blanks, words, numbers, string and date literals, quoted names,
 * markers, punctuation) and then rebuilt token by token, so literals and quoted names pass through
 * unchanged. ALTER TABLE and CREATE TABLE are parsed by their own helpers, which turn Jet type
 * names into column definitions or report a column change that needs a table rebuild.
 * CountStatement and DeleteStatement rewrite a select at the token level and feed the result back
 * through Translate. Failures come back as a Result whose hr is DB_E_ERRORSINCOMMAND.
 */
#include "db/CJetSql.h"

#include "platform/COleDateTime.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace {

// One piece of statement text. text is the exact source slice, so joining all tokens reproduces
// the input character for character.
struct Token {
    enum Type { Space, Word, Number, String, Name, Date, Param, Punct };
    Type type;
    QString text;

    // Matches Word tokens only, so a quoted "ORDER" never counts as the keyword.
    bool IsWord(const char* upper) const { return type == Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0; }
    // Matches single-character punctuation only; a two-character token such as "<>" never matches.
    bool IsPunct(char c) const { return type == Punct && text.size() == 1 && text[0] == QLatin1Char(c); }
};
using Tokens = std::vector<Token>;

bool IsWordStart(QChar c) { return c.isLetter() || c == u'_'; }
// A $ may appear inside a word but cannot start one.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Splits a statement into tokens; false when a literal or quoted name is not closed.
bool Tokenize(const QString& s, Tokens* out)
{
    out->clear();
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        // j marks the end of the token. Anything not matched below is one character of
        // punctuation.
        int j = i + 1;
        Token::Type type = Token::Punct;
        if (c.isSpace()) {
            while (j < n && s[j].isSpace())
                ++j;
            type = Token::Space;
        } else if (IsWordStart(c)) {
            while (j < n && IsWordChar(s[j]))
                ++j;
            type = Token::Word;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'.'))
                ++j;
            type = Token::Number;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[' || c == u'#') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            for (;;) {
                // Reaching the end without the closing character fails the whole split.
                if (j >= n)
                    return false;
                if (s[j] == close) {
                    // A doubled quote inside a literal or quoted name stands for itself.
                    if (c != u'[' && c != u'#' && j + 1 < n && s[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            type = c == u'\'' ? Token::String : c == u'#' ? Token::Date : Token::Name;
        } else if (c == u'?') {
            type = Token::Param;
        } else if ((c == u'<' || c == u'>' || c == u'!' || c == u'=' || c == u'|') && j < n && (s[j] == u'=' || s[j] == u'>' || s[j] == u'|')) {
            ++j;
        }
        out->push_back({type, s.mid(i, j - i)});
        i = j;
    }
    return true;
}

// Half-open token range [from, to), with to clamped to the list size.
QString Join(const Tokens& tokens, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    QString s;
    for (std::size_t i = from; i < tokens.size() && i < to; ++i)
        s += tokens[i].text;
    return s;
}

// Tokens without the blanks, with their position in the full list.
std::vector<std::size_t> Significant(const Tokens& tokens)
{
    std::vector<std::size_t> idx;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].type != Token::Space)
            idx.push_back(i);
    }
    return idx;
}

// The name a word or quoted name token stands for.
QString NameOf(const Token& t)
{
    if (t.type == Token::Word)
        return t.text;
    if (t.type == Token::Name) {
        // Strips the outer delimiters and undoes doubled quotes: "a""b" gives a"b. Bracketed names
        // are taken as they are.
        QString inner = t.text.mid(1, t.text.size() - 2);
        if (t.text[0] != u'[')
            inner.replace(QString(2, t.text[0]), QString(1, t.text[0]));
        return inner;
    }
    // Tokens that are not names give an empty string.
    return QString();
}

bool IsNameToken(const Token& t) { return t.type == Token::Word || t.type == Token::Name; }

// Words SQLite reserves that the program's tables use as column names.
bool IsReservedColumnName(const QString& word)
{
    // INDEX is the only such word here.
    static const QStringList names = {QStringLiteral("INDEX")};
    return names.contains(word, Qt::CaseInsensitive);
}

// Index of the first top-level (outside parentheses) token at or after
// `from` that satisfies pred, or tokens.size().
template <class Pred>
std::size_t FindTopLevel(const Tokens& tokens, std::size_t from, Pred pred)
{
    // depth counts parentheses. pred is tried only at depth 0, and parentheses themselves are
    // never passed to it, so a FROM inside a subquery is skipped.
    int depth = 0;
    for (std::size_t i = from; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.IsPunct('('))
            ++depth;
        else if (t.IsPunct(')'))
            --depth;
        else if (depth == 0 && pred(tokens, i))
            return i;
    }
    return tokens.size();
}

std::size_t NextSignificant(const Tokens& tokens, std::size_t i)
{
    // Returns tokens.size() when only blanks follow.
    ++i;
    while (i < tokens.size() && tokens[i].type == Token::Space)
        ++i;
    return i;
}

bool IsOrderBy(const Tokens& tokens, std::size_t i)
{
    if (!tokens[i].IsWord("ORDER"))
        return false;
    const std::size_t next = NextSignificant(tokens, i);
    // ORDER must be followed by BY, with any blanks between them.
    return next < tokens.size() && tokens[next].IsWord("BY");
}

// Cuts the top-level ORDER BY clause and the blanks before it.
void CutOrderBy(Tokens* tokens)
{
    std::size_t at = FindTopLevel(*tokens, 0, IsOrderBy);
    if (at == tokens->size())
        return;
    // Steps back over blanks so the remaining text does not end in whitespace.
    while (at > 0 && (*tokens)[at - 1].type == Token::Space)
        --at;
    // Everything from ORDER BY to the end is dropped.
    tokens->resize(at);
}

CJetSql::Result Failed()
{
    CJetSql::Result r;
    // All other fields keep their defaults, so kind stays Statement and sql stays empty.
    r.hr = DB_E_ERRORSINCOMMAND;
    return r;
}

// Parses "<type word>[(<n>)]" starting at significant position p; on success
// *next is the significant position after it.
bool ParseTypeAt(const Tokens& tokens, const std::vector<std::size_t>& sig, std::size_t p, DBTYPE* type, int* size, std::size_t* next)
{
    if (p >= sig.size() || tokens[sig[p]].type != Token::Word)
        return false;
    QString text = tokens[sig[p]].text;
    ++p;
    // An optional size needs exactly '(' , a Number and ')' as the next three significant tokens.
    // The text is rebuilt, for example as "Text(32)", and handed to ParseTypeName.
    if (p + 2 < sig.size() && tokens[sig[p]].IsPunct('(') && tokens[sig[p + 1]].type == Token::Number && tokens[sig[p + 2]].IsPunct(')')) {
        text += QLatin1Char('(') + tokens[sig[p + 1]].text + QLatin1Char(')');
        p += 3;
    }
    if (!CJetSql::ParseTypeName(text, type, size))
        return false;
    *next = p;
    return true;
}

// ALTER TABLE t ALTER [COLUMN] c type | DROP [COLUMN] c | ADD [COLUMN] c type
CJetSql::Result TranslateAlter(const Tokens& tokens)
{
    const std::vector<std::size_t> sig = Significant(tokens);
    auto tok = [&](std::size_t p) -> const Token& { return tokens[sig[p]]; };
    // Expects tok(1) TABLE, tok(2) the table name and tok(3) the action, with tok(0) already
    // checked as ALTER. The shortest form, "ALTER TABLE t DROP c", has exactly five tokens.
    if (sig.size() < 5 || !tok(1).IsWord("TABLE") || !IsNameToken(tok(2)))
        return Failed();
    CJetSql::Result r;
    r.table = NameOf(tok(2));
    std::size_t p = 4;
    if (p < sig.size() && tok(p).IsWord("COLUMN"))
        ++p;
    if (p >= sig.size() || !IsNameToken(tok(p)))
        return Failed();
    r.column = NameOf(tok(p));
    ++p;
    // The action is read after the column, because all three forms share the same positions up to
    // the column name.
    const Token& action = tok(3);
    if (action.IsWord("DROP")) {
        // DROP must end right after the column name.
        if (p != sig.size())
            return Failed();
        r.kind = CJetSql::Kind::DropColumn;
        return r;
    }
    if (!action.IsWord("ALTER") && !action.IsWord("ADD"))
        return Failed();
    std::size_t next = 0;
    // The type must be the last thing, so "ALTER TABLE t ADD c LONG NOT NULL" fails.
    if (!ParseTypeAt(tokens, sig, p, &r.type, &r.size, &next) || next != sig.size())
        return Failed();
    // No SQL is produced here: the caller applies type and size to table.column itself.
    if (action.IsWord("ALTER")) {
        r.kind = CJetSql::Kind::AlterColumn;
        return r;
    }
    // ADD is the only ALTER form turned into SQL. Every type ParseTypeName accepts has a positive
    // size, so the definition is never empty.
    r.sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(CJetSql::QuoteName(r.table), CJetSql::ColumnDefinition(r.column, r.type, r.size));
    return r;
}

// CREATE TABLE t (c type, ...)
CJetSql::Result TranslateCreateTable(const Tokens& tokens)
{
    const std::vector<std::size_t> sig = Significant(tokens);
    auto tok = [&](std::size_t p) -> const Token& { return tokens[sig[p]]; };
    // The column list runs from the '(' at position 3 to a final ')'. Nothing may follow the
    // closing parenthesis.
    if (sig.size() < 4 || !IsNameToken(tok(2)) || !tok(3).IsPunct('(') || !tok(sig.size() - 1).IsPunct(')'))
        return Failed();
    QStringList columns;
    std::size_t p = 4;
    const std::size_t end = sig.size() - 1;
    // Each entry is a name and a type, followed by a comma unless the list ends there. Any column
    // constraint, such as PRIMARY KEY, fails.
    while (p < end) {
        if (!IsNameToken(tok(p)))
            return Failed();
        const QString column = NameOf(tok(p));
        DBTYPE type = 0;
        int size = 0;
        std::size_t next = 0;
        if (!ParseTypeAt(tokens, sig, p + 1, &type, &size, &next))
            return Failed();
        columns << CJetSql::ColumnDefinition(column, type, size);
        p = next;
        if (p < end) {
            if (!tok(p).IsPunct(','))
                return Failed();
            ++p;
        }
    }
    // "()" names no columns and fails.
    if (columns.isEmpty())
        return Failed();
    CJetSql::Result r;
    // The table name is re-quoted, so a [bracketed] name comes out double-quoted.
    r.sql = QStringLiteral("CREATE TABLE %1 (%2)").arg(CJetSql::QuoteName(NameOf(tok(2))), columns.join(QStringLiteral(", ")));
    return r;
}

}  // namespace

CJetSql::Result CJetSql::Translate(const QString& statement)
{
    Tokens tokens;
    // An unclosed literal or quoted name fails the translation.
    if (!Tokenize(statement, &tokens))
        return Failed();
    const std::vector<std::size_t> sig = Significant(tokens);
    // Blank text fails.
    if (sig.empty())
        return Failed();
    // Every ALTER goes to TranslateAlter; forms it does not know, such as RENAME, fail there.
    if (tokens[sig[0]].IsWord("ALTER"))
        return TranslateAlter(tokens);
    if (sig.size() > 1 && tokens[sig[0]].IsWord("CREATE") && tokens[sig[1]].IsWord("TABLE"))
        return TranslateCreateTable(tokens);

    Result r;
    QString previousWord;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        switch (t.type) {
        case Token::Word:
            // INDEX is quoted as a column name except right after CREATE, UNIQUE or DROP, where it
            // is the keyword. previousWord skips blanks and punctuation, so "SELECT INDEX FROM t"
            // becomes SELECT "INDEX" FROM t, while "CREATE UNIQUE INDEX" is left unchanged.
            if (IsReservedColumnName(t.text) && previousWord.compare(QLatin1String("CREATE"), Qt::CaseInsensitive) != 0
                && previousWord.compare(QLatin1String("UNIQUE"), Qt::CaseInsensitive) != 0
                && previousWord.compare(QLatin1String("DROP"), Qt::CaseInsensitive) != 0)
                r.sql += QuoteName(t.text);
            else
                r.sql += t.text;
            if (t.IsWord("DELETE")) {
                // "Delete * From": the star goes.
                const std::size_t next = NextSignificant(tokens, i);
                // i jumps to the star, so the blanks before it are dropped too: "Delete * From t"
                // becomes "Delete From t".
                if (next < tokens.size() && tokens[next].IsPunct('*'))
                    i = next;
            }
            // Set after the check, so the word itself is not counted as its own predecessor.
            previousWord = t.text;
            break;
        case Token::Date: {
            double value = 0;
            // The text inside the #s must parse, or the whole statement fails.
            if (!ParseDateLiteral(t.text.mid(1, t.text.size() - 2), &value))
                return Failed();
            // Seventeen significant digits give the exact double back; #2000-01-01# becomes 36526.
            r.sql += QString::number(value, 'g', 17);
            break;
        }
        default:
            // Strings, quoted names, numbers, markers and punctuation are copied as they are.
            r.sql += t.text;
            break;
        }
    }
    return r;
}

CJetSql::Result CJetSql::CountStatement(const QString& select)
{
    Tokens tokens;
    if (!Tokenize(select, &tokens))
        return Failed();
    // FROM is searched only after the first top-level SELECT, and also at top level, so a subquery
    // in the select list does not end the list early.
    const std::size_t sel = FindTopLevel(tokens, 0, [](const Tokens& t, std::size_t i) { return t[i].IsWord("SELECT"); });
    if (sel == tokens.size())
        return Failed();
    const std::size_t from = FindTopLevel(tokens, sel + 1, [](const Tokens& t, std::size_t i) { return t[i].IsWord("FROM"); });
    if (from == tokens.size())
        return Failed();
    // The tail keeps FROM and everything after it. ORDER BY is cut because it does not change a
    // count.
    Tokens tail(tokens.begin() + static_cast<std::ptrdiff_t>(from), tokens.end());
    CutOrderBy(&tail);
    const QString list = Join(tokens, sel + 1, from).trimmed();
    // "SELECT * FROM t ORDER BY a" becomes "SELECT COUNT ( * ) FROM t" before translation. Any
    // text before SELECT is kept.
    return Translate(Join(tokens, 0, sel + 1) + QStringLiteral(" COUNT ( ") + list + QStringLiteral(" ) ") + Join(tail));
}

CJetSql::Result CJetSql::DeleteStatement(const QString& statement, bool* run)
{
    *run = false;
    Tokens tokens;
    if (!Tokenize(statement, &tokens))
        return Failed();
    const std::size_t sel = FindTopLevel(tokens, 0, [](const Tokens& t, std::size_t i) { return t[i].IsWord("SELECT"); });
    if (sel < tokens.size()) {
        // rest starts just after the SELECT keyword. "SELECT * FROM t WHERE x = ?" becomes "DELETE
        // * FROM t WHERE x = ?", and Translate then drops the star.
        Tokens rest(tokens.begin() + static_cast<std::ptrdiff_t>(sel + 1), tokens.end());
        CutOrderBy(&rest);
        *run = true;
        return Translate(QStringLiteral("DELETE") + Join(rest));
    }
    const std::size_t del = FindTopLevel(tokens, 0, [](const Tokens& t, std::size_t i) { return t[i].IsWord("DELETE"); });
    if (del < tokens.size()) {
        *run = true;
        // A delete is still translated, so its star and date literals are handled too.
        return Translate(statement);
    }
    // Any other statement gives a success Result with empty sql.
    return Result();
}

bool CJetSql::SplitSelectAll(const QString& sql, QString* table, QString* fromClause)
{
    Tokens tokens;
    if (!Tokenize(sql, &tokens))
        return false;
    const std::vector<std::size_t> sig = Significant(tokens);
    // The first four significant tokens must be exactly SELECT, *, FROM and a table name.
    if (sig.size() < 4 || !tokens[sig[0]].IsWord("SELECT") || !tokens[sig[1]].IsPunct('*') || !tokens[sig[2]].IsWord("FROM")
        || !IsNameToken(tokens[sig[3]]))
        return false;
    // A single table only: a join or a second table would make rowid ambiguous.
    const std::size_t next = sig.size() > 4 ? sig[4] : tokens.size();
    // The token after the table name decides: a comma or a join word rejects the statement.
    if (next < tokens.size() && (tokens[next].IsPunct(',') || tokens[next].IsWord("JOIN") || tokens[next].IsWord("INNER")
                                 || tokens[next].IsWord("LEFT") || tokens[next].IsWord("CROSS") || tokens[next].IsWord("NATURAL")))
        return false;
    *table = NameOf(tokens[sig[3]]);
    *fromClause = Join(tokens, sig[2]);
    // fromClause starts at the FROM token itself, so it can be appended to a new select list.
    return true;
}

QString CJetSql::QuoteName(const QString& name)
{
    QString inner = name;
    // a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString CJetSql::ColumnDefinition(const QString& name, DBTYPE type, int size)
{
    const QString q = QuoteName(name);
    switch (type) {
    case DBTYPE_I4:
        return q + QStringLiteral(" LONG");
    case DBTYPE_I2:
        return q + QStringLiteral(" SHORT");
    case DBTYPE_UI1:
        return q + QStringLiteral(" BYTE");
    case DBTYPE_DATE:
        return q + QStringLiteral(" DATETIME");
    case DBTYPE_WSTR:
        // A zero or negative width gives an empty definition.
        if (size <= 0)
            return QString();
        // %1 and %2 each fill both of their places: column Name with width 32 gives "Name"
        // TEXT(32) COLLATE NOCASE CHECK (length("Name") <= 32).
        return QStringLiteral("%1 TEXT(%2) COLLATE NOCASE CHECK (length(%1) <= %2)").arg(q).arg(size);
    case DBTYPE_BYTES:
        if (size <= 0)
            return QString();
        // Same form as text, without case folding; length() of a blob counts bytes.
        return QStringLiteral("%1 BINARY(%2) CHECK (length(%1) <= %2)").arg(q).arg(size);
    default:
        return QString();
    }
}

bool CJetSql::ParseTypeName(const QString& typeText, DBTYPE* type, int* size)
{
    // One word and an optional parenthesized number, with blanks allowed around both, so "Text (
    // 32 )" matches while "DOUBLE PRECISION" does not.
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9]*)\\s*(?:\\(\\s*(\\d+)\\s*\\))?\\s*$"));
    const QRegularExpressionMatch m = re.match(typeText);
    if (!m.hasMatch())
        return false;
    // Upper-cased for an exact match against the words in the table below.
    const QString word = m.captured(1).toUpper();
    const bool hasSize = m.capturedLength(2) > 0;
    const int given = hasSize ? m.captured(2).toInt() : 0;
    struct Name {
        const char* word;
        DBTYPE type;
        int fixedSize;  // 0: the size comes from the text
        // Used when the text gives no size.
        int defaultSize;
    };
    static const Name names[] = {
        {"LONG", DBTYPE_I4, 4, 0},          {"INTEGER", DBTYPE_I4, 4, 0},      {"INT", DBTYPE_I4, 4, 0},
        {"INTEGER4", DBTYPE_I4, 4, 0},      {"COUNTER", DBTYPE_I4, 4, 0},      {"AUTOINCREMENT", DBTYPE_I4, 4, 0},
        {"SHORT", DBTYPE_I2, 2, 0},         {"SMALLINT", DBTYPE_I2, 2, 0},     {"INTEGER2", DBTYPE_I2, 2, 0},
        {"BYTE", DBTYPE_UI1, 1, 0},         {"TINYINT", DBTYPE_UI1, 1, 0},     {"INTEGER1", DBTYPE_UI1, 1, 0},
        {"DATETIME", DBTYPE_DATE, 8, 0},    {"DATE", DBTYPE_DATE, 8, 0},       {"TIME", DBTYPE_DATE, 8, 0},
        {"TIMESTAMP", DBTYPE_DATE, 8, 0},   {"TEXT", DBTYPE_WSTR, 0, 255},     {"VARCHAR", DBTYPE_WSTR, 0, 255},
        {"CHAR", DBTYPE_WSTR, 0, 255},      {"CHARACTER", DBTYPE_WSTR, 0, 255}, {"NVARCHAR", DBTYPE_WSTR, 0, 255},
        {"NCHAR", DBTYPE_WSTR, 0, 255},     {"STRING", DBTYPE_WSTR, 0, 255},   {"ALPHANUMERIC", DBTYPE_WSTR, 0, 255},
        {"BINARY", DBTYPE_BYTES, 0, 510},   {"VARBINARY", DBTYPE_BYTES, 0, 510},
    };
    for (const Name& n : names) {
        if (word != QLatin1String(n.word))
            continue;
        if (n.fixedSize != 0) {
            // Fixed-size types reject an explicit size, so "Long(4)" fails.
            if (hasSize)
                return false;
            *type = n.type;
            *size = n.fixedSize;
            return true;
        }
        // An explicit size must be 1 to 1020. "Text" alone gives 255, "Binary" gives 510 and
        // "Text(0)" fails.
        if (hasSize && (given < 1 || given > 255 * 4))
            return false;
        *type = n.type;
        *size = hasSize ? given : n.defaultSize;
        return true;
    }
    // An unknown word fails and leaves *type and *size untouched.
    return false;
}

bool CJetSql::ParseDateLiteral(const QString& text, double* oleDate)
{
    static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    static const QRegularExpression us(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([AaPp][Mm]))?)?\\s*$"));
    static const QRegularExpression timeOnly(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([AaPp][Mm]))?\\s*$"));
    // The defaults are OLE day zero at midnight, so a time-only literal gives just the day
    // fraction: "06:00" gives 0.25.
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    QString ampm;
    QRegularExpressionMatch m;
    // The forms are tried in order. Missing optional groups give 0 through toInt.
    if ((m = iso.match(text)).hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
        hour = m.captured(4).toInt();
        minute = m.captured(5).toInt();
        second = m.captured(6).toInt();
    } else if ((m = us.match(text)).hasMatch()) {
        // Month comes first, so "1/2/2000" is January 2.
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = m.captured(3).toInt();
        hour = m.captured(4).toInt();
        minute = m.captured(5).toInt();
        second = m.captured(6).toInt();
        ampm = m.captured(7).toUpper();
    } else if ((m = timeOnly.match(text)).hasMatch()) {
        hour = m.captured(1).toInt();
        minute = m.captured(2).toInt();
        second = m.captured(3).toInt();
        ampm = m.captured(4).toUpper();
    } else {
        return false;
    }
    if (!ampm.isEmpty()) {
        // With AM or PM the hour must be 1 to 12.
        if (hour < 1 || hour > 12)
            return false;
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
        hour = (hour % 12) + (ampm == QLatin1String("PM") ? 12 : 0);
    }
    COleDateTime value;
    // Range checks on the fields are left to SetDateTime; a false result there fails the literal.
    if (!value.SetDateTime(year, month, day, hour, minute, second))
        return false;
    *oleDate = value.m_dt;
    return true;
}
