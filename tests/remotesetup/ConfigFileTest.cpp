// Configuration files: the byte layout, the round trip through a file, the
// compatibility checks with their questions and warnings, and the default
// file name.
#include "remotesetup/ConfigFile.h"
#include "FifoFile.h"
#include "remotesetup/ModelNameTable.h"

#include "dvrlib/DvrSystemConfig.h"
#include "dvrlib/DvrUtilities.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <memory>

namespace {

// Raw view of the status record, used for bytes 10, 11 and 115, which the header takes as video
// standard, firmware and build.
BYTE* StatusBytes(DvrConfigBlock& block)
{
    return reinterpret_cast<BYTE*>(&block.status);
}

// A block of a model-3 NTSC DVR with firmware 2.0 build 4; seed varies the
// parts' bytes.
std::unique_ptr<DvrConfigBlock> MakeBlock(int seed)
{
    auto block = std::make_unique<DvrConfigBlock>();
    // Zeroes the whole block, fields outside the parts included, so whole-block memcmp checks are
    // stable.
    std::memset(block.get(), 0, sizeof(DvrConfigBlock));
    for (std::size_t n = 0; n < sizeof(block->system); ++n)
        block->system[n] = static_cast<BYTE>(n * 31 + seed);
    for (std::size_t n = 0; n < sizeof(block->camera); ++n)
        block->camera[n] = static_cast<BYTE>(n * 13 + seed);
    // The header holds this little-endian, as 0x05 then 0x03.
    SetHost16(block->system, 0, 0x0305);
    StatusBytes(*block)[10] = 1;
    StatusBytes(*block)[11] = 0x20;
    StatusBytes(*block)[115] = 4;
    // Marker values that reading a file must leave unchanged.
    block->setupId = 0x11111111;
    block->wholeRead = 0x22222222;
    return block;
}

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Every message box goes to the scripted prompt, which records each question and gives the
        // scripted answer.
        CPrompt::SetHandler(prompt);
    }
    void TearDown() override
    {
        // Removes the handler so one test's prompt does not outlive it.
        CPrompt::SetHandler(nullptr);
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static void WriteBytes(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), data.size());
    }
    // Texts of the message boxes asked so far.
    QStringList Messages() const
    {
        QStringList texts;
        for (const PromptQuestion& q : prompt->Questions())
            texts << q.text;
        return texts;
    }

    // Each test writes into its own temporary folder.
    QTemporaryDir dir;
    std::shared_ptr<CScriptedPrompt> prompt = std::make_shared<CScriptedPrompt>();
};

TEST_F(ConfigFileTest, FileIsHeaderThenCameraThenSystemPartAsOneCipherStream)
{
    auto block = MakeBlock(7);
    const QByteArray file = EncodeConfigFile(*block);
    // 5184 bytes: a 64-byte header, the 4096-byte camera part and the 1024-byte system part.
    ASSERT_EQ(file.size(), 5184);
    const auto* bytes = reinterpret_cast<const BYTE*>(file.constData());

    // The array is zero-padded to 32 bytes, so the padding after the title text is compared as
    // well.
    char title[32] = "KAL-Vemro Configuration File";
    EXPECT_EQ(std::memcmp(bytes, title, 32), 0);
    EXPECT_EQ(bytes[32], 0x05);  // model code, little-endian
    EXPECT_EQ(bytes[33], 0x03);
    EXPECT_EQ(bytes[34], 0x20);  // firmware
    EXPECT_EQ(bytes[35], 1);     // NTSC
    EXPECT_EQ(bytes[36], 4);     // build
    for (int n = 37; n < 64; ++n)
        EXPECT_EQ(bytes[n], 0) << n;

    // One RC4 stream keyed with the 64 header bytes.
    std::vector<BYTE> plain(bytes + 64, bytes + 5184);
    Rc4State state;
    Rc4SetKey(&state, bytes, 64);
    Rc4Crypt(&state, plain.data(), plain.size());
    EXPECT_EQ(std::memcmp(plain.data(), block->camera, 4096), 0);
    EXPECT_EQ(std::memcmp(plain.data() + 4096, block->system, 1024), 0);
    // The parts are enciphered, not stored plain.
    EXPECT_NE(std::memcmp(bytes + 64, block->camera, 64), 0);
}

TEST_F(ConfigFileTest, RoundTripKeepsTheDvrsOwnAddressing)
{
    auto source = MakeBlock(7);
    const QString path = Path("dvr.cfg");
    ASSERT_TRUE(WriteConfigFile(path, *source));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // WriteConfigFile writes exactly the bytes EncodeConfigFile makes.
    EXPECT_EQ(written.readAll(), EncodeConfigFile(*source));

    // Another DVR of the same model and firmware.
    auto target = MakeBlock(99);
    const auto before = *target;
    // Same model, firmware, build and standard, so the file applies without a question.
    ASSERT_TRUE(ReadConfigFile(path, *target, false, nullptr));
    EXPECT_TRUE(prompt->Questions().isEmpty());
    EXPECT_EQ(std::memcmp(target->camera, source->camera, 4096), 0);
    for (std::size_t n = 0; n < 1024; ++n) {
        // The target keeps its own system bytes 0 to 2, 4 to 19, 32, 646 and 647; every other
        // system byte comes from the file.
        const bool kept = n <= 2 || (n >= 4 && n <= 19) || n == 32 || n == 646 || n == 647;
        EXPECT_EQ(target->system[n], kept ? before.system[n] : source->system[n]) << n;
    }
    // Status, setupId and wholeRead are never taken from the file.
    EXPECT_EQ(std::memcmp(&target->status, &before.status, sizeof(DvrStatusRecord)), 0);
    EXPECT_EQ(target->setupId, before.setupId);
    EXPECT_EQ(target->wholeRead, before.wholeRead);

    // Into the block it came from, byte for byte.
    auto same = MakeBlock(7);
    // Blanking the camera part shows it is filled from the file. The kept system bytes are equal
    // in both blocks, so the whole block comes back as the source.
    std::memset(same->camera, 0, 4096);
    ASSERT_TRUE(ReadConfigFile(path, *same, false, nullptr));
    EXPECT_EQ(std::memcmp(same.get(), source.get(), sizeof(DvrConfigBlock)), 0);
}

TEST_F(ConfigFileTest, SystemPartLockTakesTheCameraPartOnly)
{
    auto source = MakeBlock(7);
    const QString path = Path("locked.cfg");
    ASSERT_TRUE(WriteConfigFile(path, *source));
    auto target = MakeBlock(99);
    const auto before = *target;
    // With the lock, the camera part is taken and all 1024 system bytes stay as they were.
    ASSERT_TRUE(ReadConfigFile(path, *target, true, nullptr));
    EXPECT_EQ(std::memcmp(target->camera, source->camera, 4096), 0);
    EXPECT_EQ(std::memcmp(target->system, before.system, 1024), 0);

    DvrInfoRecord info{};
    // True only when info is given and systemLocked is set.
    EXPECT_FALSE(SystemPartLock(&info));
    info.systemLocked = 1;
    EXPECT_TRUE(SystemPartLock(&info));
    EXPECT_FALSE(SystemPartLock(nullptr));
}

// What the header of a file says against the block it would go into.
TEST_F(ConfigFileTest, CompatibilityTable)
{
    const struct {
        BYTE blockFirmware, fileFirmware, blockBuild, fileBuild;
        bool sameModel, sameStandard, goodTitle;
        ConfigFileCheck expected;
    } cases[] = {
        {0x20, 0x20, 4, 4, true, true, true, ConfigFileCheck::Apply},
        {0x20, 0x20, 4, 5, true, true, true, ConfigFileCheck::AskVersion},
        {0x20, 0x15, 4, 4, true, true, true, ConfigFileCheck::AskVersion},
        {0x15, 0x20, 4, 9, true, true, true, ConfigFileCheck::AskVersion},
        {0x15, 0x16, 4, 4, true, true, true, ConfigFileCheck::WrongModel},
        {0x20, 0x21, 4, 4, true, true, true, ConfigFileCheck::WrongModel},
        {0x20, 0x20, 4, 4, false, true, true, ConfigFileCheck::WrongModel},
        {0x20, 0x20, 4, 4, true, false, true, ConfigFileCheck::WrongModel},
        {0x20, 0x20, 4, 4, false, false, false, ConfigFileCheck::WrongTitle},
    };
    // A differing build, or firmware 0x20 against 0x15 either way, asks. 0x15 against 0x16 and
    // 0x20 against 0x21 are refused like another model.
    for (const auto& c : cases) {
        auto block = MakeBlock(1);
        // The header is made from the file's firmware and build, then the block takes its own
        // values, so one block serves both sides.
        StatusBytes(*block)[11] = c.fileFirmware;
        StatusBytes(*block)[115] = c.fileBuild;
        ConfigFileHeader header = MakeConfigFileHeader(*block);
        if (!c.sameModel)
            header.modelCode[1] = 4;
        if (!c.sameStandard)
            header.videoStandard = 0;
        if (!c.goodTitle)
            header.title[0] = 'k';
        StatusBytes(*block)[11] = c.blockFirmware;
        StatusBytes(*block)[115] = c.blockBuild;
        EXPECT_EQ(CheckConfigFileHeader(header, *block), c.expected)
            << std::hex << int(c.blockFirmware) << "/" << int(c.fileFirmware) << " build " << int(c.blockBuild) << "/" << int(c.fileBuild);
    }
}

TEST_F(ConfigFileTest, VersionQuestionDecidesAndRefusalsLeaveTheBlock)
{
    auto source = MakeBlock(7);
    // Firmware 0x15 in the file against the target's 0x20 asks the version question.
    StatusBytes(*source)[11] = 0x15;
    const QString path = Path("old.cfg");
    ASSERT_TRUE(WriteConfigFile(path, *source));

    auto target = MakeBlock(99);
    const auto before = *target;
    // Cancel refuses the file and leaves every byte of the block as it was.
    prompt->AnswerMessageBox(IDCANCEL);
    EXPECT_FALSE(ReadConfigFile(path, *target, false, nullptr));
    EXPECT_EQ(std::memcmp(target.get(), &before, sizeof(DvrConfigBlock)), 0);

    prompt->AnswerMessageBox(IDOK);
    EXPECT_TRUE(ReadConfigFile(path, *target, false, nullptr));
    EXPECT_EQ(std::memcmp(target->camera, source->camera, 4096), 0);
    // One question for each of the two reads, both with the same warning text, caption and
    // OK/Cancel buttons.
    ASSERT_EQ(prompt->Questions().size(), 2);
    for (const PromptQuestion& q : prompt->Questions()) {
        EXPECT_EQ(q.text, "It may not work properly due to the mismatched version number!");
        EXPECT_EQ(q.caption, "Warning");
        EXPECT_EQ(q.flags, UINT(MB_OKCANCEL | MB_ICONWARNING));
    }

    // 1.5 against 1.6: refused with a warning.
    StatusBytes(*target)[11] = 0x16;
    const auto loaded = *target;
    prompt->AnswerMessageBox(IDOK);
    EXPECT_FALSE(ReadConfigFile(path, *target, false, nullptr));
    EXPECT_EQ(Messages().last(), "Incorrect the model/version!");
    EXPECT_EQ(std::memcmp(target.get(), &loaded, sizeof(DvrConfigBlock)), 0);
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
}

TEST_F(ConfigFileTest, FilesOfAnotherSizeOrTitleAreRefused)
{
    auto source = MakeBlock(7);
    const QByteArray good = EncodeConfigFile(*source);
    QByteArray badTitle = good;
    badTitle[3] = 'x';
    // Any size other than 5184 is refused: one byte short or long, header only, or empty. So is a
    // title with one byte changed, each with the same warning.
    const struct { const char* name; QByteArray data; } files[] = {
        {"short.cfg", good.left(5183)},
        {"long.cfg", good + QByteArray(1, '\0')},
        {"header.cfg", good.left(64)},
        {"empty.cfg", QByteArray()},
        {"title.cfg", badTitle},
    };
    auto target = MakeBlock(99);
    const auto before = *target;
    for (const auto& f : files) {
        WriteBytes(Path(f.name), f.data);
        EXPECT_FALSE(ReadConfigFile(Path(f.name), *target, false, nullptr)) << f.name;
        EXPECT_EQ(Messages().last(), "Incorrect the configuration file!") << f.name;
        EXPECT_EQ(std::memcmp(target.get(), &before, sizeof(DvrConfigBlock)), 0) << f.name;
    }
    // A missing file or an empty name: nothing said, nothing changed.
    const int asked = prompt->Questions().size();
    EXPECT_FALSE(ReadConfigFile(Path("missing.cfg"), *target, false, nullptr));
    EXPECT_FALSE(ReadConfigFile(QString(), *target, false, nullptr));
    EXPECT_EQ(prompt->Questions().size(), asked);
    EXPECT_EQ(std::memcmp(target.get(), &before, sizeof(DvrConfigBlock)), 0);
}

// A name that is a FIFO or a folder is refused before it is opened: nothing
// waits for a writer, nothing is said, nothing changes.
TEST_F(ConfigFileTest, NamesThatAreNotFilesAreRefusedWithoutWaiting)
{
    FifoFile fifo(Path("pipe.cfg"));
    ASSERT_TRUE(fifo.Valid());
    QDir().mkpath(Path("folder.cfg"));
    auto target = MakeBlock(99);
    const auto before = *target;
    const int asked = prompt->Questions().size();
    // Opening a FIFO for reading blocks until a writer opens it, so the name must be refused
    // before any open.
    EXPECT_FALSE(ReadConfigFile(fifo.Path(), *target, false, nullptr));
    EXPECT_FALSE(fifo.Released()) << "the read waited on the FIFO";
    EXPECT_FALSE(ReadConfigFile(Path("folder.cfg"), *target, false, nullptr));
    EXPECT_EQ(prompt->Questions().size(), asked);
    EXPECT_EQ(std::memcmp(target.get(), &before, sizeof(DvrConfigBlock)), 0);
}

TEST_F(ConfigFileTest, WriteFailuresAreReportedAndKeepTheOldFile)
{
    auto block = MakeBlock(7);
    // An empty name and a path under missing folders both fail.
    EXPECT_FALSE(WriteConfigFile(QString(), *block));
    EXPECT_FALSE(WriteConfigFile(Path("no/such/folder/x.cfg"), *block));

    // A file size limit below the file's size: the write fails part-way.
    const QString path = Path("kept.cfg");
    WriteBytes(path, "old contents");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, writing past the limit fails with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 1000 bytes is below the file's 5184, so the write stops part way.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteConfigFile(path, *block);
    // Limit and handler are restored at once, before any check, so a failed assertion leaves no
    // limit behind for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old contents survive, so a failed write must not replace the existing file.
    EXPECT_EQ(file.readAll(), QByteArray("old contents"));
}

TEST_F(ConfigFileTest, DefaultFileNameAndExtension)
{
    DvrInfoRecord info{};
    DvrStatusRecord status{};
    // Version 0x21 appears as "21" in the name.
    status.softwareVersion = 0x21;
    // Status byte 10 set to 1 names NTSC; set to 0 it names PAL.
    reinterpret_cast<BYTE*>(&status)[10] = 1;
    info.modelWord = 0x0300;
    EXPECT_EQ(MakeConfigFileName("Gate", &info, status), "Gate@DVR_21_NTSC.cfg");
    reinterpret_cast<BYTE*>(&status)[10] = 0;
    info.modelWord = 0x0901;
    // Slash and backslash in the DVR name become underscores.
    EXPECT_EQ(MakeConfigFileName("a/b\\c", &info, status), "a_b_c@DVR_21_PAL.cfg");
    info.modelWord = 0x0A00;
    // Models 0x0A00 and 0x0200, like a missing info record, give "Unknown" in place of a file
    // name.
    EXPECT_EQ(MakeConfigFileName("Gate", &info, status), "Unknown");
    info.modelWord = 0x0200;
    EXPECT_EQ(MakeConfigFileName("Gate", &info, status), "Unknown");
    EXPECT_EQ(MakeConfigFileName("Gate", nullptr, status), "Unknown");

    // The ".cfg" ending is matched regardless of case and must end the name; ".cfg" alone passes.
    const struct { const char* name; bool cfg; } names[] = {
        {"a.cfg", true}, {"A.CFG", true}, {"a.Cfg", true}, {"a.cfg.htm", false}, {"a.htm", false},
        {"a.cfgx", false}, {"Unknown", false}, {".cfg", true},
    };
    for (const auto& n : names)
        EXPECT_EQ(IsConfigFileName(n.name), n.cfg) << n.name;
}

TEST(ModelNames, TableAndVersionText)
{
    EXPECT_EQ(ModelNameId(3, 0), 21008u);
    EXPECT_EQ(ModelNameId(7, 1), 21012u);
    EXPECT_EQ(ModelNameId(8, 1), 21018u);
    EXPECT_EQ(ModelNameId(9, 0), 21019u);
    EXPECT_EQ(ModelNameId(9, 1), 21020u);
    // Models 2 and 10 both give 20004.
    EXPECT_EQ(ModelNameId(2, 0), 20004u);
    EXPECT_EQ(ModelNameId(10, 0), 20004u);

    // 0x21 with build 5 gives "2.1.5". Revision 0xFFFF adds no revision text, 0x12 gives Rev 2.2
    // and 0 gives Rev 1.0, and models 2 and 10 give "Unknown".
    EXPECT_EQ(FormatModelVersion(3, 0, 0x21, 5, 0xFFFF), "DVR  2.1.5 ");
    EXPECT_EQ(FormatModelVersion(9, 1, 0x21, 5, 0x12), "DVR  2.1.5 (Rev 2.2)");
    EXPECT_EQ(FormatModelVersion(4, 0, 0x15, 0, 0), "DVR  1.5.0 (Rev 1.0)");
    EXPECT_EQ(FormatModelVersion(2, 0, 0x21, 5, 0xFFFF), "Unknown");
    EXPECT_EQ(FormatModelVersion(10, 0, 0x21, 5, 0xFFFF), "Unknown");
}

}  // namespace
