#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
class CodePageTest : public ::testing::Test {
protected:
    void SetUp() override { SetCodePage("CP1252"); }
    void TearDown() override { SetCodePage("CP1252"); }
};

struct Case {
    const char* codePage;
    QString text;
    QByteArray bytes;
};
}  // namespace

TEST_F(CodePageTest, ConvertsBothWaysInTheChosenCodePage)
{
    EXPECT_EQ(CodePageName(), "CP1252");
    const Case cases[] = {
        {"CP1252", QString::fromUtf8("Cam 1"), "Cam 1"},
        {"CP1252", QString(QChar(0x20AC)), "\x80"},
        {"CP1252", QString::fromUtf8("Caf\u00e9"), "Caf\xE9"},
        {"CP1251", QString::fromUtf8("\u0416"), "\xC6"},
        {"CP949", QString::fromUtf8("\ud55c"), "\xC7\xD1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        SetCodePage(c.codePage);
        EXPECT_EQ(ToCodePage(c.text), c.bytes);
        EXPECT_EQ(FromCodePage(c.bytes), c.text);
    }
}

TEST_F(CodePageTest, UnmappableTextBecomesReplacementNotGarbage)
{
    // Characters CP1252 cannot hold become '?', the rest stays in place.
    EXPECT_EQ(ToCodePage(QString::fromUtf8("a\u6f22\u20ACb")), QByteArray("a?\x80" "b"));
    EXPECT_EQ(ToCodePage(QString::fromUtf8("\U0001F600")), "?");  // one '?' per character, not per UTF-16 unit
    // A byte CP1252 does not define reads as U+FFFD.
    EXPECT_EQ(FromCodePage(QByteArray("x\x81y")), QString::fromUtf8("x\uFFFDy"));
    // A multi-byte code page whose field ends inside a character.
    SetCodePage("CP949");
    EXPECT_EQ(FromCodePage(QByteArray("A\xC7")), QString::fromUtf8("A\uFFFD"));
}

TEST_F(CodePageTest, FixedWidthFieldStopsAtNulOrWidth)
{
    const char field[8] = {'C', 'a', 'm', '\0', 'j', 'u', 'n', 'k'};
    EXPECT_EQ(FromCodePage(field, 8), "Cam");
    const char full[4] = {'D', 'V', 'R', '\xE9'};  // no NUL: the width ends it
    EXPECT_EQ(FromCodePage(full, 4), QString::fromUtf8("DVR\u00e9"));
    EXPECT_EQ(FromCodePage(full, 2), "DV");
    EXPECT_EQ(FromCodePage(nullptr, 4), QString());
    EXPECT_EQ(FromCodePage(field, 0), QString());
    EXPECT_EQ(ToCodePage(QString()), QByteArray());
}

TEST_F(CodePageTest, UnknownCodePageFallsBackToLatin1)
{
    SetCodePage("NO-SUCH-CODEPAGE");
    EXPECT_EQ(CodePageName(), "ISO-8859-1");
    EXPECT_EQ(ToCodePage(QString::fromUtf8("\u00e9\u20AC")), "\xE9?");
    EXPECT_EQ(FromCodePage(QByteArray("\x80\xE9")), QString::fromUtf8("\u0080\u00e9"));

    SetCodePage(QByteArray());  // an empty setting means the default
    EXPECT_EQ(CodePageName(), "CP1252");
}

TEST_F(CodePageTest, ConvertsOnManyThreadsAtOnce)
{
    const QString text = QString::fromUtf8("Caf\u00e9 \u20AC\u6f22 ") + QString(200, QChar('x'));
    const QByteArray bytes = QByteArray("Caf\xE9 \x80? ") + QByteArray(200, 'x');
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                if (ToCodePage(text) != bytes || FromCodePage(bytes) != QString(text).replace(QChar(0x6f22), '?'))
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

TEST_F(CodePageTest, PathFieldsKeepEveryCharacterAndReadOldCodePageValues)
{
    const struct {
        const char* what;
        QByteArray stored;  // the field's bytes
        QString path;       // what they read as
    } cases[] = {
        {"a path outside the code page", QByteArray("/home/ana/\xE7\x9B\xA3\xE8\xA6\x96/Snapshot/"), QString::fromUtf8("/home/ana/\u76e3\u8996/Snapshot/")},
        {"a path the code page holds", QByteArray("/data/\xC3\x9C" "bersicht/"), QString::fromUtf8("/data/\u00dcbersicht/")},
        {"plain ASCII", QByteArray("/tmp/kuv/Snapshot/"), QStringLiteral("/tmp/kuv/Snapshot/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char field[256];
        EXPECT_TRUE(StorePathField(field, int(sizeof field), c.path));
        EXPECT_EQ(QByteArray(field), c.stored);
        EXPECT_EQ(ReadPathField(field, int(sizeof field)), c.path);
    }
    // A value an older build wrote through the code page is not UTF-8.
    EXPECT_EQ(ReadPathField("/data/\xDC" "bersicht/", 256), QString::fromUtf8("/data/\u00dcbersicht/"));

    // A path too long for the field is cut between characters, never inside one.
    const QString longPath = QStringLiteral("/") + QString(130, QChar(0x76e3));  // 1 + 390 bytes
    char field[256];
    EXPECT_FALSE(StorePathField(field, int(sizeof field), longPath));
    EXPECT_EQ(ReadPathField(field, int(sizeof field)), longPath.left(1 + 84));  // 253 of 255 bytes
}
