// The Control mode of the real view against a simulator on loopback: the
// Control tab reads the DVR's configuration and shows the System
// Information page over the panes, the tabs switch pages, the rights and
// the version decide whether Control mode opens, a page that goes leaves
// the view no pointer to it, and Control on another DVR leaves the live
// video that a rotation screen shows.
#include "ControlModeTestSupport.h"
#include "PaneTestSupport.h"
#include "WarningCapture.h"

#include "controls/ControlDefs.h"
#include "dvrlib/DvrProtocol.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "remotesetup/CDvrLogPage.h"
#include "remotesetup/CRecordSetupPage.h"
#include "remotesetup/CRemoteSetupPage.h"
#include "remotesetup/CSystemInfoPage.h"
#include "remotesetup/CSystemSetupPage.h"
#include "remotesetup/CWeekSchedulePage.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "services/FavoriteLayout.h"

#include <QFileDialog>

#include <cstring>

namespace {

class ControlModeRoadTest : public ControlModeViewTest {
protected:
    // The colour at a point of the view as it shows now.
    QColor ShownColor(QPoint at) { return view->grab().toImage().pixelColor(at); }
};

TEST_F(ControlModeRoadTest, TheControlTabReadsTheConfigurationAndShowsThePages)
{
    CAppDvrSession* session = SelectDvr(0x20, 0x00E5);
    const QPoint inPage = RemoteSetupPageRect().center();
    const QColor paneArea = ShownColor(inPage);

    view->RunButtonHandler(3073);
    EXPECT_EQ(view->m_functionMode, 2);
    EXPECT_EQ(view->m_setupSession, session);
    EXPECT_TRUE(prompt->Questions().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return OpenPage<CSystemInfoPage>() != nullptr; }));
    EXPECT_EQ(view->m_openPageIndex, 0);
    EXPECT_EQ(QByteArray(view->m_configBlock.DvrName()), QByteArray("Lobby"));
    EXPECT_EQ(view->m_openPage->geometry(), RemoteSetupPageRect());
    for (int k = 0; k < 10; ++k)
        EXPECT_TRUE(view->m_controlButtons[k].isEnabled()) << k;
    EXPECT_TRUE(view->m_controlButtons[0].GetCheck());
    EXPECT_FALSE(view->m_btnPrint.isEnabled());
    // The page covers the panes.
    EXPECT_TRUE(WaitUntil([&] { return ShownColor(inPage) != paneArea; }));
    const QColor pageColor = ShownColor(inPage);

    // Record Setup twice: one page, the button stays down.
    view->RunButtonHandler(3311);
    auto* record = OpenPage<CRecordSetupPage>();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(view->m_controlButtons[0].GetCheck());
    view->RunButtonHandler(3311);
    EXPECT_EQ(OpenPage<CRecordSetupPage>(), record);
    EXPECT_TRUE(view->m_controlButtons[1].GetCheck());
    EXPECT_EQ(view->m_openPageIndex, 1);

    // A block that arrives while a page is open refreshes that page.
    QCoreApplication::processEvents();
    const int reloads = record->ReloadCount();
    const int reads = int(simulators.back()->Commands().SetupIds().size());
    session->RequestConfig(0);
    // (A status part may reload the page first: wait for the read itself.)
    EXPECT_TRUE(WaitUntil([&] { return int(simulators.back()->Commands().SetupIds().size()) > reads; }));
    EXPECT_TRUE(WaitUntil([&] { return record->ReloadCount() > reloads; }));
    EXPECT_EQ(OpenPage<CRecordSetupPage>(), record);

    // The Log Viewer; leaving Control mode closes the page and lets its tab up.
    view->RunButtonHandler(3319);
    ASSERT_NE(OpenPage<CDvrLogPage>(), nullptr);
    EXPECT_TRUE(view->m_controlButtons[CKUVView::kLogViewer].GetCheck());
    view->RunButtonHandler(3071);
    EXPECT_EQ(view->m_functionMode, 0);
    EXPECT_TRUE(view->m_openPage.isNull());
    EXPECT_EQ(view->m_openPageIndex, -1);
    EXPECT_FALSE(view->m_controlButtons[CKUVView::kLogViewer].GetCheck());
    EXPECT_TRUE(WaitUntil([&] { return ShownColor(inPage) != pageColor; }));
    if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
        view->grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/control-road.png"));
}

TEST_F(ControlModeRoadTest, EveryPageThatGoesClearsTheViewsPointer)
{
    SelectDvr(0x20, 0x00E5);
    view->RunButtonHandler(3073);
    ASSERT_TRUE(WaitUntil([&] { return OpenPage<CSystemInfoPage>() != nullptr; }));
    // The System Setup and Schedule Setup pages too, closed or deleted.
    view->RunButtonHandler(3315);
    QPointer<QWidget> systemSetup = OpenPage<CSystemSetupPage>();
    ASSERT_FALSE(systemSetup.isNull());
    systemSetup->close();
    EXPECT_TRUE(view->m_openPage.isNull());
    EXPECT_EQ(view->m_openPageIndex, -1);
    EXPECT_FALSE(view->m_controlButtons[5].GetCheck());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(systemSetup.isNull());
    view->RunButtonHandler(3316);
    auto* schedule = OpenPage<CWeekSchedulePage>();
    ASSERT_NE(schedule, nullptr);
    delete schedule;
    EXPECT_TRUE(view->m_openPage.isNull());
    EXPECT_EQ(view->m_openPageIndex, -1);
    // A new block then opens System Information again.
    view->OnConfigBlock(&view->m_configBlock);
    EXPECT_NE(OpenPage<CSystemInfoPage>(), nullptr);
    // The status part reaches the System Information page alone.
    QCoreApplication::processEvents();
    auto* info = OpenPage<CSystemInfoPage>();
    const int reloads = info->ReloadCount();
    DvrStatusRecord status{};
    status.temperature[0] = 41;
    view->OnStatusPart(&status);
    // (Checked at once: the DVR's own status parts keep arriving.)
    EXPECT_EQ(view->m_configBlock.status.temperature[0], 41);
    QCoreApplication::processEvents();
    EXPECT_GE(info->ReloadCount(), reloads + 1);
}

TEST_F(ControlModeRoadTest, ControlOnAnotherDvrKeepsTheLiveVideoARotationScreenShows)
{
    CAppDvrSession* first = SelectDvr(0x20, 0x00E5);
    CDvrSimulator& dvr = *simulators.front();
    auto asked = [&] { return dvr.Live().StreamMask(dvr.NewestClient()); };
    view->RunButtonHandler(3073);
    ASSERT_TRUE(WaitUntil([&] { return OpenPage<CSystemInfoPage>() != nullptr; }));

    // A rotation screen shows the first DVR's cameras 1-4; its panes let go
    // of the DVR before they go.
    BITMAPINFOHEADER header = PaneHeader(176, 120);
    CVideoPane panes[4];
    FavoriteLayout layout;
    for (int i = 0; i < 4; ++i) {
        panes[i].Create(UINT(900 + i), view.get(), &header);
        layout.panes[i] = &panes[i];
    }
    struct Release {
        CAppDvrSession* session;
        ~Release() { session->ClearConsumerChannels(kConsumerRotation, 0xFFFF); }
    } release{first};
    const TreeItemData node = DvrNode(first);
    first->SetConsumerChannels(&node, kConsumerRotation, &layout);
    first->PushChannelMasks(kConsumerRotation);
    first->SetConsumerMask(kConsumerRotation, 0x000F);
    ASSERT_TRUE(WaitUntil([&] { return asked() == 0x000F; })) << asked();

    CAppDvrSession* second = SelectDvr(0x20, 0x00E5);
    view->RunButtonHandler(3073);
    ASSERT_TRUE(WaitUntil([&] { return view->m_setupSession == second && OpenPage<CSystemInfoPage>() != nullptr; }));
    PumpFor(300);
    EXPECT_TRUE(first->GetStateFlags() & DSF_LIVE_STARTED);
    EXPECT_EQ(asked(), 0x000F);
}

TEST_F(ControlModeRoadTest, LeavingControlModeClosesItsPageAndTouchesNothingGone)
{
    SelectDvr(0x20, 0x00E5);
    view->RunButtonHandler(3073);
    ASSERT_TRUE(WaitUntil([&] { return OpenPage<CSystemInfoPage>() != nullptr; }));
    QPointer<QWidget> page = view->m_openPage;
    {
        WarningCapture warnings;
        view->RunButtonHandler(3071);  // Live View
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(warnings.Containing(QStringLiteral("null receiver")).isEmpty())
            << warnings.Containing(QStringLiteral("null receiver")).toStdString();
    }
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(view->m_openPage.isNull());
    EXPECT_EQ(view->m_openPageIndex, -1);
}

// The session list lets the DVR in Control mode go (as when its row is
// deleted): its page closes once, before the session goes, and nothing is
// posted to a page already gone.
TEST_F(ControlModeRoadTest, ASessionDeletedInControlModeClosesItsPageThroughTheGuardedWay)
{
    CAppDvrSession* session = SelectDvr(0x20, 0x00E5);
    view->RunButtonHandler(3073);
    ASSERT_TRUE(WaitUntil([&] { return OpenPage<CSystemInfoPage>() != nullptr; }));
    ASSERT_EQ(view->m_setupSession, session);
    QPointer<QWidget> page = view->m_openPage;
    {
        WarningCapture warnings;
        view->DeleteSessions(session->GetDvrIndex());
        view->SetCurrentNode(nullptr, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(warnings.Containing(QStringLiteral("null receiver")).isEmpty())
            << warnings.Containing(QStringLiteral("null receiver")).toStdString();
    }
    EXPECT_TRUE(page.isNull()) << "the page is gone";
    EXPECT_TRUE(view->m_openPage.isNull());
    EXPECT_EQ(view->m_openPageIndex, -1);
    EXPECT_EQ(view->m_setupSession, nullptr);
}

// Control pressed again in Control mode opens the DVR's setup anew: the
// page it shows goes through the guarded way, and the new one comes.
TEST_F(ControlModeRoadTest, ControlPressedAgainReplacesItsPageThroughTheGuardedWay)
{
    SelectDvr(0x20, 0x00E5);
    view->RunButtonHandler(3073);
    ASSERT_TRUE(WaitUntil([&] { return OpenPage<CSystemInfoPage>() != nullptr; }));
    QPointer<QWidget> page = view->m_openPage;
    {
        WarningCapture warnings;
        view->RunButtonHandler(3073);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(warnings.Containing(QStringLiteral("null receiver")).isEmpty())
            << warnings.Containing(QStringLiteral("null receiver")).toStdString();
    }
    EXPECT_TRUE(WaitUntil([&] { return page.isNull(); })) << "the old page is gone";
    EXPECT_TRUE(WaitUntil([&] { return OpenPage<CSystemInfoPage>() != nullptr; })) << "the new page came";
    EXPECT_EQ(view->m_functionMode, 2);
}

TEST_F(ControlModeRoadTest, LeavingTheDvrCancelsAPagesFileChooserAndClosesThePage)
{
    SelectDvr(0x20, 0x00E5);
    view->RunButtonHandler(3073);
    ASSERT_TRUE(WaitUntil([&] { return OpenPage<CSystemInfoPage>() != nullptr; }));
    // A chooser the page has open is the page's child.
    auto* chooser = new QFileDialog(view->m_openPage);
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    chooser->open();
    ASSERT_TRUE(chooser->isVisible());
    bool cancelled = false;
    QObject::connect(chooser, &QDialog::rejected, [&] { cancelled = true; });
    view->SendMessage(UM_VIEW_SELECT_NODE, WPARAM(nodes.back().get()), 17);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(view->m_openPage.isNull());
    EXPECT_EQ(view->m_setupSession, nullptr);
    EXPECT_EQ(view->m_openPageIndex, -1);
}

TEST_F(ControlModeRoadTest, VersionAndRightsDecideWhetherControlModeOpens)
{
    // 1.5 suits without a question.
    SelectDvr(0x15, 0x00E5);
    view->RunButtonHandler(3073);
    EXPECT_EQ(view->m_functionMode, 2);
    EXPECT_TRUE(prompt->Questions().isEmpty());
    view->RunButtonHandler(3071);

    // 2.1 asks; Cancel stays in Live View.
    SelectDvr(0x21, 0x00E5);
    prompt->AnswerMessageBox(IDCANCEL);
    view->RunButtonHandler(3073);
    ASSERT_EQ(prompt->Questions().size(), 1);
    EXPECT_TRUE(prompt->Questions()[0].text.endsWith(QStringLiteral("\n\n-DVR Version : 2.1.x\n-KUV Version : 2.0.x")));
    EXPECT_EQ(prompt->Questions()[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(prompt->Questions()[0].flags, UINT(MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_EQ(view->m_functionMode, 0);
    EXPECT_FALSE(view->m_functionTabs[2].GetCheck());
    // OK goes on.
    prompt->AnswerMessageBox(IDOK);
    view->RunButtonHandler(3073);
    EXPECT_EQ(view->m_functionMode, 2);
    view->RunButtonHandler(3071);

    // Without the remote-setup right: the warning, and Live View stays.
    SelectDvr(0x20, DVR_RIGHT_LIVE | DVR_RIGHT_REMOTE_KEYS);
    prompt->AnswerMessageBox(IDOK);
    view->RunButtonHandler(3073);
    ASSERT_EQ(prompt->Questions().size(), 3);
    EXPECT_EQ(prompt->Questions()[2].text, QStringLiteral("This ID is not authorized to use the Remote Control!"));
    EXPECT_EQ(view->m_functionMode, 0);
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
}

TEST_F(ControlModeRoadTest, TheRightsBitsEnableTheirControls)
{
    struct Row {
        WORD rights;
        bool remoteController, logViewer, apply;
    } const rows[] = {
        {0x00E5, true, true, true},
        {0x0060 | 0x0004, false, true, false},
        {0x00E0 | 0x0001, true, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rights);
        SelectDvr(0x20, r.rights);
        view->UpdateRemoteRights();
        EXPECT_EQ(view->m_btnRemoteController.isEnabled(), r.remoteController);
        view->RunButtonHandler(3073);
        ASSERT_EQ(view->m_functionMode, 2);
        ASSERT_TRUE(WaitUntil([&] { return OpenPage<CSystemInfoPage>() != nullptr; }));
        EXPECT_EQ(view->m_controlButtons[CKUVView::kLogViewer].isEnabled(), r.logViewer);
        EXPECT_EQ(view->m_controlButtons[CKUVView::kConfigApply].isEnabled(), r.apply);
        const qsizetype closes = prompt->CloseRequests().size();
        view->UpdateRemoteRights();
        EXPECT_EQ(view->m_controlButtons[CKUVView::kLogViewer].isEnabled(), r.logViewer);
        EXPECT_EQ(view->m_controlButtons[CKUVView::kConfigApply].isEnabled(), r.apply);
        // Without bit 0 a pending Apply question is refused.
        EXPECT_EQ(prompt->CloseRequests().size() > closes, !r.apply);
        view->RunButtonHandler(3071);
    }
    // The remote-setup right withdrawn in Control mode: the warning and
    // back to Live View.
    CAppDvrSession* session = SelectDvr(0x20, 0x00E5);
    view->RunButtonHandler(3073);
    ASSERT_EQ(view->m_functionMode, 2);
    session->GetDvrInfo()->rights &= ~DVR_RIGHT_REMOTE_SETUP;
    prompt->AnswerMessageBox(IDOK);
    view->UpdateRemoteRights();
    EXPECT_EQ(prompt->Questions().last().text, QStringLiteral("This ID is not authorized to use the Remote Control!"));
    EXPECT_EQ(view->m_functionMode, 0);
    EXPECT_TRUE(view->m_openPage.isNull());
    // Without DVR information the Remote Controller goes off.
    view->SetCurrentNode(nullptr, nullptr);
    view->UpdateRemoteRights();
    EXPECT_FALSE(view->m_btnRemoteController.isEnabled());
}

}  // namespace
