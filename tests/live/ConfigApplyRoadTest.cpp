// The Control mode's configuration on a DVR simulator on loopback: the block
// read through the setup session is edited, applied and read back equal;
// the Load/Save window saves it as a configuration file and as the HTML
// report, loads it again, loads a slot of the DVR and lets the view go when
// it closes.
#include "MainWindowTestSupport.h"
#include "remotesetup/HtmlCheck.h"

#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrSystemConfig.h"
#include "platform/CodePage.h"
#include "remotesetup/CConfigLoadSaveDialog.h"
#include "remotesetup/ConfigFile.h"
#include "services/DownloadFolder.h"
#include "services/WindowHelpers.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

#include <cstring>

namespace {

// The bytes of a part that travel: all but the wire-only check value.
bool SamePart(const BYTE* a, const BYTE* b, std::size_t size)
{
    return std::memcmp(a, b, size - 4) == 0;
}

class ConfigApplyRoadTest : public MainWindowRoadTest {
protected:
    void TearDown() override
    {
        if (view && view->m_configLoadSaveWindow)
            delete view->m_configLoadSaveWindow;
        MainWindowRoadTest::TearDown();
    }

    // The user's DVR logged in and set up: its block read through the
    // session into the view.
    void OpenSetupSession()
    {
        StartWithAutoLoginDvr();
        session = view->m_sessions.front()->session.get();
        ASSERT_TRUE(WaitUntil([&] { return (session->GetStateFlags() & DSF_LOGGED_IN) != 0; }, 10000));
        view->m_setupSession = session;
        session->m_configValid = 0;
        ASSERT_TRUE(session->RequestConfig(0));
        ASSERT_TRUE(WaitUntil([&] { return session->m_configValid != 0; }));
        view->m_configBlock = session->m_configCopy;
        // The block names the port the DVR listens on.
        ASSERT_EQ(view->m_configBlock.Port(), simulator->Port());
    }

    CAppDvrSession* session = nullptr;
};

TEST_F(ConfigApplyRoadTest, AppliedBlockIsReadBackEqual)
{
    OpenSetupSession();
    DvrConfigBlock& block = view->m_configBlock;
    DvrSystemConfig& system = SystemConfig(block);
    DvrCameraConfig& camera = CameraConfig(block);
    std::memcpy(system.systemName, "ROAD TEST DVR 16", 16);
    std::memcpy(system.users[3].name, "operator", 8);
    std::memcpy(system.users[3].password, "5678", 4);
    system.users[3].rights = DvrUserRights::kNetView | DvrUserRights::kNetSearch;
    system.timeZone = -300;
    std::memset(camera.label[2], 0, 16);
    std::memcpy(camera.label[2], "Gate 2", 6);
    camera.image[2].brightness = 204;
    ResetRecordDefaults(camera, 16, 3, false, 0xFFFF);
    // What the DVR keeps: a camera entry's byte 3 is cleared on the way.
    DvrConfigBlock expected = block;
    for (int c = 0; c < DvrConfigBlock::kCameras; ++c)
        expected.CameraEntry(c)[3] = 0;

    prompt->AnswerMessageBox(IDYES);
    view->m_controlButtons[CKUVView::kConfigApply].SetCheck(true);
    session->m_configValid = 0;
    view->OnConfigApply(0);

    ASSERT_EQ(prompt->Questions().size(), 1);
    EXPECT_EQ(prompt->Questions()[0].text, "Do you want to apply the current configuration?");
    EXPECT_EQ(prompt->Questions()[0].caption, "Question");
    EXPECT_EQ(prompt->Questions()[0].flags, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_FALSE(view->m_controlButtons[CKUVView::kConfigApply].GetCheck());
    EXPECT_EQ(block.setupId, 0u);
    EXPECT_EQ(AppSessionDbTest::LogRowCount("DVR configuration applied", "Current config"), 1);

    // The session reads the configuration back after the write.
    // (Other reads and status replies may arrive first.)
    ASSERT_TRUE(WaitUntil([&] { return simulator->Commands().CameraWrites() == 1; }, 10000));
    EXPECT_EQ(simulator->Commands().SystemWrites(), 1);
    EXPECT_TRUE(WaitUntil([&] {
        return SamePart(session->m_configCopy.system, expected.system, DvrConfigBlock::kSystemSize)
            && SamePart(session->m_configCopy.camera, expected.camera, DvrConfigBlock::kCameraSize);
    }, 10000));
    const DvrConfigBlock back = session->m_configCopy;
    EXPECT_EQ(SystemConfig(back).SystemName(), "ROAD TEST DVR 16");
    EXPECT_EQ(CameraConfig(back).motion[5].setCells, 396);
    const DvrConfigBlock stored = simulator->Commands().StoredConfig();
    EXPECT_TRUE(SamePart(stored.camera, expected.camera, DvrConfigBlock::kCameraSize));

    // The DVR keeps what was applied: its next information record (the
    // session refreshes it now and then) names the new title and name.
    ASSERT_TRUE(session->RequestDvrInfo());
    EXPECT_TRUE(WaitUntil([&] {
        const DvrInfoRecord* info = session->GetDvrInfo();
        return info && std::string(info->titles[2], strnlen(info->titles[2], 16)) == "Gate 2"
            && std::string(info->name, strnlen(info->name, 16)) == "ROAD TEST DVR 16";
    }));
}

TEST_F(ConfigApplyRoadTest, NothingSentNothingLogged)
{
    OpenSetupSession();
    prompt->AnswerMessageBox(IDNO);
    view->m_controlButtons[CKUVView::kConfigApply].SetCheck(true);
    view->OnConfigApply(0);
    EXPECT_FALSE(view->m_controlButtons[CKUVView::kConfigApply].GetCheck());

    // The DVR goes away: Yes sends nothing and logs nothing.
    simulator.reset();
    ASSERT_TRUE(WaitUntil([&] { return (session->GetStateFlags() & DSF_LOGGED_IN) == 0; }, 10000));
    prompt->AnswerMessageBox(IDYES);
    view->OnConfigApply(0);
    EXPECT_EQ(prompt->Questions().size(), 2);
    EXPECT_EQ(AppSessionDbTest::LogRowCount("DVR configuration applied", "Current config"), 0);
}

// On a fresh account the folder shown as Directory (the documents folder)
// does not exist yet: Save (file) makes it and its chooser starts there.
TEST_F(ConfigApplyRoadTest, SaveFileOnAFreshAccountStartsInTheDirectoryFolderAndMakesIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const FreshAccountHome home(folder.filePath("home"));
    ASSERT_TRUE(home.Made());
    const QString documents = home.Documents();
    // No folder of an earlier save in the profile.
    ASSERT_TRUE(StoreDownloadFolder(QString()));
    ASSERT_NO_FATAL_FAILURE(OpenSetupSession());

    view->OnConfigLoadSave(0);
    auto* dialog = dynamic_cast<CConfigLoadSaveDialog*>(view->m_configLoadSaveWindow);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_folderEdit->text(), documents);
    EXPECT_FALSE(QFileInfo::exists(documents));

    const QString path = documents + "/fresh.cfg";
    prompt->AnswerSaveFileAs(path, "Config Files(.cfg) (*.cfg)");
    dialog->OnFileSave();
    ASSERT_EQ(prompt->Questions().size(), 1);
    const PromptQuestion save = prompt->Questions().last();
    EXPECT_EQ(save.kind, PromptKind::SaveFile);
    EXPECT_EQ(save.folder, documents);
    EXPECT_TRUE(QFileInfo(documents).isDir());
    // The configuration file is written there.
    EXPECT_EQ(QFile(path).size(), 5184);
    EXPECT_EQ(dialog->m_folderEdit->text(), documents);
    EXPECT_EQ(dialog->m_fileNameEdit->text(), "fresh.cfg");
    EXPECT_EQ(AppSessionDbTest::LogRowCount("File saved", "fresh.cfg"), 1);
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
}

TEST_F(ConfigApplyRoadTest, ANamedUserWithoutPasswordIsNeverSentToTheDvr)
{
    OpenSetupSession();
    DvrUserRecord& user = SystemConfig(view->m_configBlock).users[4];
    std::memset(&user, 0, sizeof user);
    std::memcpy(user.name, "guest", 5);
    simulator->ClearReceived();

    // Config Apply and Save into a slot of the Load/Save window both stop
    // with the same warning naming the user; nothing goes out.
    prompt->AnswerMessageBox(IDYES);
    prompt->AnswerMessageBox(IDOK);
    view->OnConfigApply(0);
    view->OnConfigLoadSave(0);
    auto* dialog = dynamic_cast<CConfigLoadSaveDialog*>(view->m_configLoadSaveWindow);
    ASSERT_NE(dialog, nullptr);
    dialog->m_slotList->setCurrentIndex(3);
    dialog->OnSlotChanged(3);
    prompt->AnswerMessageBox(IDOK);
    dialog->OnRemoteSave();
    const QList<PromptQuestion> asked = prompt->Questions();
    ASSERT_EQ(asked.size(), 3);
    for (const PromptQuestion& warning : {asked[1], asked[2]}) {
        EXPECT_TRUE(warning.text.endsWith("\nguest")) << qPrintable(warning.text);
        EXPECT_EQ(warning.caption, "Warning");
    }
    PumpFor(300);
    EXPECT_EQ(simulator->CountReceived(CMD_CONFIG_SYSTEM_WRITE), 0);
    EXPECT_EQ(simulator->CountReceived(CMD_CONFIG_CAMERA_WRITE), 0);
    EXPECT_EQ(AppSessionDbTest::LogRowCount("DVR configuration saved", "3"), 0);

    // With a password the slot is written.
    std::memcpy(user.password, "4321", 4);
    dialog->OnRemoteSave();
    EXPECT_TRUE(WaitUntil([&] { return simulator->CountReceived(CMD_CONFIG_CAMERA_WRITE) == 1; }));
    EXPECT_EQ(AppSessionDbTest::LogRowCount("DVR configuration saved", "3"), 1);
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
}

TEST_F(ConfigApplyRoadTest, LoadSaveWindowSavesLoadsAndLetsGo)
{
    OpenSetupSession();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(StoreDownloadFolder(folder.path()));
    const int primary = GetPrimaryDisplayIndex();
    view->m_eventMonitor = primary;

    view->OnConfigLoadSave(0);
    auto* dialog = dynamic_cast<CConfigLoadSaveDialog*>(view->m_configLoadSaveWindow);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(view->m_controlButtons[CKUVView::kConfigLoadSave].GetCheck());
    EXPECT_EQ(view->m_eventMonitor, -1);
    EXPECT_EQ(dialog->m_folderEdit->text(), folder.path());
    EXPECT_EQ(dialog->m_slotList->count(), 11);
    EXPECT_EQ(dialog->m_slotList->itemText(0), "Current");
    EXPECT_EQ(dialog->m_slotList->itemText(10), "Default");
    EXPECT_FALSE(dialog->m_remoteSave->isEnabled());
    // The window as drawn: its groups, labels, edits and buttons.
    const QImage picture = dialog->grab().toImage();
    ASSERT_EQ(picture.size(), QSize(498, 292));
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 4);
    // The tab hides and shows it again.
    view->m_controlButtons[CKUVView::kConfigLoadSave].SetCheck(false);
    view->OnConfigLoadSave(0);
    EXPECT_FALSE(dialog->isVisible());
    view->m_controlButtons[CKUVView::kConfigLoadSave].SetCheck(true);
    view->OnConfigLoadSave(0);
    EXPECT_TRUE(dialog->isVisible());

    // Save as a configuration file, in capitals.
    const QString path = folder.filePath("saved.CFG");
    prompt->AnswerSaveFileAs(path, "Config Files(.cfg) (*.cfg)");
    dialog->OnFileSave();
    const PromptQuestion save = prompt->Questions().last();
    EXPECT_EQ(save.initialName, MakeConfigFileName(session->m_name, session->GetDvrInfo(), view->m_configBlock.status));
    EXPECT_TRUE(save.initialName.endsWith(".cfg"));
    EXPECT_EQ(save.folder, folder.path());
    EXPECT_EQ(dialog->m_fileNameEdit->text(), "saved.CFG");
    EXPECT_EQ(QFile(path).size(), 5184);
    EXPECT_EQ(AppSessionDbTest::LogRowCount("File saved", "saved.CFG"), 1);

    // Loaded into an edited block: the saved parts come back.
    const DvrConfigBlock saved = view->m_configBlock;
    CameraConfig(view->m_configBlock).image[0].contrast = 3;
    std::memcpy(SystemConfig(view->m_configBlock).systemName, "CHANGED", 8);
    prompt->AnswerOpenFile(path);
    dialog->OnFileLoad();
    EXPECT_EQ(std::memcmp(&view->m_configBlock, &saved, sizeof(DvrConfigBlock)), 0);
    EXPECT_EQ(AppSessionDbTest::LogRowCount("DVR configuration load", "saved.CFG"), 1);
    EXPECT_EQ(prompt->UnexpectedCount(), 0);

    // Any other name writes the HTML report of the block, which a browser
    // reads with the DVR's texts.
    prompt->AnswerSaveFileAs(folder.filePath("saved.htm"), "HTML Files(.htm) (*.htm)");
    dialog->OnFileSave();
    EXPECT_EQ(dialog->m_fileNameEdit->text(), "saved.htm");
    EXPECT_EQ(AppSessionDbTest::LogRowCount("File saved", "saved.htm"), 1);
    QFile report(folder.filePath("saved.htm"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const ParsedHtml page = ParseHtml(report.readAll());
    EXPECT_EQ(page.problems, QStringList());
    const DvrConfigBlock& shown = view->m_configBlock;
    const QString dvrName = QString::fromStdString(SystemConfig(shown).SystemName());
    const QString label = FromCodePage(CameraConfig(shown).label[0], 16);
    ASSERT_FALSE(dvrName.isEmpty());
    ASSERT_FALSE(label.isEmpty());
    EXPECT_TRUE(page.HasCell(dvrName));
    EXPECT_TRUE(page.HasCell(label));
    EXPECT_TRUE(page.HasCell("********"));
    // A report that cannot be written is told, and nothing is logged.
    const QString unwritable = folder.filePath("missing/saved.htm");
    prompt->AnswerSaveFileAs(unwritable, "HTML Files(.htm) (*.htm)");
    prompt->AnswerMessageBox(IDOK);
    dialog->OnFileSave();
    const PromptQuestion told = prompt->Questions().last();
    EXPECT_EQ(told.text, "The configuration report could not be written.\n" + unwritable);
    EXPECT_EQ(told.caption, "Warning");
    EXPECT_TRUE(dialog->m_fileNameEdit->text().isEmpty());
    EXPECT_EQ(AppSessionDbTest::LogRowCount("File saved", "saved.htm"), 1);
    EXPECT_EQ(prompt->UnexpectedCount(), 0);

    // A stored slot of the DVR: asked for by number; the current one and the
    // default cannot be overwritten from here.
    dialog->m_slotList->setCurrentIndex(3);
    dialog->OnSlotChanged(3);
    EXPECT_TRUE(dialog->m_remoteSave->isEnabled());
    dialog->OnRemoteLoad();
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<DWORD> ids = simulator->Commands().SetupIds();
        return !ids.empty() && ids.back() == 3;
    }));
    EXPECT_EQ(AppSessionDbTest::LogRowCount("DVR configuration load", "Current config"), 1);
    dialog->OnSlotChanged(10);
    EXPECT_FALSE(dialog->m_remoteSave->isEnabled());

    // Escape: the window goes and the view has its tab and event monitor back.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(view->m_configLoadSaveWindow, nullptr);
    EXPECT_FALSE(view->m_controlButtons[CKUVView::kConfigLoadSave].GetCheck());
    EXPECT_EQ(view->m_eventMonitor, primary);
    QPointer<QWidget> gone(dialog);
    // (Deferred deletes wait for an event loop; the test has none running.)
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone.isNull();
    }));

    // The next press makes a new window; Enter in its file name ends it.
    view->OnConfigLoadSave(0);
    auto* again = dynamic_cast<CConfigLoadSaveDialog*>(view->m_configLoadSaveWindow);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    QTest::keyClick(again->m_fileNameEdit, Qt::Key_Return);
    EXPECT_EQ(view->m_configLoadSaveWindow, nullptr);
}

}  // namespace
