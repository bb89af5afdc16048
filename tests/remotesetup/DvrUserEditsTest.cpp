// The user grid's edits on the system part: the network icons and the
// rights word for every icon mask, new and freed users, passwords.
#include "remotesetup/DvrUserEdits.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace DvrUserRights;

// For each of the 128 masks of seven icons, icon i sets exactly its listed rights bit in the
// 0x00FF0000 byte; mask 0b101, for example, gives kNetSetup | kNetLogView. The starting word
// carries bit 19, and the rebuilt rights byte no longer has it.
TEST(DvrUserEdits, EveryNetworkIconMaskMapsToItsRightsAndBack)
{
    // Icon i stands for these rights bits; bit 19 is never set.
    const DWORD bitOfIcon[7] = {kNetSetup, kNetSearch, kNetLogView, kNetPtz, kNetView, kNetInformation, kNetControl};
    for (DWORD icons = 0; icons < 128; ++icons) {
        DWORD expected = 0;
        for (int i = 0; i < 7; ++i)
            if (icons & (1u << i))
                expected |= bitOfIcon[i];
        // The local rights and the unused high bits are kept.
        const DWORD rights = RightsWithNetworkIcons(0xA50000C3u | (1u << 19), icons);
        EXPECT_EQ(rights & 0x00FF0000u, expected) << icons;
        EXPECT_EQ(rights & ~0x00FF0000u, 0xA50000C3u) << icons;
        EXPECT_EQ(NetworkIconsFromRights(rights), icons) << icons;
    }
    // Bit 19 of a stored word shows no icon.
    EXPECT_EQ(NetworkIconsFromRights(1u << 19), 0u);
    EXPECT_EQ(NetworkIconsFromRights(kNetLogView), 0x04u);
    EXPECT_EQ(RightsWithNetworkIcons(0, 0x04), kNetLogView);
    // RightsWithLocalIcons replaces only the low byte: 0xFF becomes 0x81 and kNetView is kept.
    EXPECT_EQ(RightsWithLocalIcons(kNetView | 0xFF, 0x81), kNetView | 0x81);
}

// Each test starts from an all-zero system part with row 0 named admin and holding a password,
// plus a time limit on row 3 that is not all ones, so a reset shows.
class UserRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&system, 0, sizeof system);
        std::memcpy(system.users[0].name, "admin", 5);
        std::memcpy(system.users[0].password, "1234", 4);
        system.users[0].rights = 0x00F700FF;
        system.timeLimits[3] = 0x00ABCDEF;
    }
    DvrSystemConfig system;
};

// Naming an unnamed row sets its time limit to 0xFFFFFF, gives both camera masks the passed value,
// clears the rights and leaves the password empty.
TEST_F(UserRows, NamingAFreeRowMakesAUserWithoutAPassword)
{
    EXPECT_TRUE(ApplyUserName(system, 3, QStringLiteral("guard"), 0x00FF));
    const DvrUserRecord& user = system.users[3];
    EXPECT_EQ(UserName(user), QStringLiteral("guard"));
    EXPECT_EQ(user.password[0], 0) << "no built-in password";
    EXPECT_EQ(system.timeLimits[3], 0xFFFFFFu);
    EXPECT_EQ(user.searchCameras, 0x00FF);
    EXPECT_EQ(user.viewCameras, 0x00FF);
    EXPECT_EQ(user.rights, 0u);
    // Row 0 has a password, so the search returns 3; it returns -1 once every named row has one,
    // so unnamed rows do not count.
    EXPECT_EQ(FirstUserWithoutPassword(system), 3);

    // A password of digits; an empty text or letters change nothing.
    EXPECT_FALSE(ApplyUserPassword(system, 3, QString()));
    EXPECT_FALSE(ApplyUserPassword(system, 3, QStringLiteral("12a4")));
    // Nine digits are refused, while eight are accepted just below.
    EXPECT_FALSE(ApplyUserPassword(system, 3, QStringLiteral("123456789")));
    EXPECT_TRUE(ApplyUserPassword(system, 3, QStringLiteral("87654321")));
    EXPECT_EQ(std::memcmp(user.password, "87654321", 8), 0);
    EXPECT_EQ(UserPassword(user), QStringLiteral("87654321"));
    EXPECT_EQ(FirstUserWithoutPassword(system), -1);

    // Renaming a user with a password keeps its masks.
    system.users[3].viewCameras = 0x0003;
    EXPECT_TRUE(ApplyUserName(system, 3, QStringLiteral("guard2"), 0x00FF));
    EXPECT_EQ(system.users[3].viewCameras, 0x0003);
}

// A nine-character name is cut to eight, the whole name field, without spilling into the password.
TEST_F(UserRows, EightCharacterNamesFillTheFieldAndEmptyNamesFreeTheRow)
{
    ASSERT_TRUE(ApplyUserName(system, 14, QStringLiteral("operator9"), 0xF));
    EXPECT_EQ(std::memcmp(system.users[14].name, "operator", 8), 0);
    EXPECT_EQ(system.users[14].password[0], 0) << "the name does not run into the password";
    EXPECT_EQ(UserName(system.users[14]), QStringLiteral("operator"));

    // Rights set on row 3 before naming it show that freeing the row clears the whole record, not
    // only the name.
    system.users[3].rights = 0x00200001;
    ASSERT_TRUE(ApplyUserName(system, 3, QStringLiteral("x"), 0));
    ASSERT_TRUE(ApplyUserName(system, 3, QString(), 0));
    const DvrUserRecord free{};
    EXPECT_EQ(std::memcmp(&system.users[3], &free, sizeof free), 0);
    EXPECT_EQ(system.timeLimits[3], 0xFFFFFFu) << "the time limit stays";
    EXPECT_FALSE(ApplyUserPassword(system, 3, QStringLiteral("1111")));
}

TEST_F(UserRows, TheFirstAccountKeepsItsName)
{
    // Row 0 can be neither renamed nor freed, but its password may change; row 15 refuses a name.
    EXPECT_FALSE(ApplyUserName(system, 0, QStringLiteral("other"), 0));
    EXPECT_FALSE(ApplyUserName(system, 0, QString(), 0));
    EXPECT_EQ(UserName(system.users[0]), QStringLiteral("admin"));
    EXPECT_TRUE(ApplyUserPassword(system, 0, QStringLiteral("9999")));
    EXPECT_EQ(UserPassword(system.users[0]), QStringLiteral("9999"));
    EXPECT_FALSE(ApplyUserName(system, 15, QStringLiteral("x"), 0));
}

}  // namespace
