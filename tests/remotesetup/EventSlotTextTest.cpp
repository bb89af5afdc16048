// The e-mail and dial-up slots of the camera part: what a typed text leaves
// in its fixed-width field, counted in encoded bytes.
#include "remotesetup/EventSlotText.h"

#include "dvrlib/DvrCameraConfig.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class EventSlotTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&config, 0xAB, sizeof(config));
        SetCodePage("CP1252");
    }
    void TearDown() override { SetCodePage("CP1252"); }

    // The slot bytes up to the first NUL and the bytes after them all NUL.
    static QByteArray SlotBytes(const char* slot, int size, bool* padded)
    {
        const int length = static_cast<int>(strnlen(slot, static_cast<std::size_t>(size)));
        *padded = length < size;
        for (int i = length; i < size; ++i)
            *padded = *padded && slot[i] == 0;
        return QByteArray(slot, length);
    }

    DvrCameraConfig config;
};

TEST_F(EventSlotTextTest, EmailKeepsThirtyNineCharactersAndItsNeighbours)
{
    const DvrCameraConfig before = config;
    const QString typed = QString(40, QChar('a'));  // one too many
    ASSERT_TRUE(EventSlotText::StoreEmailAddress(config, 2, typed));
    bool padded = false;
    EXPECT_EQ(SlotBytes(config.emailAddress[2], 40, &padded), QByteArray(39, 'a'));
    EXPECT_TRUE(padded);
    EXPECT_EQ(EventSlotText::EmailAddress(config, 2), QString(39, QChar('a')));
    // Nothing else in the part changed.
    EXPECT_EQ(std::memcmp(config.emailAddress[1], before.emailAddress[1], 40), 0);
    EXPECT_EQ(std::memcmp(config.emailAddress[3], before.emailAddress[3], 40), 0);
    EXPECT_EQ(std::memcmp(config.dialNumber, before.dialNumber, sizeof(config.dialNumber)), 0);
    EXPECT_FALSE(EventSlotText::StoreEmailAddress(config, 5, "x"));
    EXPECT_FALSE(EventSlotText::StoreEmailAddress(config, -1, "x"));
    // A field that arrived full is read whole, never beyond.
    std::memset(config.emailAddress[4], 'z', 40);
    EXPECT_EQ(EventSlotText::EmailAddress(config, 4), QString(40, QChar('z')));
}

TEST_F(EventSlotTextTest, DialNumbersKeepDigitsAndCommasOnly)
{
    ASSERT_TRUE(EventSlotText::StoreDialNumber(config, 1, "12a3,"));
    ASSERT_TRUE(EventSlotText::StoreDialNumber(config, 0, "0123456789,0123456789,0123"));
    bool padded = false;
    EXPECT_EQ(SlotBytes(config.dialNumber[1], 24, &padded), "123,");
    EXPECT_TRUE(padded);
    EXPECT_EQ(SlotBytes(config.dialNumber[0], 24, &padded), "0123456789,0123456789,0");
    EXPECT_TRUE(padded);
    // Row 1 again: rows 0 and 2 keep their numbers.
    const QByteArray row2(config.dialNumber[2], 24);
    ASSERT_TRUE(EventSlotText::StoreDialNumber(config, 0, "555"));
    EXPECT_EQ(EventSlotText::DialNumber(config, 0), "555");
    EXPECT_EQ(EventSlotText::DialNumber(config, 1), "123,");
    EXPECT_EQ(QByteArray(config.dialNumber[2], 24), row2);
    EXPECT_FALSE(EventSlotText::StoreDialNumber(config, 3, "1"));
}

// Texts beyond ASCII: the limit counts encoded bytes, and a character of
// several bytes is never cut in half.
TEST_F(EventSlotTextTest, NonAsciiTextsFitByEncodedBytes)
{
    struct Case {
        const char* codePage;
        QString typed;
        QString kept;
    } cases[] = {
        // One byte per character: 39 characters, accents kept.
        {"CP1252", QString(45, QChar(0xE9)), QString(39, QChar(0xE9))},
        // Two bytes per Hangul syllable: 19 fit in 39 bytes.
        {"CP949", QString(30, QChar(0xD55C)), QString(19, QChar(0xD55C))},
        // One ASCII byte first, then 19 two-byte characters: 39 bytes.
        {"CP949", "a" + QString(30, QChar(0xD55C)), "a" + QString(19, QChar(0xD55C))},
        // UTF-8: three bytes each, 13 in 39 bytes.
        {"UTF-8", QString(20, QChar(0x20AC)), QString(13, QChar(0x20AC))},
        // A character outside the code page is stored as '?'.
        {"CP1252", QString("x") + QChar(0x4E00), "x?"},
    };
    for (const Case& c : cases) {
        SetCodePage(c.codePage);
        ASSERT_TRUE(EventSlotText::StoreEmailAddress(config, 0, c.typed));
        bool padded = false;
        const QByteArray bytes = SlotBytes(config.emailAddress[0], 40, &padded);
        EXPECT_TRUE(padded) << c.codePage;
        EXPECT_LE(bytes.size(), 39) << c.codePage;
        EXPECT_EQ(EventSlotText::EmailAddress(config, 0), c.kept) << c.codePage;
    }
    // A character beyond the 16-bit range counts as one character.
    SetCodePage("UTF-8");
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString fitted = EventSlotText::Fit(QString("ab") + emoji + emoji, 3, 39);
    EXPECT_EQ(fitted, QString("ab") + emoji);
    EXPECT_EQ(EventSlotText::Fit(QString("ab") + emoji, 3, 5), "ab");
}

}  // namespace
