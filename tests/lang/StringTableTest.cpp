/*
 * Checks the built-in string table, both the shell texts it holds by id and its lack of problems,
 * and checks ParseStringTable. The parser must turn id-and-quoted-text lines into entries, decode
 * escapes, and report each bad line once, prefixed with file name and line number.
 */
#include "lang/StringTable.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

TEST(StringTableTest, BuiltInTableHoldsTheShellTextsAndNoFaults)
{
    EXPECT_TRUE(StringTableProblems().isEmpty()) << StringTableProblems().join(QLatin1Char('\n')).toStdString();
    const struct {
        UINT id;
        const char* text;
    } expected[] = {
        {128, "ZELMO\n\nKUV\n\n\nKUV.Document\nKUV Document"},
        {57344, "ZELMO"},
        {61385, "Create database file"},
        {61386, "Update database file"},
        {61387, "ZELMO exit"},
        {61388, "ZELMO start"},
        {20000, "Normal"},
        {20001, "Warning"},
        {20002, "Error"},
        {20003, "Critical"},
        {61407, "Local"},
        {61408, "DVR"},
        {61264, "Live View"},
        {61265, "Playback"},
        {61266, "Control"},
        {61267, "Event"},
        {61409, "Login"},
        {61410, "Logout"},
        {61366, "Lock"},
        {61400, "File saved"},
        {61401, "File deleted"},
        {61402, "File open/load"},
        {3010, "Config"},
        {61395, "Select item"},
        {61396, "Deselect item"},
        {61364, "No new updates are available."},
    };
    for (const auto& e : expected) {
        EXPECT_TRUE(HasResString(e.id)) << e.id;
        EXPECT_EQ(LoadResString(e.id), QString::fromUtf8(e.text)) << e.id;
    }
    // An id that is not in the table gives false and an empty text.
    EXPECT_FALSE(HasResString(1));
    EXPECT_EQ(LoadResString(1), QString());
}

TEST(StringTableTest, ParsesEntriesAndEscapesAndReportsBadLines)
{
    // Comments and blank lines are skipped, CRLF or LF endings are accepted, and ids are separated
    // from the quoted text by spaces or tabs.
    const QByteArray data =
        "# comment\r\n"
        "\n"
        "  10 \"plain\"\r\n"
        "11\t\"a \\\"quote\\\", a\\ttab, a\\\\backslash\\\\n and\\na line\"   \n"
        "12 \"\"\n"
        "13 \"caf\xC3\xA9  \"\n"
        "10 \"again\"\n"
        "14 \"bad \\q escape\"\n"
        "15 \"no end\n"
        "16 \"text\" trailing\n"
        "x17 \"no id\"\n"
        "70000 \"too big\"\n"
        "18no \"blank\"\n";
    QHash<UINT, QString> table;
    QStringList problems;
    ParseStringTable(data, QStringLiteral("test.str"), table, problems);

    // Only ids 10 to 13 are kept, and the duplicate 10 leaves the first text, "plain", in place.
    EXPECT_EQ(table.size(), 4);
    EXPECT_EQ(table.value(10), QStringLiteral("plain"));
    EXPECT_EQ(table.value(11), QStringLiteral("a \"quote\", a\ttab, a\\backslash\\n and\na line"));
    EXPECT_TRUE(table.contains(12));
    EXPECT_EQ(table.value(12), QString());
    // Spaces inside the quotes are kept, and the bytes are read as UTF-8.
    EXPECT_EQ(table.value(13), QStringLiteral("caf\u00E9  "));

    ASSERT_EQ(problems.size(), 7) << problems.join(QLatin1Char('\n')).toStdString();
    const char* lines[] = {"test.str:7:", "test.str:8:", "test.str:9:", "test.str:10:", "test.str:11:", "test.str:12:", "test.str:13:"};
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(problems[i].startsWith(QLatin1String(lines[i]))) << problems[i].toStdString();
    EXPECT_TRUE(problems[0].contains(QLatin1String("twice")));
}
