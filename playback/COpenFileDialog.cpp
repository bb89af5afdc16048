/*
 * Runs the Open File dialog: a tab bar over a page area, with OK and Cancel. Pages are created on
 * first selection and afterwards only hidden, so each keeps its state across tab switches until
 * the destructor deletes it. With a DVR session there are four tabs and the dialog asks the
 * session for its file list; UM_RECORD_LIST_READY then parses it and refills the remote and time
 * pages. OnOK takes the path from the current tab's page and closes accepted only when it is
 * non-empty. ModalScript and TestClock are process-wide static hooks that replace exec and the
 * current time when set.
 */
#include "playback/COpenFileDialog.h"

#include "playback/CEventSearchPage.h"
#include "playback/CLocalFilePage.h"
#include "playback/CRemoteFilePage.h"
#include "playback/CTimeSearchPage.h"
#include "playback/FileTexts.h"
#include "playback/OpenFileMessages.h"
#include "playback/PageControls.h"

#include "lang/LanguageFile.h"
#include "services/AppGlobals.h"
#include "services/CAppDvrSession.h"
#include "services/ViewMessages.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QUrl>

#include <cstdio>

namespace {

constexpr UINT kStrRemoteFile = 61222;
constexpr UINT kStrTimeSearch = 61223;
constexpr UINT kStrEventSearch = 61224;
constexpr UINT kStrLocalFile = 61225;
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 500;

}  // namespace

COpenFileDialog::COpenFileDialog(int tab, QWidget* parent) : QDialog(parent), m_tab(tab)
{
    setWindowTitle(QStringLiteral("Open File"));
    setAcceptDrops(true);
    resize(kClientWidth, kClientHeight);
    m_tabBar = new QTabBar(this);
    NameControl(m_tabBar, 1037);
    m_tabBar->setDrawBase(true);
    m_pageArea = new QWidget(this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    NameControl(m_ok, 1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    NameControl(m_cancel, 2);
    // Enter is the dialog's OK, through keyPressEvent: no default button.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    QObject::connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // Tab changes are ignored until InitDialog is done, so adding the first tabs creates no page
    // early.
    QObject::connect(m_tabBar, &QTabBar::currentChanged, this, [this](int) {
        if (m_initialised)
            OnOpenFileTabChange();
    });
}

COpenFileDialog::~COpenFileDialog()
{
    // The pages go before the entries they read.
    delete m_eventPage;
    delete m_localPage;
    delete m_timePage;
    delete m_remotePage;
}

COpenFileDialog::Script& COpenFileDialog::ModalScript()
{
    static Script script;
    return script;
}

void COpenFileDialog::SetScript(Script script)
{
    ModalScript() = std::move(script);
}

COpenFileDialog::Clock& COpenFileDialog::TestClock()
{
    static Clock clock;
    return clock;
}

void COpenFileDialog::SetClock(Clock clock)
{
    TestClock() = std::move(clock);
}

QDateTime COpenFileDialog::Now()
{
    // A set clock replaces the current time.
    return TestClock() ? TestClock()() : QDateTime::currentDateTime();
}

int COpenFileDialog::DoModal()
{
    InitDialog();
    // A scripted run keeps the dialog shown without its own event loop; the result starts as
    // rejected, and only a done(Accepted) from the script turns it into IDOK.
    if (ModalScript()) {
        setResult(QDialog::Rejected);
        show();
        ModalScript()(*this);
        hide();
        return result() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
    // On the offscreen platform an unscripted dialog is cancelled without being shown, and a line
    // on stderr says so.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "KUV: Open File dialog not shown on the offscreen platform: cancelled\n");
        return IDCANCEL;
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void COpenFileDialog::InitDialog()
{
    // A second call does nothing, so tabs are not added twice.
    if (m_initialised)
        return;
    m_font = MakeDialogFont();
    setFont(m_font);
    TranslateDialog(int(kTemplateId), this);
    m_eventSeek = 0;
    m_eventCameraMask = 0;
    // The session is taken from the pointer once, here; later changes to it go unseen.
    m_session = m_sessionPointer ? *m_sessionPointer : nullptr;
    if (m_session) {
        m_tabBar->addTab(LoadLangString(kStrRemoteFile));
        m_tabBar->addTab(LoadLangString(kStrTimeSearch));
        m_tabBar->addTab(LoadLangString(kStrEventSearch));
        m_tabBar->addTab(LoadLangString(kStrLocalFile));
        m_session->RequestFileList(GetSafeHwnd());
        // A requested tab outside 0 to the Local File tab falls back to the remote tab.
        if (m_tab < 0 || m_tab > kLocalFileTab)
            m_tab = kRemoteFileTab;
    } else {
        m_tabBar->addTab(LoadLangString(kStrLocalFile));
        m_tab = 0;
    }
    // Set before setCurrentIndex, so a change of index reaches OnOpenFileTabChange; the direct
    // call after it covers an index that did not change.
    m_initialised = true;
    m_tabBar->setCurrentIndex(m_tab);
    OnOpenFileTabChange();
}

void COpenFileDialog::SelectTab(int index)
{
    if (index < 0 || index >= m_tabBar->count())
        return;
    // Selecting the current index emits no change, so the page is shown directly.
    if (m_tabBar->currentIndex() == index)
        OnOpenFileTabChange();
    else
        m_tabBar->setCurrentIndex(index);
}

void COpenFileDialog::OnOpenFileTabChange()
{
    // An empty bar reports -1; it is treated as tab 0.
    m_tab = std::max(m_tabBar->currentIndex(), 0);
    QWidget* page = nullptr;
    // Without a session the only tab, index 0, is the local page.
    if (!m_session || m_tab == kLocalFileTab) {
        if (!m_localPage)
            m_localPage = new CLocalFilePage(this, m_pageArea);
        page = m_localPage;
        m_remote = 0;
    } else {
        if (m_tab == kRemoteFileTab) {
            if (!m_remotePage)
                m_remotePage = new CRemoteFilePage(this, m_pageArea);
            page = m_remotePage;
        } else if (m_tab == kTimeSearchTab) {
            if (!m_timePage)
                m_timePage = new CTimeSearchPage(this, m_pageArea);
            page = m_timePage;
        } else {
            if (!m_eventPage)
                m_eventPage = new CEventSearchPage(this, m_pageArea);
            page = m_eventPage;
        }
        m_remote = 1;
    }
    for (QWidget* other : {static_cast<QWidget*>(m_remotePage), static_cast<QWidget*>(m_timePage),
                           static_cast<QWidget*>(m_localPage), static_cast<QWidget*>(m_eventPage)})
        if (other && other != page)
            other->hide();
    // The page fills the page area.
    page->setGeometry(m_pageArea->rect());
    page->show();
}

QWidget* COpenFileDialog::ShownPage() const
{
    // The first page found not hidden counts as the shown one.
    for (QWidget* page : {static_cast<QWidget*>(m_remotePage), static_cast<QWidget*>(m_timePage),
                          static_cast<QWidget*>(m_localPage), static_cast<QWidget*>(m_eventPage)})
        if (page && !page->isHidden())
            return page;
    return nullptr;
}

void COpenFileDialog::ParseRemoteFileList()
{
    // Without a session the parser is given a null list.
    m_entries = ::ParseRemoteFileList(m_session ? m_session->GetRemoteFileList() : nullptr);
    if (m_remotePage)
        m_remotePage->FillRemoteFileTree();
    if (m_timePage)
        m_timePage->ResetToTimeSearch();
}

void COpenFileDialog::RequestFileList()
{
    if (m_session)
        m_session->RequestFileList(GetSafeHwnd());
}

int COpenFileDialog::ModelByte(bool* known) const
{
    // The DVR of the view's session (the one the dialog was given).
    CAppDvrSession* session = m_sessionPointer ? *m_sessionPointer : m_session;
    const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
    *known = info != nullptr;
    // The model is the high byte of modelWord: 0x1234 gives 0x12; -1 when the DVR is unknown.
    return info ? (info->modelWord >> 8) & 0xFF : -1;
}

QString COpenFileDialog::DiskName(int disk) const
{
    bool known = false;
    const int model = ModelByte(&known);
    return FormatDiskName(disk, model, known);
}

int COpenFileDialog::DiskImage(int disk) const
{
    bool known = false;
    const int model = ModelByte(&known);
    return DiskImageIndex(disk, model);
}

void COpenFileDialog::OnOK()
{
    QString path;
    // The event tab also stores the event's seek and camera mask for the caller.
    if (!m_session || m_tab == kLocalFileTab) {
        if (m_localPage)
            path = m_localPage->GetLocalFilePath();
    } else if (m_tab == kRemoteFileTab) {
        if (m_remotePage)
            path = m_remotePage->GetSelectedRemoteFile();
    } else if (m_tab == kTimeSearchTab) {
        if (m_timePage)
            path = m_timePage->GetSelectedFile();
    } else if (m_eventPage) {
        path = m_eventPage->GetSelectedFile();
        m_eventSeek = m_eventPage->EventSeek();
        m_eventCameraMask = m_eventPage->EventCameraMask();
    }
    m_path = path;
    // An empty path leaves the dialog open.
    if (!path.isEmpty())
        done(QDialog::Accepted);
}

void COpenFileDialog::OnCancel()
{
    done(QDialog::Rejected);
}

void COpenFileDialog::reject()
{
    // Escape and the window's close go through OnCancel too.
    OnCancel();
}

void COpenFileDialog::OnDropFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // The whole path: one cut short would name another file.
    const QString path = paths.front();
    // The last tab is Local File in either layout, index 3 of four or index 0 of one; only the
    // first dropped path is used.
    SelectTab(m_tabBar->count() - 1);
    if (m_localPage)
        m_localPage->SetPath(path);
}

LRESULT COpenFileDialog::OnMessage(UINT msg, WPARAM, LPARAM)
{
    switch (msg) {
    case UM_RECORD_LIST_READY:
        ParseRemoteFileList();
        return 0;
    case UM_OPENFILE_ACCEPT:
        OnOK();
        return 0;
    default:
        return 0;
    }
}

void COpenFileDialog::PlacePages()
{
    const int w = width();
    const int h = height();
    // For 640 by 500 the bar spans 626 pixels, the page area ends 45 pixels above the bottom, and
    // the buttons sit at y 465 with OK at x 446 and Cancel at x 543.
    m_tabBar->setGeometry(7, 7, w - 14, m_tabBar->sizeHint().height());
    const int top = 7 + m_tabBar->sizeHint().height();
    m_pageArea->setGeometry(7, top, w - 14, h - top - 45);
    m_cancel->setGeometry(w - 97, h - 35, 90, 26);
    m_ok->setGeometry(w - 194, h - 35, 90, 26);
    if (QWidget* page = ShownPage())
        page->setGeometry(m_pageArea->rect());
}

void COpenFileDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlacePages();
}

void COpenFileDialog::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags without URLs are refused.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void COpenFileDialog::dropEvent(QDropEvent* event)
{
    QStringList paths;
    // URLs that are not local files are skipped; a drop with none of them is ignored.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    OnDropFiles(paths);
}

void COpenFileDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter tries OnOK even when the page has no path; the dialog then stays open.
        OnOK();
        return;
    case Qt::Key_Escape:
        OnCancel();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
