/*
 * Common base of the remote-setup pages. It maps a page index to its tab button, reaches the
 * view's configuration block and setup session through the global view state, and routes the fill
 * and block-change messages. Because the constructor posts UM_PAGE_FILL, the first OnPageFill runs
 * from the queue after the derived constructor has built its controls. OnDestroyPage runs once,
 * from closeEvent or the destructor, and resets the tab only when this page is the view's open
 * page or none is recorded.
 */
#include "remotesetup/CRemoteSetupPage.h"

#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/RemoteSetupPagePaint.h"

#include "controls/CSkinButton.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/ViewGlobals.h"
#include "platform/CPrompt.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Page 7 uses the log viewer tab id; the other pages count up from kFirstTab.
constexpr int kLogPageIndex = 7;
constexpr UINT kFirstTab = 3310;
constexpr UINT kLogViewerTab = 3319;
const QColor kTitleColor(200, 210, 225);
// Status part: non-zero for an NTSC DVR.
constexpr int kVideoStandardByte = 10;

}  // namespace

CRemoteSetupPage::CRemoteSetupPage(int pageIndex, int templateId) : m_pageIndex(pageIndex), m_templateId(templateId)
{
    // Opaque painting is possible because paintEvent fills the whole rect.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Posted rather than called, so the derived page's overrides are in place when it runs.
    PostMessage(UM_PAGE_FILL, 0, 0);
}

CRemoteSetupPage::~CRemoteSetupPage()
{
    OnDestroyPage();
}

UINT CRemoteSetupPage::TabButtonId(int pageIndex)
{
    // For example, page 1 gives 3311 and page 7 gives 3319.
    return pageIndex == kLogPageIndex ? kLogViewerTab : kFirstTab + UINT(pageIndex);
}

UINT CRemoteSetupPage::TabButtonId() const
{
    return TabButtonId(m_pageIndex);
}

DvrConfigBlock* CRemoteSetupPage::ConfigBlock()
{
    return GlobalViewState ? &GlobalViewState->m_configBlock : nullptr;
}

const DvrInfoRecord* CRemoteSetupPage::SetupDvrInfo()
{
    return GlobalViewState && GlobalViewState->m_setupSession ? GlobalViewState->m_setupSession->GetDvrInfo() : nullptr;
}

bool CRemoteSetupPage::NtscBlock()
{
    const DvrConfigBlock* block = ConfigBlock();
    // Reads one byte of the status part by offset; with no block the DVR does not count as NTSC.
    return block && reinterpret_cast<const BYTE*>(&block->status)[kVideoStandardByte] != 0;
}

void CRemoteSetupPage::OnPageFill()
{
    TranslateDialog(m_templateId, this);
    OnConfigBlockChanged();
}

// Counts the reload and repaints; derived pages call this after their own work.
void CRemoteSetupPage::OnConfigBlockChanged()
{
    ++m_reloadCount;
    update();
}

QString CRemoteSetupPage::ChooseOpenFile(const QString& caption, const QString& folder, const QString& filter)
{
    return CPrompt::ChooseOpenFile(this, caption, folder, filter);
}

QString CRemoteSetupPage::ChooseSaveFile(const QString& caption, const QString& folder, const QString& filter)
{
    return CPrompt::ChooseSaveFile(this, caption, folder, filter);
}

LRESULT CRemoteSetupPage::OnMessage(UINT msg, WPARAM, LPARAM)
{
    if (msg == UM_PAGE_FILL)
        OnPageFill();
    else if (msg == UM_CONFIG_BLOCK_CHANGED)
        OnConfigBlockChanged();
    return 0;
}

void CRemoteSetupPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), RemotePageColor());
    painter.setPen(kTitleColor);
    // The title is the language string whose id is the page's tab button id.
    painter.drawText(rect().adjusted(16, 12, -16, -12), Qt::AlignTop | Qt::AlignLeft, LoadLangString(TabButtonId()));
}

void CRemoteSetupPage::closeEvent(QCloseEvent* event)
{
    OnDestroyPage();
    QWidget::closeEvent(event);
}

void CRemoteSetupPage::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Escape and Enter are accepted here, so they stop at the page.
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
        return event->accept();
    QWidget::keyPressEvent(event);
}

void CRemoteSetupPage::OnDestroyPage()
{
    if (m_gone)
        return;
    m_gone = true;
    // Null while the view itself goes.
    MainViewState* view = GlobalViewState;
    // Another open page is left alone; a null open page still lets this page reset the tab and the
    // index.
    if (!view || (view->m_openPage && view->m_openPage != static_cast<QWidget*>(this)))
        return;
    if (CSkinButton* tab = view->PageHost().SkinButton(TabButtonId()))
        tab->SetCheck(false);
    view->m_openPageIndex = -1;
    view->m_openPage = nullptr;
}
