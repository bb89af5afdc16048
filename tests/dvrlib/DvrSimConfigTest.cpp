#include "DvrSimConfig.h"

#include "dvrlib/DvrByteOrder.h"

#include <gtest/gtest.h>

TEST(DvrSimConfigTest, SampleFileGivesUsersTitlesAndMasks)
{
    DvrSimConfig config;
    std::string error;
    ASSERT_TRUE(config.Load(KUV_SOURCE_DIR "/tools/dvrsim/dvrsim.conf", &error)) << error;
    ASSERT_EQ(config.users.size(), 2u);
    ASSERT_NE(config.FindUser("guest", "guest"), nullptr);
    EXPECT_EQ(config.FindUser("guest", "wrong"), nullptr);
    const std::vector<BYTE> info = config.BuildInfoRecord(*config.FindUser("guest", "guest"));
    ASSERT_EQ(info.size(), 512u);
    EXPECT_EQ(ReadBE16(&info[282]), 0x0020);
    EXPECT_EQ(ReadBE16(&info[286]), 0x000F);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[24])), "Entrance");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[24 + 16 * 2])), "CAM 03");
}

TEST(DvrSimConfigTest, BadLinesAreNamed)
{
    const char* bad[] = {"model = 10", "mac = 00:11", "user = toolongname:x", "title17 = x", "colour = red", "just text",
                         "silence = 0", "silence = 5:x", "silence = 1:2:3"};
    for (const char* line : bad) {
        DvrSimConfig config;
        std::string error;
        EXPECT_FALSE(config.Parse(std::string("name = ok\n") + line, &error)) << line;
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    }
}

TEST(DvrSimConfigTest, SilenceTakesItsStartAndLength)
{
    struct Case {
        const char* line;
        unsigned after;
        unsigned length;
    };
    const Case cases[] = {{"silence = 60:30", 60, 30}, {"silence = 5", 5, 0}};
    for (const Case& c : cases) {
        DvrSimConfig config;
        std::string error;
        ASSERT_TRUE(config.Parse(c.line, &error)) << error;
        EXPECT_EQ(config.silenceAfterSeconds, c.after) << c.line;
        EXPECT_EQ(config.silenceForSeconds, c.length) << c.line;
    }
    EXPECT_EQ(DvrSimConfig().silenceAfterSeconds, 0u);
}
