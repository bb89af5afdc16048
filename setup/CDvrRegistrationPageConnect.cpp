// The connection test that runs before a DVR is stored, the import of what
// the DVR reports (MAC, sensors, camera titles) and the deletion of a DVR
// with everything that refers to it. All writes go to the work copy.
#include "setup/CDvrRegistrationPage.h"

#include "services/DvrModelTable.h"
#include "setup/CConnectProgressDialog.h"
#include "setup/CSetupDialog.h"
#include "setup/CSetupTreePane.h"
#include "setup/DvrRegistrationStrings.h"
#include "setup/WorkCopyIndexes.h"

#include "controls/CPropertyListCtrl.h"
#include "db/DatabaseLayer.h"
#include "db/DbTables.h"
#include "db/RecordLoaders.h"
#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "platform/CodePage.h"
#include "services/CAppDvrSession.h"
#include "services/DvrAddressResolver.h"
#include "services/ViewMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <vector>

using namespace DvrRegStrings;

namespace {

Q_LOGGING_CATEGORY(lcDvrReg, "kuv.setup.dvr")

const QString kNoMac = QStringLiteral("000000");
constexpr int kCameraTableChecks = 50;  // of 100 ms each
// Each camera title from the DVR info is read as 16 characters through FromCodePage.
constexpr int kTitleChars = 16;

// These two values are the period of the test timer and the delay between a result and the closing
// of the wait dialog; SetTestClock replaces them.
int g_tickMs = 1000;
int g_lingerMs = CDvrRegistrationPage::kResultLingerMs;


// A favourite row that no longer shows anything of its DVR.
void ClearFavoriteRow(FavCameraRecord& row)
{
    // The row is kept but emptied: the index and camera id become -1 and both texts become blank.
    row.m_DvrIndex = -1;
    SetFieldText(row.m_DvrMac, QString());
    row.m_CamId = -1;
    row.m_CamImg = 0;
    SetFieldText(row.m_CamName, QString());
}

// The text is converted to Latin-1 and at most size bytes are copied. A shorter text ends on the
// zeros that ConnectionRecord{} left, and a text of size bytes or more fills the whole field.
void CopyText(char* field, int size, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    std::memcpy(field, bytes.constData(), std::min<int>(size, static_cast<int>(bytes.size())));
}

}  // namespace

// A tick that is not positive falls back to 1000 ms, and a negative linger falls back to
// kResultLingerMs; a linger of 0 is accepted.
void CDvrRegistrationPage::SetTestClock(int tickMs, int lingerMs)
{
    g_tickMs = tickMs > 0 ? tickMs : 1000;
    g_lingerMs = lingerMs >= 0 ? lingerMs : kResultLingerMs;
}

// ---- The test ------------------------------------------------------------------------

void CDvrRegistrationPage::TestDvrConnection()
{
    // A second request while a test or its wait dialog is alive does nothing.
    if (m_testRunning || m_progress)
        return;
    // The previous session, the DVR info and the pending flag are cleared so that nothing from an
    // earlier test reaches FinishConnectTest.
    m_testSession.reset();
    m_dvrInfo = DvrInfoRecord{};
    m_resultPending = false;

    m_testSession = std::make_unique<CAppDvrSession>(int(kTestSessionId), int(kTestSessionId), GetSafeHwnd());
    ConnectionRecord record{};
    CopyText(record.userId, sizeof(record.userId), RowText(ROW_LOGIN_ID));
    // Address, port and credentials come from the value column of the rows. A port text that is
    // not a number gives 0.
    record.address = ResolveDvrAddressPumped(RowText(ROW_ADDRESS));
    record.port = static_cast<WORD>(RowText(ROW_PORT).toUInt());
    CopyText(record.password, sizeof(record.password), RowText(ROW_PASSWORD));
    m_testSession->SetConnectionRecord(record);
    // The connect is posted, so it runs once the event loop turns, which happens inside DoModal
    // below.
    m_testSession->PostMessage(UM_SESSION_CONNECT, CAppDvrSession::kConnectionTest, 0);

    const QString detail = QStringLiteral(" %1 : '%2' (%3) \r\n %4 : %5 (%6)")
                               .arg(m_list->GetItemText(ROW_NAME, 0), RowText(ROW_NAME), RowText(ROW_GROUP),
                                    m_list->GetItemText(ROW_ADDRESS, 0), RowText(ROW_ADDRESS), RowText(ROW_PORT));
    // The counter and timer start before the modal dialog so that OnTestTimer can count while the
    // dialog's loop runs.
    m_testTicks = 0;
    m_testRunning = true;
    SetTimer(kTestTimer, UINT(g_tickMs));

    // The guard detects that the page was destroyed during the nested loop of DoModal.
    QPointer<CDvrRegistrationPage> self(this);
    auto dialog = std::make_unique<CConnectProgressDialog>(nullptr);
    m_progress = dialog.get();
    m_progress->SetTexts(LoadLangString(kAttempting), detail);
    // This call blocks until the single-shot timer from OnConnectResult calls done(IDOK), or until
    // the user closes the dialog.
    m_progress->DoModal();
    if (!self)
        return;  // the page went while the dialog ran (and ended it)
    dialog.reset();
    m_progress = nullptr;
    // The timer is killed again because the user may close the dialog before any result stopped
    // it.
    KillTimer(kTestTimer);
    m_testRunning = false;
    // A result is pending only if OnConnectResult accepted one. If the dialog was closed before
    // any result arrived, the session is dropped and nothing is stored.
    if (m_resultPending)
        FinishConnectTest();
    else
        m_testSession.reset();
}

void CDvrRegistrationPage::OnTestTimer()
{
    if (!m_testRunning)
        return;
    // After kTestTimeoutTicks ticks a result of 0 is posted. It carries no kResultLoggedIn bit, so
    // it is handled as a failure, and FinishConnectTest shows the time-out text because
    // m_testTicks is then past the limit.
    if (++m_testTicks > kTestTimeoutTicks) {
        KillTimer(kTestTimer);
        PostMessage(UM_SESSION_RESULT, 0, 0);
    }
}

void CDvrRegistrationPage::OnConnectResult(WPARAM wParam, LPARAM)
{
    // One result per test: the session's or the time-out's, whichever comes
    // first. The test ends here, before anything else is handled.
    if (!m_testRunning || m_resultPending)
        return;
    // The stored wParam is what FinishConnectTest reads later. The flag also makes any second
    // result return early.
    m_resultPending = true;
    m_resultWParam = wParam;
    KillTimer(kTestTimer);
    // The animation keeps running a moment after the answer; then the wait
    // dialog ends and the result is handled after its loop.
    QPointer<CConnectProgressDialog> dialog(m_progress);
    // The timer is bound to the page, so it is dropped if the page goes. The QPointer skips a
    // dialog that has already closed.
    QTimer::singleShot(g_lingerMs, this, [dialog] {
        if (dialog)
            dialog->done(IDOK);
    });
}

void CDvrRegistrationPage::FinishConnectTest()
{
    m_resultPending = false;
    // The node and its parent are captured before message boxes and the import change the tree.
    HTREEITEM node = m_currentNode;
    HTREEITEM parent = node ? m_pane->Tree().GetParentItem(node) : nullptr;
    // The session lives until this handler is done with it.
    std::unique_ptr<CAppDvrSession> session = std::move(m_testSession);

    if (m_resultWParam & CAppDvrSession::kResultLoggedIn) {
        // If the session offers no DVR info, m_dvrInfo keeps the empty record set in
        // TestDvrConnection.
        if (const DvrInfoRecord* info = session->GetDvrInfo())
            m_dvrInfo = *info;
        const QString mac = session->GetMacText();
        ImportDvrInfo(mac);
        session->Disconnect();
    } else {
        // While m_testTicks has not passed the limit, the failure came from the session and its
        // status text is shown. Otherwise the time-out text is shown.
        const QString reason = m_testTicks <= kTestTimeoutTicks ? session->GetStatusText() : LoadLangString(kTimeOut);
        CPrompt::MessageBox(this, QStringLiteral("%1 (%2)").arg(LoadLangString(kConnectionFailed), reason), Caption(), MB_OK);
        // On a refusal the pane stays disabled and editing stays on, so the user remains on the
        // rows. The local session is still destroyed when the handler returns.
        if (CPrompt::MessageBox(this, LoadLangString(kRegisterAnyway), Caption(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            m_pane->setEnabled(false);
            SetEditing(true);
            return;
        }
        // Accepting stores the DVR under kNoMac, which gives zero sensors and no camera children.
        ImportDvrInfo(kNoMac);
    }
    session.reset();
    CTreeCtrl& tree = m_pane->Tree();
    // The parent is selected first and then the node, so the node is selected anew. IsItem skips a
    // node that no longer exists.
    if (parent)
        tree.SelectItem(parent);
    if (node && tree.IsItem(node))
        tree.SelectItem(node);
    tree.update();
}

// ---- Import ------------------------------------------------------------------------

void CDvrRegistrationPage::ImportDvrInfo(const QString& macText)
{
    const bool noMac = macText == kNoMac;
    m_list->SetItemText(ROW_MAC, 1, macText);
    // The sensor count comes from the model table row chosen by the model word the DVR reported.
    const std::int32_t sensors = noMac ? 0 : DvrModelRow(m_dvrInfo.modelWord)[MODEL_SENSORS];
    m_list->SetItemText(ROW_SENSORS, 1, QString::number(sensors));
    m_list->viewport()->update();

    TreeItemData* data = NodeData(m_currentNode);
    // Without node data the rows are updated but nothing is stored.
    if (!data)
        return;
    // A negative index marks a node not stored yet; StoreNewDvr gives it the next free index. Only
    // StoreNewDvr can return -1, because StoreDvrChanges always returns node.index.
    const int index = data->index < 0 ? StoreNewDvr(*data) : StoreDvrChanges(*data);
    if (index < 0) {
        qCWarning(lcDvrReg, "the DVR could not be stored in the work copy");
        return;
    }

    const QString table = CameraTableName(macText);
    CDbSession db;
    // A missing table is created and then polled until it is visible. If it exists at the first
    // check, checks stays 0 and there is no sleep.
    if (!table.isEmpty() && SUCCEEDED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), db))) {
        if (!TableExists(db, table))
            CreateCameraTable(db, macText);
        int checks = 0;
        while (!TableExists(db, table) && ++checks < kCameraTableChecks)
            QThread::msleep(100);
        if (checks >= kCameraTableChecks)
            qCWarning(lcDvrReg, "the camera table %s did not appear", qPrintable(table));
        CloseDatabase(db);
    }

    CTreeCtrl& tree = m_pane->Tree();
    // All child nodes are removed so that the camera nodes are rebuilt from scratch.
    while (HTREEITEM child = tree.GetChildItem(m_currentNode))
        tree.DeleteItem(child);
    if (!noMac) {
        tree.SetItemImage(m_currentNode, CSetupTreePane::ICON_DVR, CSetupTreePane::ICON_DVR);
        RebuildCameraRows(index, macText);
    } else {
        tree.SetItemImage(m_currentNode, CSetupTreePane::ICON_DVR_NO_MAC, CSetupTreePane::ICON_DVR_NO_MAC);
    }
    tree.SetItemText(m_currentNode, RowText(ROW_NAME));
    tree.SetItemHasChildren(m_currentNode, !noMac);
    tree.update();
    // This is the reverse of the refusal branch in FinishConnectTest: the pane is enabled again
    // and editing ends.
    m_pane->setEnabled(true);
    SetEditing(false);
}

void CDvrRegistrationPage::RebuildCameraRows(int dvrIndex, const QString& macText)
{
    const std::int32_t* model = DvrModelRow(m_dvrInfo.modelWord);
    // At most 16 cameras are written; a model reporting 20 cameras gives 16.
    const int cameras = std::min<int>(model[MODEL_CAMERAS], 16);
    const int sensors = model[MODEL_SENSORS];
    // A model without a camera count says nothing about the DVR's cameras:
    // what is stored for it stays.
    if (cameras == 0)
        return;
    {
        CCameraTable t;
        if (SUCCEEDED(t.Open(macText, QString(), true))) {
            // All rows of this MAC's camera table are deleted, then rows 1 to cameras are inserted
            // with the titles the DVR reported.
            t.DeleteSelected();
            for (int n = 1; n <= cameras; ++n) {
                // The record buffer is reset on each pass so that no field carries over from the
                // previous row.
                static_cast<CameraRecord&>(t) = CameraRecord{};
                t.m_Index = n;
                SetFieldText(t.m_DvrMac, macText);
                SetFieldText(t.m_CameraName, FromCodePage(m_dvrInfo.titles[n - 1], kTitleChars));
                t.Insert();
            }
        }
    }
    // With 16 cameras the favourite and rotation cleanup below is skipped.
    if (cameras >= 16)
        return;
    for (int favourite : WorkCopyIndexes<CFavoriteTable>()) {
        {
            CFavCameraTable t;
            // Rows of this MAC with a camera id beyond the count, in slots with INDEX below 25,
            // are emptied but kept. For example, with 8 cameras the ids 9 and up are cleared.
            const QString statement = QStringLiteral("SELECT * FROM FAV_%1 WHERE DVR_MAC = ? AND CAM_ID > ? AND [INDEX] < 25").arg(favourite);
            if (SUCCEEDED(t.Open(favourite, statement, true, {macText, cameras})))
                for (HRESULT hr = t.MoveFirst(); hr == S_OK; hr = t.MoveNext()) {
                    ClearFavoriteRow(t);
                    t.SetData();
                }
        }
        CDbSession db;
        if (SUCCEEDED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), db))) {
            // This cleanup compares against the sensor count, not the camera count: with 4
            // sensors, rows with CAM_ID 5 and up are deleted. The count query comes first so
            // DeleteRows runs only when such rows exist.
            const QString statement =
                QStringLiteral("SELECT * FROM FAV_%1 WHERE DVR_MAC = ? AND CAM_ID > ? AND [INDEX] = 200 AND CAM_TYPE = 2").arg(favourite);
            LONG count = 0;
            if (SUCCEEDED(CountRows(db, statement, count, {macText, sensors})) && count > 0)
                DeleteRows(db, statement, {macText, sensors});
            CloseDatabase(db);
        }
    }
    for (int rotation : WorkCopyIndexes<CRotationTable>()) {
        CDbSession db;
        if (FAILED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), db)))
            continue;
        // Rotation points are matched by the DVR's index rather than its MAC; TYPE 3 points beyond
        // the camera count are deleted.
        const QString statement = QStringLiteral("SELECT * FROM POINT_%1 WHERE DVRFAV = ? AND TYPE = 3 AND CAM_ID > ?").arg(rotation);
        LONG count = 0;
        if (SUCCEEDED(CountRows(db, statement, count, {dvrIndex, cameras})) && count > 0)
            DeleteRows(db, statement, {dvrIndex, cameras});
        CloseDatabase(db);
    }
}

// ---- Deletion ----------------------------------------------------------------------

void CDvrRegistrationPage::DeleteDvr(int dvrIndex)
{
    CDbSession db;
    // If the database cannot be opened, the USERDVR and POINT deletes and the sharing count are
    // skipped. sharing then stays 0, so the DVR row is deleted by index.
    const bool open = SUCCEEDED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), db));
    if (open)
        for (int user : WorkCopyIndexes<CUserTable>())
            DeleteRows(db, QStringLiteral("SELECT * FROM USERDVR_%1 WHERE DVR_INDEX = ?").arg(user), {dvrIndex});

    // Favourite rows stay, emptied; a slot goes back to its place on the map.
    // Map links (CAM_TYPE 1) name a favourite, not a DVR, and are kept.
    for (int favourite : WorkCopyIndexes<CFavoriteTable>()) {
        CFavCameraTable t;
        const QString statement = QStringLiteral("SELECT * FROM FAV_%1 WHERE DVR_INDEX = ? AND CAM_TYPE <> 1").arg(favourite);
        if (FAILED(t.Open(favourite, statement, true, {dvrIndex})))
            continue;
        for (HRESULT hr = t.MoveFirst(); hr == S_OK; hr = t.MoveNext()) {
            ClearFavoriteRow(t);
            // Slots below kSlotCount get their grid position back. For slot 7 that is x = 2·100+80
            // = 280 and y = 1·40+60 = 100.
            if (t.m_Index < CSetupTreePane::kSlotCount) {
                t.m_PosX = (t.m_Index % 5) * 100 + 80;
                t.m_PosY = (t.m_Index / 5) * 40 + 60;
            }
            t.SetData();
        }
    }
    if (open)
        for (int rotation : WorkCopyIndexes<CRotationTable>())
            DeleteRows(db, QStringLiteral("SELECT * FROM POINT_%1 WHERE DVRFAV = ? AND (TYPE = 1 OR TYPE = 3)").arg(rotation), {dvrIndex});

    // The MAC is read before the DVR row is deleted.
    const QString mac = LoadDvrMac(dvrIndex, true);
    LONG sharing = 0;
    // This counts the DVR rows that use this MAC. For kNoMac or an empty MAC no count is made and
    // sharing stays 0.
    if (open && mac != kNoMac && !mac.isEmpty())
        CountRows(db, QStringLiteral("SELECT * FROM %1 WHERE DVR_MAC = ?").arg(QLatin1String(DVR_TABLE)), sharing, {mac});
    // Only when this DVR alone uses the MAC are its camera table and an event row for the MAC
    // removed too.
    if (sharing == 1) {
        CDvrTable t;
        if (SUCCEEDED(t.Open(QStringLiteral("SELECT * FROM %1 WHERE DVR_MAC = ?").arg(QLatin1String(DVR_TABLE)), true, {mac})) &&
            t.MoveFirst() == S_OK) {
            // The row is copied before Delete so that the change entry still has its values.
            const DvrRecord row = t;
            t.Delete();
            t.Close();
            const QString table = CameraTableName(mac);
            if (!table.isEmpty() && TableExists(db, table))
                DropDbTable(db, table);
            CDvrEventTable events;
            if (SUCCEEDED(events.Open(QStringLiteral("SELECT * FROM %1 WHERE DVR_MAC = ?").arg(QLatin1String(DVREVENT_TABLE)), true, {mac})) &&
                events.MoveFirst() == S_OK)
                events.Delete();
            AddChange(MakeDvrChange(row, kDeleteDvr));
        }
    } else {
        // If the MAC is shared, absent or could not be counted, only this index's row goes and the
        // camera table stays for the other DVRs.
        CDvrTable t;
        if (SUCCEEDED(t.Open(QStringLiteral("SELECT * FROM %1 WHERE [INDEX] = ?").arg(QLatin1String(DVR_TABLE)), true, {dvrIndex})) &&
            t.MoveFirst() == S_OK) {
            AddChange(MakeDvrChange(t, kDeleteDvr));
            t.Delete();
        }
    }
    if (open)
        CloseDatabase(db);
}
