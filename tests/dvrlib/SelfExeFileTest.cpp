// Self-playing files: the header written at offset 28 and the player
// appended, the file opened again as a clip, the shell launcher running its
// player on its own file with the header's newlines and NULs in place, and
// a write that cannot finish leaving the file as it was.
#include "ClipBuilder.h"
#include "RecordedDataTestSupport.h"

#include "dvrlib/CClipReader.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/SelfExeFile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

// Each test gets a fresh temporary folder, a session that hands recorded data to a keeping
// consumer, and a small clip built in SetUp; WriteSaved lays out the launcher-plus-clip file that
// WriteSelfExeFile then finishes.
class SelfExeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        session.SetRecordedDataConsumer(&consumer);
        // Records for cameras 0 and 1 at second 0, a block end, then one more record for camera 0
        // at second 1; the entry count checked after reopening comes from this builder.
        builder.Add(0, 0x10, 0);
        builder.Add(1, 0x10, 0);
        builder.EndBlock();
        builder.Add(0, 0x00, 1);
        clip = builder.Build();
    }

    // The launcher and the clip, as the segment saver writes them.
    std::string WriteSaved(const char* name = "saved.exe")
    {
        // The launcher's bytes come first and the clip follows, so the clip starts at the
        // launcher's size (2048 in the first test).
        std::vector<BYTE> bytes = SelfExeLoader();
        bytes.insert(bytes.end(), clip.begin(), clip.end());
        const std::string path = dir.filePath(name).toStdString();
        EXPECT_TRUE(ClipBuilder::WriteFile(path, bytes));
        return path;
    }

    // strlen stops at the first NUL, so the terminator never becomes part of the player.
    static std::vector<BYTE> Bytes(const char* text) { return std::vector<BYTE>(text, text + std::strlen(text)); }

    QTemporaryDir dir;
    KeepingConsumer consumer;
    PlaybackSession session;
    ClipBuilder builder;
    std::vector<BYTE> clip;
};

TEST_F(SelfExeFileTest, AFinishedFileCarriesItsHeaderAndPlayerAndOpensAsAClip)
{
    const std::vector<BYTE>& loader = SelfExeLoader();
    ASSERT_EQ(loader.size(), 2048u);
    const std::string path = WriteSaved();
    const std::vector<BYTE> player(5000, 0x5A);
    std::string error;
    // The loader size passed here tells the writer where the clip begins; the player is appended
    // after the clip.
    ASSERT_TRUE(WriteSelfExeFile(path.c_str(), DWORD(loader.size()), player, SelfExeHeader::kNoUpdateStamp, &error))
        << error;

    const std::vector<BYTE> bytes = ClipBuilder::ReadFile(path);
    ASSERT_EQ(bytes.size(), loader.size() + clip.size() + player.size());
    // Offsets 28 to 56 are the 32-byte header: the word at 44 is the clip start (2048), at 48 the
    // clip length, at 52 the clip end (2048 plus the clip size), at 56 the player size; the rest
    // are compared as they stand.
    const struct {
        DWORD offset, value;
    } words[] = {
        {28, 0x77ABBA77},
        {32, 2710},
        {36, 0x00010002},
        {40, 0x01010002},
        {44, 2048},
        {48, DWORD(clip.size())},
        {52, DWORD(bytes.size() - player.size())},
        {56, 5000},
    };
    for (const auto& word : words)
        EXPECT_EQ(ReadLE32(&bytes[word.offset]), word.value) << "offset " << word.offset;
    // Outside the header (bytes 28 to 59) the launcher stays as it was.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 28, loader.begin()));
    EXPECT_TRUE(std::equal(bytes.begin() + 60, bytes.begin() + 2048, loader.begin() + 60));
    EXPECT_TRUE(std::equal(bytes.begin() + 2048, bytes.begin() + 2048 + long(clip.size()), clip.begin()));
    EXPECT_TRUE(std::equal(player.begin(), player.end(), bytes.end() - 5000));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // 0100 is the owner's execute bit of st_mode.
    EXPECT_EQ(info.st_mode & 0100, 0100u) << "runnable by its owner";

    // The clip reader finds the clip between the launcher and the player.
    ASSERT_TRUE(session.OpenClipFile(path.c_str()));
    // The tail is the 5000-byte player behind the clip, so the reader skips both ends.
    EXPECT_EQ(session.GetClipReader()->ClipStart(), 2048u);
    EXPECT_EQ(session.GetClipReader()->ClipTail(), 5000u);
    EXPECT_EQ(session.GetRecordedIndex()->EntryCount(), builder.entryCount);
    session.StopPlayback();
}

TEST_F(SelfExeFileTest, TheLauncherRunsItsPlayerOnItsOwnFile)
{
    // A player that writes what it was given, then ends with 7.
    const QString out = dir.filePath("args.txt");
    // The script writes each argument on its own line into the file named by KUV_TEST_OUT and
    // exits 7, so both the arguments and the exit status passing through the launcher can be
    // checked.
    const std::vector<BYTE> player = Bytes("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$KUV_TEST_OUT\"\nexit 7\n");
    // With the no-update stamp the header holds a newline and NULs.
    const std::string path = WriteSaved();
    std::string error;
    ASSERT_TRUE(WriteSelfExeFile(path.c_str(), DWORD(SelfExeLoader().size()), player, SelfExeHeader::kNoUpdateStamp,
                                 &error))
        << error;
    const std::vector<BYTE> bytes = ClipBuilder::ReadFile(path);
    // Both searches run only over the header bytes 28 to 59: the launcher must still run with a
    // newline and a NUL there.
    ASSERT_NE(std::find(bytes.begin() + 28, bytes.begin() + 60, BYTE('\n')), bytes.begin() + 60);
    ASSERT_NE(std::find(bytes.begin() + 28, bytes.begin() + 60, BYTE(0)), bytes.begin() + 60);

    // An empty entry means starting the file directly; each shell found on PATH is then tried as
    // the interpreter.
    QStringList shells{QString()};  // run as a program first
    for (const char* shell : {"sh", "dash", "bash"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(shell));
        if (!found.isEmpty())
            shells << found;
    }
    for (const QString& shell : shells) {
        SCOPED_TRACE(shell.isEmpty() ? std::string("as a program") : shell.toStdString());
        QFile::remove(out);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KUV_TEST_OUT", out);
        // TMPDIR points into the test folder so that any player copy the launcher leaves behind
        // would show up in the kuv-player.* check.
        environment.insert("TMPDIR", dir.path());
        process.setProcessEnvironment(environment);
        const QString file = QString::fromStdString(path);
        const QStringList args{"--frames", "5 pictures"};
        if (shell.isEmpty())
            process.start(file, args);
        else
            process.start(shell, QStringList{file} + args);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 7) << "the player's status";
        EXPECT_EQ(process.readAllStandardError(), QByteArray());
        QFile written(out);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // "5 pictures" arrives as one argument, and after a "--" the player gets the file's own
        // path.
        EXPECT_EQ(written.readAll(), ("--frames\n5 pictures\n--\n" + file + "\n").toUtf8());
        // The copy of the player is gone again.
        EXPECT_EQ(QDir(dir.path()).entryList({"kuv-player.*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }
}

TEST_F(SelfExeFileTest, HeaderBytesThatWouldEndTheLaunchersHereDocumentAreFound)
{
    // Length and end words made of 0x0A bytes put several newlines in the header, yet the header
    // is still accepted: stray newlines alone do not make it unsafe.
    SelfExeHeader header;
    header.stamp = SelfExeHeader::kNoUpdateStamp;
    header.clipStart = 2048;
    header.clipLength = 0x0A0A0A0A;
    header.clipEnd = 0x0A0A120A;
    header.playerSize = 370000;
    BYTE bytes[32];
    header.Write(bytes);
    EXPECT_TRUE(SelfExeHeaderIsSafe(bytes));

    // Each row fills 32 bytes with 'w', puts a newline just before at and the line from at on; at
    // 20 with 12 bytes the line reaches the last header byte, where the launcher's own text
    // follows.
    const struct {
        const char* what;
        std::size_t at;    // the line's place; a newline before it
        const char* line;
        std::size_t length;
        bool safe;
    } rows[] = {
        {"the end line", 8, "KUV_SELF_EXE\n", 13, false},
        {"the end line ended by the launcher", 20, "KUV_SELF_EXE", 12, false},
        {"the end line with a NUL inside", 8, "KUV_SELF\0_EXE\n", 14, false},
        {"the end line cut by a NUL", 8, "KUV_SELF_EXE\0xy\n", 16, false},
        {"a longer line", 8, "KUV_SELF_EXEx\n", 14, true},
        {"a shorter line", 8, "KUV_SELF_EX\n", 12, true},
    };
    for (const auto& row : rows) {
        BYTE crafted[32];
        std::memset(crafted, 'w', sizeof(crafted));
        // at must be at least 1 for the newline to fit before the line.
        crafted[row.at - 1] = '\n';
        std::memcpy(crafted + row.at, row.line, row.length);
        EXPECT_EQ(SelfExeHeaderIsSafe(crafted), row.safe) << row.what;
    }
}

TEST_F(SelfExeFileTest, AFileThatCannotBeFinishedIsReportedAndKeptAsItWas)
{
    const std::string path = WriteSaved();
    const std::vector<BYTE> before = ClipBuilder::ReadFile(path);
    const std::vector<BYTE> player(64 * 1024, 0x5A);

    // The file may not grow by the player: the child's append stops short.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit allows 1000 more bytes, far short of the 64 KiB player.
        const rlimit limit{rlim_t(before.size() + 1000), rlim_t(before.size() + 1000)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        std::string error;
        const bool written = WriteSelfExeFile(path.c_str(), 2048, player, 0, &error);
        ::_exit(written ? 1 : error.empty() ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported as written, 2: no reason given";
    // The failed append must leave the file byte for byte as before.
    EXPECT_EQ(ClipBuilder::ReadFile(path), before);

    // A loader size equal to the whole file puts the clip start at its end, leaving no clip; an
    // empty player is rejected too.
    const struct {
        const char* what;
        std::string path;
        DWORD loaderSize;
        std::vector<BYTE> player;
    } rows[] = {
        {"a missing file", dir.filePath("missing.exe").toStdString(), 2048, player},
        {"a folder", dir.path().toStdString(), 2048, player},
        {"no clip behind the launcher", path, DWORD(before.size()), player},
        {"no player", path, 2048, {}},
    };
    for (const auto& row : rows) {
        std::string error;
        EXPECT_FALSE(WriteSelfExeFile(row.path.c_str(), row.loaderSize, row.player, 0, &error)) << row.what;
        EXPECT_FALSE(error.empty()) << row.what;
    }
    // None of the refused calls changed the saved file.
    EXPECT_EQ(ClipBuilder::ReadFile(path), before);
}

}  // namespace
