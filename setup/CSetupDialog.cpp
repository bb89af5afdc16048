/*
 * Runs the setup dialog: a tree on the left lists the setup pages, and each page is created the
 * first time its tree item is selected, then kept in m_pages and refreshed when selected again.
 * Pages report changes through AddChange. OK writes them to the client log table in the order they
 * were added, then closes the dialog; Cancel and the destructor drop them. A UM_SETUP_RESET
 * message destroys the pages from DVR through Option, plus the Log page, so they are built again
 * from the database. A script set with SetScript replaces the modal loop.
 */
#include "setup/CSetupDialog.h"

#include "setup/CSetupPage.h"
#include "setup/SetupMessages.h"

#include "controls/ControlWindows.h"
#include "controls/VirtualKeys.h"
#include "controls/SkinResources.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "platform/CPrompt.h"
#include "services/AppGlobals.h"
#include "services/MonitorTable.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <cstdio>
#include <ctime>

namespace {

// A function-local static shared by every dialog. It stays set for later DoModal calls until
// SetScript replaces it.
CSetupDialog::Script& ModalScript()
{
    static CSetupDialog::Script script;
    return script;
}

}  // namespace

CSetupDialog::CSetupDialog(QWidget* parent, const SetupUser& user) : QDialog(parent), m_user(user)
{
    setWindowTitle(QStringLiteral("ZELMO CONFIGURATION"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetDlgCtrlID(this, kTemplateId);
    setFixedSize(kClientWidth, kClientHeight);
    QRect place(0, 0, kClientWidth, kClientHeight);
    CenterRectOnMonitor(place, kMonitorCenter);
    move(place.topLeft());

    const QFont font = MakeDialogFont();
    setFont(font);
    m_tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, QRect(14, 14, 240, 594), this, kPageTreeId);
    m_tree.setFont(font);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(796, 580, 100, 28);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(616, 580, 100, 28);
    // No button is the default, and keyPressEvent swallows Enter and Escape, so only a click can
    // close the dialog.
    for (QPushButton* button : {m_cancel, m_ok}) {
        button->setFont(font);
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    SetDlgCtrlID(m_cancel, kCancelId);
    SetDlgCtrlID(m_ok, kOkId);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOk(); });

    m_icons.Create(LoadSkinBitmap(kPageIconBitmap), 20);
    m_icons.SetKeyColor(qRgb(255, 255, 255));
    // The second half of the strip holds the selected-state icons. With 16 images the offset is 8,
    // so page icon 3 shows image 11 while selected.
    m_iconOffset = m_icons.GetImageCount() / 2;
    m_tree.SetImageList(&m_icons, TVSIL_NORMAL);

    BuildPageTree();

    // Managers start on the DVR page, all other users on Multi-Monitor.
    ShowOnly(MakePage(m_user.IsManager() ? PAGE_DVR : PAGE_MULTI_MONITOR));

    TranslateDialog(static_cast<int>(kTemplateId), this);
}

CSetupDialog::~CSetupDialog()
{
    // Logged changes are discarded unwritten. lParam 0 only destroys the pages.
    m_changes.clear();
    OnResetPages(0);
    m_tree.DeleteAllItems();
    m_tree.SetImageList(nullptr, TVSIL_NORMAL);
}

void CSetupDialog::SetScript(Script script)
{
    ModalScript() = std::move(script);
}

int CSetupDialog::DoModal()
{
    if (ModalScript()) {
        // The result starts as Rejected, so the script gets IDOK only if it accepts the dialog,
        // for example by clicking OK.
        setResult(QDialog::Rejected);
        show();
        ModalScript()(*this);
        hide();
        return result() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Nothing could answer a window here.
        std::fprintf(stderr, "KUV: setup dialog not shown on the offscreen platform: cancelled\n");
        return IDCANCEL;
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// ---- Pages --------------------------------------------------------------------

void CSetupDialog::BuildPageTree()
{
    m_tree.DeleteAllItems();
    HTREEITEM userItem = nullptr;
    // Pages are inserted in kind order. Pages marked underUser go below the User item only when
    // that item was already inserted earlier in this loop; otherwise they sit at the root.
    for (int kind = 0; kind < kSetupPageCount; ++kind) {
        const SetupPageInfo& page = SetupPageAt(kind);
        if (page.managerOnly && !m_user.IsManager())
            continue;
        HTREEITEM parent = page.underUser && userItem ? userItem : TVI_ROOT;
        HTREEITEM item =
            m_tree.InsertItem(LoadLangString(page.stringId), page.icon, page.icon + m_iconOffset, parent, TVI_LAST);
        if (kind == PAGE_USER)
            userItem = item;
    }
    if (userItem)
        m_tree.Expand(userItem, TVE_EXPAND);
}

CSetupPage* CSetupDialog::MakePage(SetupPageKind kind)
{
    CSetupPage* page = CreateSetupPage(kind, this);
    // The slot is filled even when CreateSetupPage returns null.
    m_pages[kind] = page;
    if (page) {
        page->update();
        page->setGeometry(kPageArea);
    }
    return page;
}

void CSetupDialog::ShowOnly(CSetupPage* page)
{
    for (CSetupPage* other : m_pages) {
        if (other && other != page)
            other->hide();
    }
    if (page) {
        page->raise();
        page->show();
    }
}

void CSetupDialog::SelectPage(HTREEITEM item)
{
    if (!m_tree.IsItem(item))
        return;
    const QString text = m_tree.GetItemText(item);
    // The pages use the caption for their message boxes.
    setWindowTitle(text);
    // The page is found by comparing the item's translated caption with each page's string, so if
    // two pages had the same text, the lower kind would win.
    for (int kind = 0; kind < kSetupPageCount; ++kind) {
        if (LoadLangString(SetupPageAt(kind).stringId) != text)
            continue;
        CSetupPage* page = m_pages[kind];
        // A page that already exists is sent UM_TREE_REFRESH before it is shown, so it reloads its
        // trees.
        if (page)
            ::SendMessage(page->GetSafeHwnd(), UM_TREE_REFRESH, 0, 0);
        else
            page = MakePage(static_cast<SetupPageKind>(kind));
        ShowOnly(page);
        return;
    }
}

void CSetupDialog::DestroyPage(SetupPageKind kind)
{
    CSetupPage* page = m_pages[kind];
    // The slot is cleared before the page is deleted, so nothing reaches the page through m_pages
    // while it is being destroyed.
    m_pages[kind] = nullptr;
    delete page;
}

void CSetupDialog::OnResetPages(LPARAM lParam)
{
    // Covers every kind from PAGE_DVR to PAGE_OPTION in enum order.
    for (int kind = PAGE_DVR; kind <= PAGE_OPTION; ++kind)
        DestroyPage(static_cast<SetupPageKind>(kind));
    // lParam 1 shows a new Option page at kResetPageTop and changes Cancel to the close string,
    // since the changes cannot be cancelled any more.
    if (lParam == 1) {
        if (CSetupPage* page = MakePage(PAGE_OPTION)) {
            page->move(kPageArea.left(), kResetPageTop);
            ShowOnly(page);
        }
        m_cancel->setText(LoadLangString(kCloseString));
    }
    // The Log page is destroyed on every reset, outside the range above.
    DestroyPage(PAGE_LOG);
}

LRESULT CSetupDialog::OnMessage(UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == UM_SETUP_RESET) {
        OnResetPages(lParam);
        return 0;
    }
    // Only a selection change from the page tree is handled. Every message returns 0.
    if (msg == WM_NOTIFY && lParam) {
        auto& header = *reinterpret_cast<NotifyHeader*>(lParam);
        if (header.hwndFrom == m_tree.GetSafeHwnd() && header.code == TVN_SELCHANGED)
            SelectPage(reinterpret_cast<NMTREEVIEW&>(header).itemNew.hItem);
    }
    return 0;
}

void CSetupDialog::keyPressEvent(QKeyEvent* event)
{
    // Neither key closes the dialog.
    if (IsEnterOrEscape(event->key())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Change list --------------------------------------------------------------

void CSetupDialog::AddChange(const ClientLogEntry& entry)
{
    AddChangeAt(entry, static_cast<std::int64_t>(std::time(nullptr)));
}

void CSetupDialog::AddChangeAt(const ClientLogEntry& entry, std::int64_t seconds)
{
    auto change = std::make_unique<ChangeEntry>();
    change->type = entry.m_Type;
    change->dvrName = entry.m_DvrName;
    change->address = entry.m_Address;
    change->mac = entry.m_Mac;
    change->description = entry.m_Description;
    change->remark = entry.m_Remark;
    change->time = seconds;
    change->tick = entry.m_ChangeTime;
    m_changes.push_back(std::move(change));
}

int CSetupDialog::WriteChanges()
{
    const std::size_t count = m_changes.size();
    if (count == 0)
        return 0;
    // A user who is not logged in is logged with an empty id and name.
    const QString userId = m_user.loggedIn ? m_user.id : QString();
    const QString userName = m_user.loggedIn ? m_user.name : QString();
    CClientLogTable table;
    const HRESULT opened = table.Open();
    int lost = 0;
    // Entries are taken from the front, oldest first, and each one is removed even when it is not
    // written. The list is therefore always empty afterwards, and when Open fails every entry
    // counts as lost.
    for (std::size_t i = 0; i < count && !m_changes.empty(); ++i) {
        const std::unique_ptr<ChangeEntry> change = std::move(m_changes.front());
        m_changes.erase(m_changes.begin());
        if (FAILED(opened)) {
            ++lost;
            continue;
        }
        // The stored seconds are turned into local date and time.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(change->time);
        const QDate date = when.date();
        const QTime time = when.time();
        // LOG_DATE gets midnight of the day. LOG_TIME gets the time of day on 30 December 1899,
        // the zero date of COleDateTime.
        table.m_LogDate = COleDateTime(date.year(), date.month(), date.day(), 0, 0, 0);
        table.m_LogTime = COleDateTime(1899, 12, 30, time.hour(), time.minute(), time.second());
        table.m_LogMsec = change->tick;
        SetFieldText(table.m_LogType, change->type);
        SetFieldText(table.m_LogId, userId);
        SetFieldText(table.m_LogName, userName);
        SetFieldText(table.m_LogDvr, change->dvrName);
        SetFieldText(table.m_LogIp, change->address);
        SetFieldText(table.m_LogMac, change->mac);
        SetFieldText(table.m_LogDesc, change->description);
        SetFieldText(table.m_LogRemark, change->remark);
        if (FAILED(table.Insert()))
            ++lost;
    }
    table.Close();
    if (lost > 0)
        std::fprintf(stderr, "KUV: %d setup change row(s) could not be written to the operation log\n", lost);
    return lost;
}

void CSetupDialog::OnOk()
{
    // Changes are written before the dialog closes. If some are lost, the warning shows their
    // count, but the dialog is accepted anyway.
    const int lost = WriteChanges();
    if (lost > 0) {
        CPrompt::MessageBox(this, LoadLangString(OwnStrings::kChangesNotLogged) + QLatin1Char('\n') + QString::number(lost),
                            windowTitle(), MB_OK | MB_ICONWARNING);
    }
    accept();
}
