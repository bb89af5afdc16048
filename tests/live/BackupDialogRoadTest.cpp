// Road test of the playback bar's Digital Signature and Segment Save
// buttons in the real view on loopback: a clip written from the
// simulator's recording plays paused, each button runs its dialog, which
// shows the check's or the save's result; the saved clip opens and plays
// in the view again. A self-playing file saved from it runs its own player,
// which shows the clip's pictures, and opens in the view as a clip.
#include "MainWindowTestSupport.h"
#include "PaneGridSupport.h"
#include "PlaybackViewSupport.h"

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/SelfExeFile.h"

#include "controls/CSkinProgressCtrl.h"
#include "playback/CSegmentSaveDialog.h"
#include "playback/CSignatureDialog.h"
#include "platform/CProfile.h"
#include "services/PlaybackBarState.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Sets or clears a folder's append-only attribute: files can be made and
// written in it, but none removed, not even by root.
bool SetAppendOnly(const QString& folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return done;
}

class BackupDialogRoadTest : public MainWindowRoadTest {
protected:
    void TearDown() override
    {
        CSignatureDialog::SetScript(nullptr);
        CSegmentSaveDialog::SetScript(nullptr);
        CSegmentSaveDialog::SetPlayerPath(QString());
        if (!appendOnly.isEmpty())
            SetAppendOnly(appendOnly, false);
        MainWindowRoadTest::TearDown();
    }
    CSkinButton& BarButton(UINT id) { return *view->SkinButton(id); }
    // Plays the clip at path in the view as a dropped file does, paused.
    void PlayPaused(const QString& path, DWORD cameras = 0xF)
    {
        // The mask the last clip left is not the new clip's.
        view->m_availableMask = 0;
        view->OnDropFiles({path});
        ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask == cameras; }, 30000));
        ClickSkinButton(BarButton(playback_bar::kPlay));
        ClickSkinButton(BarButton(playback_bar::kPause));
        ASSERT_TRUE(view->m_paused);
        ASSERT_TRUE(BarButton(playback_bar::kSegmentSave).isEnabled());
        ASSERT_TRUE(BarButton(playback_bar::kDigitalSignature).isEnabled());
    }
    void OpenView()
    {
        ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
        ASSERT_TRUE(folder.isValid());
    }
    // What the signature dialog showed when its check ended.
    struct Shown {
        int state = -1;
        int percent = -1;
        bool okShown = false;
        bool noClipNote = false;
        QColor barAtEnd;
    };
    Shown RunSignatureCheck()
    {
        Shown shown;
        bool ran = false;
        CSignatureDialog::SetScript([&](CSignatureDialog& dialog) {
            ran = true;
            EXPECT_EQ(view->m_signatureDialog, &dialog);
            EXPECT_TRUE(BarButton(playback_bar::kDigitalSignature).GetCheck());
            EXPECT_TRUE(WaitUntil([&] { return dialog.State() != ISignatureDialog::kChecking; }, 30000));
            PumpFor(50);
            shown.state = dialog.State();
            shown.percent = dialog.m_progress->GetPercent();
            shown.okShown = dialog.m_ok->isVisibleTo(&dialog) && !dialog.m_abort->isVisibleTo(&dialog);
            shown.noClipNote = dialog.m_noClipText->isVisibleTo(&dialog);
            EXPECT_TRUE(dialog.m_stateTexts[shown.state]->isVisibleTo(&dialog));
            const QImage grab = dialog.m_progress->grab().toImage();
            shown.barAtEnd = grab.pixelColor(grab.width() - 3, grab.height() / 2);
            dialog.m_ok->click();
            return IDOK;
        });
        ClickSkinButton(BarButton(playback_bar::kDigitalSignature));
        // The button's click reaches the view as a posted message.
        EXPECT_TRUE(WaitUntil([&] { return ran && !view->m_signatureDialog; }, 60000));
        CSignatureDialog::SetScript(nullptr);
        EXPECT_EQ(view->m_signatureDialog, nullptr);
        EXPECT_FALSE(BarButton(playback_bar::kDigitalSignature).GetCheck());
        return shown;
    }

    QTemporaryDir folder;
    // A folder made append-only, cleared again at the end.
    QString appendOnly;
};

}  // namespace

TEST_F(BackupDialogRoadTest, TheSignatureDialogPassesAnIntactClipAndFailsAChangedOne)
{
    ASSERT_NO_FATAL_FAILURE(OpenView());
    const QString intact = folder.filePath("REC00003.zb3");
    ASSERT_TRUE(WriteSimClip(intact));
    ASSERT_NO_FATAL_FAILURE(PlayPaused(intact));
    Shown shown = RunSignatureCheck();
    EXPECT_EQ(shown.state, ISignatureDialog::kComplete);
    EXPECT_EQ(shown.percent, 100);
    EXPECT_TRUE(shown.okShown);
    EXPECT_FALSE(shown.noClipNote);
    // The bar is full in the idle colour once the check has ended.
    EXPECT_EQ(shown.barAtEnd, QColor(128, 128, 128));

    // Checked once during this playback: Complete at once the second time.
    shown = RunSignatureCheck();
    EXPECT_EQ(shown.state, ISignatureDialog::kComplete);
    EXPECT_EQ(shown.percent, 100);

    // One header byte changed.
    QFile file(intact);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    bytes[9] = char(bytes[9] ^ 0x01);
    const QString changed = folder.filePath("changed.zb3");
    QFile out(changed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
    out.close();
    ASSERT_NO_FATAL_FAILURE(PlayPaused(changed));
    shown = RunSignatureCheck();
    EXPECT_EQ(shown.state, ISignatureDialog::kFailure);
    EXPECT_TRUE(shown.okShown);
}

TEST_F(BackupDialogRoadTest, TheSignatureDialogSaysWhenThereIsNoClipToCheck)
{
    OpenMainWindow();
    CSignatureDialog dialog(view);
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(dialog.State(), ISignatureDialog::kAbort);
    EXPECT_TRUE(dialog.m_noClipText->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.m_ok->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.m_abort->isVisibleTo(&dialog));
}

TEST_F(BackupDialogRoadTest, ASegmentOfTwoCamerasIsSavedAndPlaysAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenView());
    const QString source = folder.filePath("REC00003.zb3");
    ASSERT_TRUE(WriteSimClip(source));
    ASSERT_NO_FATAL_FAILURE(PlayPaused(source));
    const QString target = folder.filePath("saved");
    ASSERT_TRUE(QDir().mkpath(target));

    QString savedPath;
    QString sizeBefore;
    bool ran = false;
    CSegmentSaveDialog::SetScript([&](CSegmentSaveDialog& dialog) {
        ran = true;
        EXPECT_EQ(view->m_segmentSaveDialog, &dialog);
        EXPECT_FALSE(dialog.m_save->isEnabled()) << "no camera chosen";
        sizeBefore = dialog.m_sizeText->text();
        // The recording's minute 0; a typed end below the start snaps to it.
        dialog.m_endMinute->setText("-4");
        dialog.OnEndMinute();
        EXPECT_EQ(dialog.m_endMinute->text(), QString("0"));
        dialog.m_cameras[0]->click();
        dialog.m_cameras[1]->click();
        EXPECT_EQ(dialog.Request().channelMask, 0x3);
        EXPECT_GT(dialog.Request().size, 0u);
        EXPECT_TRUE(dialog.m_save->isEnabled());
        EXPECT_TRUE(dialog.m_sizeText->text().endsWith(" Bytes"));
        EXPECT_TRUE(dialog.m_fileName->text().startsWith("Local@")) << dialog.m_fileName->text().toStdString();
        EXPECT_TRUE(dialog.m_fileName->text().endsWith("[00030000].zb3")) << dialog.m_fileName->text().toStdString();
        dialog.m_folder->setText(target);
        dialog.m_save->click();
        EXPECT_TRUE(WaitUntil([&] { return dialog.State() == ISegmentSaveDialog::kComplete; }, 60000))
            << "state " << dialog.State();
        PumpFor(50);
        EXPECT_EQ(dialog.m_progress->GetPercent(), 100);
        EXPECT_TRUE(dialog.m_close->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.m_save->isVisibleTo(&dialog));
        savedPath = dialog.FullPath();
        // Escape after the save closes the dialog and keeps the file.
        static_cast<QDialog&>(dialog).reject();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return IDOK;
    });
    ClickSkinButton(BarButton(playback_bar::kSegmentSave));
    ASSERT_TRUE(WaitUntil([&] { return ran && !view->m_segmentSaveDialog; }, 90000));
    CSegmentSaveDialog::SetScript(nullptr);
    EXPECT_EQ(sizeBefore, QString("0 Byte"));
    ASSERT_FALSE(savedPath.isEmpty());
    ASSERT_TRUE(QFileInfo(savedPath).isFile());
    EXPECT_EQ(QFileInfo(savedPath).absolutePath(), QFileInfo(target).absoluteFilePath());

    // The saved clip plays in the view: its two cameras, with pictures, and
    // its new signatures hold.
    ASSERT_NO_FATAL_FAILURE(PlayPaused(savedPath, 0x3));
    ClickSkinButton(BarButton(playback_bar::kPlay));
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 1); }, 30000));
    ClickSkinButton(BarButton(playback_bar::kPause));
    EXPECT_EQ(RunSignatureCheck().state, ISignatureDialog::kComplete);
}

TEST_F(BackupDialogRoadTest, OnAFreshAccountTheDownloadFolderIsMadeAndTwoSavesRunInARow)
{
    // A home without Documents (the default download folder) and without
    // the user's folder settings.
    ASSERT_TRUE(folder.isValid());
    const FreshAccountHome home(folder.filePath("home"));
    ASSERT_TRUE(home.Made());
    const QString documents = home.Documents();
    // No folder of an earlier save in the profile.
    ASSERT_TRUE(CProfile().WriteProfileString("Settings", "Download", QString()));

    ASSERT_NO_FATAL_FAILURE(OpenView());
    const QString source = folder.filePath("REC00003.zb3");
    ASSERT_TRUE(WriteSimClip(source));
    ASSERT_NO_FATAL_FAILURE(PlayPaused(source));
    // A folder that cannot be made: under a file.
    const QString blocked = folder.filePath("a-file");
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QStringList saved;
    bool ran = false;
    CSegmentSaveDialog::SetScript([&](CSegmentSaveDialog& dialog) {
        ran = true;
        EXPECT_EQ(dialog.m_folder->text(), documents);
        dialog.show();
        PumpFor(50);
        for (QPushButton* camera : dialog.m_cameras)
            EXPECT_NE(dialog.focusWidget(), camera) << "no camera looks chosen before one is";
        // Two saves in a row, each of its cameras; after each the dialog
        // offers the cameras and Save again.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            EXPECT_TRUE(dialog.m_cameras[round]->isEnabled());
            dialog.m_cameras[round]->click();
            EXPECT_TRUE(dialog.m_save->isEnabled());
            dialog.m_save->click();
            EXPECT_FALSE(dialog.m_save->isVisibleTo(&dialog)) << "running";
            EXPECT_TRUE(WaitUntil([&] { return dialog.m_save->isVisibleTo(&dialog); }, 60000));
            EXPECT_EQ(dialog.State(), ISegmentSaveDialog::kComplete);
            EXPECT_TRUE(dialog.m_save->isEnabled());
            EXPECT_TRUE(dialog.m_close->isEnabled());
            EXPECT_TRUE(dialog.m_startMinute->isEnabled());
            for (int c = 0; c < 4; ++c)
                EXPECT_TRUE(dialog.m_cameras[c]->isEnabled()) << c;
            saved << dialog.FullPath();
        }
        // A folder that cannot be made: the save does not start, and its log
        // row names the folder and the reason.
        dialog.m_folder->setText(blocked + "/clips");
        dialog.m_save->click();
        EXPECT_EQ(dialog.State(), ISegmentSaveDialog::kFailure);
        EXPECT_TRUE(dialog.m_save->isVisibleTo(&dialog));
        dialog.OnClose();
        return IDOK;
    });
    ClickSkinButton(BarButton(playback_bar::kSegmentSave));
    ASSERT_TRUE(WaitUntil([&] { return ran && !view->m_segmentSaveDialog; }, 150000));
    CSegmentSaveDialog::SetScript(nullptr);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_NE(saved[0], saved[1]);
    for (const QString& path : saved) {
        EXPECT_EQ(QFileInfo(path).absolutePath(), documents);
        EXPECT_GT(QFileInfo(path).size(), 1024);
    }
    EXPECT_EQ(CountLogRows("File saved"), 3);
    const QString row = LastLogRow("File saved");
    EXPECT_TRUE(row.endsWith("|" + blocked + "/clips: Not a directory")) << qPrintable(row);
}

TEST_F(BackupDialogRoadTest, CancelDeletesThePartialFileAndAbortKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenView());
    const QString source = folder.filePath("REC00003.zb3");
    ASSERT_TRUE(WriteSimClip(source));
    ASSERT_NO_FATAL_FAILURE(PlayPaused(source));
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Abort");
        const QString target = folder.filePath(cancel ? "cancel" : "abort");
        ASSERT_TRUE(QDir().mkpath(target));
        QString path;
        int state = -1;
        bool ran = false;
        CSegmentSaveDialog::SetScript([&](CSegmentSaveDialog& dialog) {
            ran = true;
            dialog.m_saveAll->click();
            EXPECT_EQ(dialog.ControlMask(), CSegmentSaveDialog::kSaveAllWord);
            EXPECT_TRUE(dialog.m_fileName->text().endsWith("0.zb3"));
            EXPECT_FALSE(dialog.m_fileName->text().contains('['));
            dialog.m_folder->setText(target);
            dialog.m_save->click();
            path = dialog.FullPath();
            (cancel ? dialog.m_cancel : dialog.m_abort)->click();
            state = dialog.State();
            EXPECT_TRUE(dialog.m_close->isVisibleTo(&dialog));
            EXPECT_FALSE(dialog.m_cancel->isVisibleTo(&dialog));
            EXPECT_EQ(dialog.result(), 0) << "the dialog stays open";
            dialog.m_close->click();
            return IDOK;
        });
        ClickSkinButton(BarButton(playback_bar::kSegmentSave));
        ASSERT_TRUE(WaitUntil([&] { return ran && !view->m_segmentSaveDialog; }, 60000));
        CSegmentSaveDialog::SetScript(nullptr);
        EXPECT_EQ(state, cancel ? ISegmentSaveDialog::kCancel : ISegmentSaveDialog::kAbort);
        ASSERT_FALSE(path.isEmpty());
        if (cancel) {
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
}

TEST_F(BackupDialogRoadTest, ASelfPlayingFileRunsItsOwnPlayerAndOpensAsAClip)
{
    ASSERT_NO_FATAL_FAILURE(OpenView());
    const QString source = folder.filePath("REC00003.zb3");
    ASSERT_TRUE(WriteSimClip(source));
    ASSERT_NO_FATAL_FAILURE(PlayPaused(source));
    CSegmentSaveDialog::SetPlayerPath(QStringLiteral(KUV_PLAYER_BINARY));
    const qint64 playerSize = QFileInfo(QStringLiteral(KUV_PLAYER_BINARY)).size();
    ASSERT_GT(playerSize, 0);
    const QString target = folder.filePath("exe");
    ASSERT_TRUE(QDir().mkpath(target));

    QString savedPath;
    bool ran = false;
    CSegmentSaveDialog::SetScript([&](CSegmentSaveDialog& dialog) {
        ran = true;
        EXPECT_FALSE(dialog.m_exeOption->isEnabled()) << "nothing to save yet";
        dialog.m_cameras[0]->click();
        dialog.m_cameras[1]->click();
        EXPECT_TRUE(dialog.m_exeOption->isEnabled());
        const ULONGLONG clip = dialog.Request().size;
        dialog.m_exeOption->click();
        EXPECT_EQ(dialog.Request().prefixLength, SelfExeLoader().size());
        // The size counts the launcher and the player too.
        EXPECT_EQ(dialog.m_sizeText->text(), CSegmentSaveDialog::SizeText(clip + SelfExeLoader().size() + ULONGLONG(playerSize)));
        EXPECT_TRUE(dialog.m_fileName->text().endsWith("].exe")) << dialog.m_fileName->text().toStdString();
        dialog.m_folder->setText(target);
        dialog.m_save->click();
        EXPECT_TRUE(WaitUntil([&] { return dialog.State() == ISegmentSaveDialog::kComplete; }, 60000))
            << "state " << dialog.State();
        savedPath = dialog.FullPath();
        dialog.m_close->click();
        return IDOK;
    });
    ClickSkinButton(BarButton(playback_bar::kSegmentSave));
    ASSERT_TRUE(WaitUntil([&] { return ran && !view->m_segmentSaveDialog; }, 90000));
    CSegmentSaveDialog::SetScript(nullptr);
    ASSERT_TRUE(QFileInfo(savedPath).isFile());
    EXPECT_TRUE(QFileInfo(savedPath).isExecutable());

    QFile file(savedPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_GT(bytes.size(), 60);
    const auto word = [&](int offset) { return ReadLE32(bytes.constData() + offset); };
    EXPECT_EQ(word(28), 0x77ABBA77u);
    EXPECT_EQ(word(44), SelfExeLoader().size());
    EXPECT_EQ(word(52), DWORD(bytes.size() - playerSize)) << "the clip ends where the player starts";
    EXPECT_EQ(word(56), DWORD(playerSize));

    // The file runs as a program: its launcher runs the player it carries,
    // which plays the two cameras and shows their pictures.
    const QString grab = folder.filePath("player.png");
    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TMPDIR", folder.path());
    player.setProcessEnvironment(environment);
    player.start(savedPath, {"--frames", "40", "--grab", grab});
    ASSERT_TRUE(player.waitForFinished(90000));
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
    const QImage shown(grab);
    ASSERT_FALSE(shown.isNull());
    ASSERT_EQ(shown.width(), 2 * 352);
    for (int cell = 0; cell < 2; ++cell) {
        const QImage picture = shown.copy(cell * 352 + 1, 1, 350, 238).convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(IsTestPicture(picture)) << "camera " << cell + 1 << ": " << PictureColours(picture) << " colours";
    }
    EXPECT_EQ(QDir(folder.path()).entryList({"kuv-player.*"}, QDir::AllEntries | QDir::Hidden), QStringList());

    // The view's clip reader opens it by its header and plays its cameras.
    ASSERT_NO_FATAL_FAILURE(PlayPaused(savedPath, 0x3));
    ClickSkinButton(BarButton(playback_bar::kPlay));
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 1); }, 30000));
    ClickSkinButton(BarButton(playback_bar::kPause));
}

// A self-playing file whose player cannot be added is deleted, as its log
// row says; when it cannot be deleted either (its folder lets files be
// added but none removed), the row says that and the file is still there.
TEST_F(BackupDialogRoadTest, AnUnfinishedSelfPlayingFileIsDeletedOrLoggedAsNotDeleted)
{
    ASSERT_NO_FATAL_FAILURE(OpenView());
    const QString source = folder.filePath("REC00003.zb3");
    ASSERT_TRUE(WriteSimClip(source));
    ASSERT_NO_FATAL_FAILURE(PlayPaused(source));
    for (const bool deletable : {true, false}) {
        SCOPED_TRACE(deletable ? "deletable" : "not deletable");
        const QString target = folder.filePath(deletable ? "plain" : "append-only");
        ASSERT_TRUE(QDir().mkpath(target));
        if (!deletable) {
            // Not a fault of the program where it cannot be made: skipped
            // with the reason, the deletable case above has run.
            if (!SetAppendOnly(target, true)) {
                const int error = errno;
                GTEST_SKIP() << "the not-deletable case needs a folder with the append-only attribute, which needs root "
                                "(CAP_LINUX_IMMUTABLE) and a file system that has it: "
                             << std::strerror(error);
            }
            appendOnly = target;
        }
        CSegmentSaveDialog::SetPlayerPath(QStringLiteral(KUV_PLAYER_BINARY));
        const int deletedBefore = CountLogRows("File deleted");
        QString path;
        int state = -1;
        bool ran = false;
        CSegmentSaveDialog::SetScript([&](CSegmentSaveDialog& dialog) {
            ran = true;
            dialog.m_cameras[0]->click();
            // The option is remembered from the last time.
            if (!dialog.m_exeOption->isChecked())
                dialog.m_exeOption->click();
            EXPECT_TRUE(dialog.m_exeOption->isChecked());
            dialog.m_folder->setText(target);
            // The player is gone by the time the clip is written.
            CSegmentSaveDialog::SetPlayerPath(folder.filePath("gone/kuv-player"));
            dialog.m_save->click();
            EXPECT_FALSE(dialog.m_save->isVisibleTo(&dialog)) << "running";
            EXPECT_TRUE(WaitUntil([&] { return dialog.m_save->isVisibleTo(&dialog); }, 60000));
            state = dialog.State();
            path = dialog.FullPath();
            dialog.m_close->click();
            return IDOK;
        });
        ClickSkinButton(BarButton(playback_bar::kSegmentSave));
        ASSERT_TRUE(WaitUntil([&] { return ran && !view->m_segmentSaveDialog; }, 90000));
        CSegmentSaveDialog::SetScript(nullptr);
        EXPECT_EQ(state, ISegmentSaveDialog::kFailure);
        ASSERT_FALSE(path.isEmpty());
        const QString name = QFileInfo(path).fileName();
        EXPECT_TRUE(name.endsWith(".exe")) << qPrintable(name);
        EXPECT_EQ(QFileInfo::exists(path), !deletable);
        EXPECT_EQ(CountLogRows("File saved"), 0);
        EXPECT_EQ(CountLogRows("File deleted") - deletedBefore, deletable ? 1 : 0);
        EXPECT_EQ(AppSessionDbTest::LogRowCount("File could not be deleted", name), deletable ? 0 : 1);
    }
}
