/*
 * Runs the Configuration Load/Save window over the main view, moving the view's configuration
 * block to or from a numbered slot on the DVR through the setup session, or a local file. After
 * construction, the handlers reach the view only through View(). View() yields null once the
 * global view state points elsewhere, and then each action does nothing. A file load fills the
 * view's block and posts UM_CONFIG_BLOCK_CHANGED to the open setup page; a remote load is only
 * requested here. Release, reached from Destroy or the destructor, detaches the window from the
 * view and restores the event monitor saved at start.
 */
#include "remotesetup/CConfigLoadSaveDialog.h"

#include "services/AppGlobals.h"
#include "services/DownloadFolder.h"
#include "services/WindowHelpers.h"
#include "controls/ControlWindows.h"
#include "dvrlib/DvrSystemConfig.h"
#include "lang/ControlIds.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/ViewGlobals.h"
#include "platform/CPrompt.h"
#include "remotesetup/ConfigFile.h"
#include "remotesetup/DvrUserEdits.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/SetupReport.h"
#include "remotesetup/SetupSessionLog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

namespace {

Q_LOGGING_CATEGORY(lcConfigDialog, "kuv.configdialog")

constexpr UINT kStrAllFiles = 20032;
constexpr UINT kStrConfigFiles = 20034;
constexpr UINT kStrHtmlFiles = 20036;
constexpr UINT kStrCurrentConfig = 61398;
constexpr UINT kStrConfigSaved = 61399;
constexpr UINT kStrFileSaved = 61400;
constexpr UINT kStrConfigLoad = 61403;

constexpr int kCurrentText = 4014;
constexpr int kDefaultText = 4015;

// Sets the control id that FindControl looks up, the fixed geometry and the dialog font, then
// returns the widget with its own type so the caller can keep it.
template <typename Widget>
Widget* Place(Widget* widget, int id, const QRect& rect, const QFont& font)
{
    SetControlId(widget, id);
    widget->setGeometry(rect);
    widget->setFont(font);
    return widget;
}

}  // namespace

// CustomizeWindowHint drops the default buttons, leaving only a title and a close button.
CConfigLoadSaveDialog::CConfigLoadSaveDialog(MainViewState* view)
    : QDialog(view ? view->ViewWidget() : nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint), m_view(view)
{
    OnInitDialog();
}

CConfigLoadSaveDialog::~CConfigLoadSaveDialog()
{
    Release();
}

void CConfigLoadSaveDialog::Release()
{
    // Guarded by m_released, so the destructor after Destroy does nothing more. The view's pointer
    // is cleared only if it still names this window. The page host's Config Load/Save button is
    // then unchecked, and the event monitor saved in OnInitDialog is put back.
    if (m_released)
        return;
    m_released = true;
    if (MainViewState* view = View()) {
        if (view->m_configLoadSaveWindow == this)
            view->m_configLoadSaveWindow = nullptr;
        view->PageHost().ControlButton(MainViewState::kConfigLoadSave).SetCheck(false);
        view->m_eventMonitor = m_savedEventMonitor;
    }
}

void CConfigLoadSaveDialog::Destroy()
{
    Release();
    hide();
    // Deletion is deferred so Destroy can run from this dialog's own handlers, such as the Close
    // button's clicked signal.
    deleteLater();
}

MainViewState* CConfigLoadSaveDialog::View() const
{
    // A view that is no longer GlobalViewState yields null, so every handler below does nothing
    // for it.
    return m_view && GlobalViewState == m_view ? m_view : nullptr;
}

void CConfigLoadSaveDialog::OnInitDialog()
{
    setWindowTitle(QStringLiteral("Configuration Load/Save"));
    // No event window opens over this one on the primary display.
    if (MainViewState* view = View()) {
        // The monitor is saved even when it is left unchanged, so Release restores exactly what
        // was there.
        m_savedEventMonitor = view->m_eventMonitor;
        if (m_savedEventMonitor == GetPrimaryDisplayIndex())
            view->m_eventMonitor = -1;
        // Placed at a fixed offset from the view's top-left corner, in screen coordinates.
        move(view->ViewWidget()->mapToGlobal(QPoint(410, 20)));
    }
    setFixedSize(498, 292);
    m_font = MakeDialogFont();
    setFont(m_font);

    Place(new QGroupBox(QStringLiteral(" Remote "), this), 4001, QRect(20, 10, 460, 70), m_font);
    Place(new QLabel(QStringLiteral("Config# :"), this), 4002, QRect(30, 44, 104, 16), m_font);
    m_slotList = Place(new QComboBox(this), kSlotList, QRect(140, 40, 100, 24), m_font);
    m_slotList->setMaxVisibleItems(kSlotCount);
    auto* remoteLoad = Place(new QPushButton(QStringLiteral("Load"), this), kRemoteLoad, QRect(262, 40, 88, 24), m_font);
    m_remoteSave = Place(new QPushButton(QStringLiteral("Save"), this), kRemoteSave, QRect(372, 40, 88, 24), m_font);
    Place(new QGroupBox(QStringLiteral(" File "), this), 4006, QRect(20, 90, 460, 140), m_font);
    Place(new QLabel(QStringLiteral("Directory :"), this), 4007, QRect(30, 124, 104, 16), m_font);
    m_folderEdit = Place(new QLineEdit(this), kFolderEdit, QRect(140, 120, 320, 24), m_font);
    Place(new QLabel(QStringLiteral("Filename :"), this), 4009, QRect(30, 154, 104, 16), m_font);
    m_fileNameEdit = Place(new QLineEdit(this), kFileNameEdit, QRect(140, 150, 320, 24), m_font);
    auto* fileLoad = Place(new QPushButton(QStringLiteral("Load"), this), kFileLoad, QRect(262, 190, 88, 24), m_font);
    auto* fileSave = Place(new QPushButton(QStringLiteral("Save"), this), kFileSave, QRect(372, 190, 88, 24), m_font);
    auto* close = Place(new QPushButton(QStringLiteral("Close"), this), kClose, QRect(390, 250, 88, 24), m_font);
    // These hidden labels only hold the texts for the first and last list entries, which
    // FillSlotList reads back after translation.
    Place(new QLabel(QStringLiteral("Current"), this), kCurrentText, QRect(0, 0, 0, 0), m_font)->hide();
    Place(new QLabel(QStringLiteral("Default"), this), kDefaultText, QRect(0, 0, 0, 0), m_font)->hide();
    // Both fields only show the folder and the name picked through the file choosers.
    m_folderEdit->setReadOnly(true);
    m_fileNameEdit->setReadOnly(true);
    // Without autoDefault, Enter on a focused button is not taken as a click and reaches
    // keyPressEvent.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);

    connect(m_slotList, qOverload<int>(&QComboBox::activated), this, [this](int index) { OnSlotChanged(index); });
    connect(remoteLoad, &QPushButton::clicked, this, [this] { OnRemoteLoad(); });
    connect(m_remoteSave, &QPushButton::clicked, this, [this] { OnRemoteSave(); });
    connect(fileLoad, &QPushButton::clicked, this, [this] { OnFileLoad(); });
    connect(fileSave, &QPushButton::clicked, this, [this] { OnFileSave(); });
    connect(close, &QPushButton::clicked, this, [this] { Destroy(); });

    FillSlotList();
    // The list starts on the current-configuration entry, which OnSlotChanged never enables, so
    // Save starts disabled to match.
    m_remoteSave->setEnabled(false);
    m_folder = LoadDownloadFolder();
    ShowTexts();
}

void CConfigLoadSaveDialog::FillSlotList()
{
    // Translating first gives the hidden labels their current texts. The list is rebuilt as
    // current, #1 to #9, default, keeping the previous index when a refill comes through
    // UM_PAGE_FILL.
    TranslateDialog(kDialogId, this);
    const int selected = m_slotList->currentIndex();
    m_slotList->clear();
    m_slotList->addItem(ControlText(FindControl(this, kCurrentText)));
    for (int n = 1; n <= 9; ++n)
        m_slotList->addItem(QString::asprintf("#%d", n));
    m_slotList->addItem(ControlText(FindControl(this, kDefaultText)));
    // On the first fill nothing is selected yet (-1), so the current entry is chosen.
    m_slotList->setCurrentIndex(selected < 0 ? 0 : selected);
}

void CConfigLoadSaveDialog::OnSlotChanged(int index)
{
    // The current and the default configuration are not overwritten from here.
    m_remoteSave->setEnabled(index > 0 && index < kSlotCount - 1);
}

void CConfigLoadSaveDialog::ShowTexts()
{
    m_folderEdit->setText(m_folder);
    m_fileNameEdit->setText(m_fileName);
}

QString CConfigLoadSaveDialog::FilePath() const
{
    // With no name the path is empty, and with no folder it is the bare name. A slash is added
    // only when the folder lacks one, so "/data" and "/data/" with "a.cfg" both give
    // "/data/a.cfg".
    if (m_fileName.isEmpty())
        return QString();
    if (m_folder.isEmpty())
        return m_fileName;
    return m_folder.endsWith(u'/') ? m_folder + m_fileName : m_folder + u'/' + m_fileName;
}

void CConfigLoadSaveDialog::OnRemoteLoad()
{
    MainViewState* view = View();
    CAppDvrSession* session = view ? view->m_setupSession : nullptr;
    // The DVR's answer arrives as a whole block.
    if (session && session->RequestConfig(static_cast<DWORD>(std::max(0, m_slotList->currentIndex()))))
        WriteSetupSessionLog(0, 2, 3, kStrConfigLoad, LoadLangString(kStrCurrentConfig));
}

void CConfigLoadSaveDialog::OnRemoteSave()
{
    MainViewState* view = View();
    CAppDvrSession* session = view ? view->m_setupSession : nullptr;
    if (!session)
        return;
    // When the user check fails, nothing is sent to the DVR.
    if (!CheckUsersBeforeWrite(this, view->m_configBlock, session->GetDvrInfo()))
        return;
    const int slot = std::max(0, m_slotList->currentIndex());
    // The slot travels inside the block itself as setupId. It is set before the write and stays in
    // the view's block afterwards.
    view->m_configBlock.setupId = static_cast<DWORD>(slot);
    if (session->WriteConfig(&view->m_configBlock))
        WriteSetupSessionLog(3, 2, 1, kStrConfigSaved, QString::asprintf("%d", slot));
}

bool CConfigLoadSaveDialog::ReadConfigFile()
{
    MainViewState* view = View();
    if (!view)
        return false;
    const DvrInfoRecord* info = view->m_setupSession ? view->m_setupSession->GetDvrInfo() : nullptr;
    // The file is read straight into the view's block, with SystemPartLock built from the DVR
    // information, or from null when there is no session.
    if (!::ReadConfigFile(FilePath(), view->m_configBlock, SystemPartLock(info), this))
        return false;
    // Posted rather than sent, so the page refreshes after this handler returns; a failed read
    // tells no page.
    if (view->m_openPage)
        ::PostMessage(HwndOf(view->m_openPage), UM_CONFIG_BLOCK_CHANGED, 0, 0);
    return true;
}

bool CConfigLoadSaveDialog::WriteConfigFile()
{
    MainViewState* view = View();
    return view && ::WriteConfigFile(FilePath(), view->m_configBlock);
}

QString CConfigLoadSaveDialog::MakeConfigFileName() const
{
    MainViewState* view = View();
    CAppDvrSession* session = view ? view->m_setupSession : nullptr;
    // Without a session, the proposed name is built from empty parts.
    if (!session)
        return ::MakeConfigFileName(QString(), nullptr, DvrStatusRecord{});
    return ::MakeConfigFileName(session->m_name, session->GetDvrInfo(), view->m_configBlock.status);
}

bool CConfigLoadSaveDialog::WriteSetupReport(const QString& path)
{
    MainViewState* view = View();
    // A gone view or an empty path writes nothing and shows no message.
    if (!view || path.isEmpty())
        return false;
    const DvrInfoRecord* info = view->m_setupSession ? view->m_setupSession->GetDvrInfo() : nullptr;
    // Without the DVR's information the report names no model and lists no channels.
    const int model = info ? DvrModelNumber(*info) : -1;
    const int variant = info ? DvrModelVariant(*info) : 0;
    QString error;
    if (::WriteSetupReport(path, view->m_configBlock, model, variant, &error))
        return true;
    // A failed report is both logged and shown to the user together with its path.
    qCWarning(lcConfigDialog) << "configuration report" << path << "could not be written:" << error;
    CPrompt::MessageBox(this, LoadLangString(OwnStrings::kReportNotWritten) + QLatin1Char('\n') + path, LoadLangString(kStrWarningCaption),
                        MB_OK | MB_ICONWARNING);
    return false;
}

void CConfigLoadSaveDialog::OnFileLoad()
{
    const QString filter = LoadLangString(kStrConfigFiles) + QStringLiteral("(.cfg) (*.cfg);;") + LoadLangString(kStrAllFiles)
                           + QStringLiteral(" (*)");
    const QString path = CPrompt::ChooseOpenFile(this, QStringLiteral("Open"), m_folder, filter);
    // Cancel returns an empty path, which clears the name shown in Filename.
    if (path.isEmpty()) {
        m_fileName.clear();
    } else {
        // Split at the last slash: "/home/u/a.cfg" gives folder "/home/u" and name "a.cfg"; a path
        // without a slash gives an empty folder and the whole path as the name.
        const qsizetype slash = path.lastIndexOf(u'/');
        m_folder = slash >= 0 ? path.left(slash) : QString();
        m_fileName = path.mid(slash + 1);
        // The folder is remembered even when the file then fails to load.
        StoreDownloadFolder(m_folder);
        // A failed read clears the name, so neither the log nor the Filename box names a file that
        // was not loaded.
        if (!ReadConfigFile())
            m_fileName.clear();
        if (!m_fileName.isEmpty())
            WriteSetupSessionLog(3, 1, 3, kStrConfigLoad, m_fileName);
    }
    ShowTexts();
}

void CConfigLoadSaveDialog::OnFileSave()
{
    // A name is proposed from the session name, the DVR information and the block's status before
    // the chooser opens.
    m_fileName = MakeConfigFileName();
    // The chooser starts in the folder shown as Directory, made when it is
    // missing (on a fresh account), as every folder the program saves into.
    const QString refusal = PrepareFolder(m_folder);
    // A folder that cannot be prepared is only logged; the chooser still opens there.
    if (!refusal.isEmpty())
        qCWarning(lcConfigDialog) << "the folder" << m_folder << "cannot take a file:" << refusal;
    const QString filter = LoadLangString(kStrConfigFiles) + QStringLiteral("(.cfg) (*.cfg);;") + LoadLangString(kStrHtmlFiles)
                           + QStringLiteral("(.htm) (*.htm);;") + LoadLangString(kStrAllFiles) + QStringLiteral(" (*)");
    const QString path = CPrompt::ChooseSaveFileAs(this, QStringLiteral("Save As"), m_folder, m_fileName, filter);
    // written stays false on Cancel, so the name is cleared below just as after a failed write.
    bool written = false;
    if (!path.isEmpty()) {
        const qsizetype slash = path.lastIndexOf(u'/');
        m_folder = slash >= 0 ? path.left(slash) : QString();
        m_fileName = path.mid(slash + 1);
        StoreDownloadFolder(m_folder);
        // The final name alone decides what is written.
        written = IsConfigFileName(m_fileName) ? WriteConfigFile() : WriteSetupReport(FilePath());
        if (written)
            WriteSetupSessionLog(0, 1, 1, kStrFileSaved, m_fileName);
    }
    if (!written)
        m_fileName.clear();
    ShowTexts();
}

LRESULT CConfigLoadSaveDialog::OnMessage(UINT msg, WPARAM, LPARAM)
{
    // Rebuilding the list also runs TranslateDialog again; every message returns 0.
    if (msg == UM_PAGE_FILL)
        FillSlotList();
    return 0;
}

void CConfigLoadSaveDialog::reject()
{
    // Escape, like accept below, destroys the window rather than only hiding it.
    Destroy();
}

void CConfigLoadSaveDialog::accept()
{
    Destroy();
}

void CConfigLoadSaveDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter anywhere ends the window as Escape does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Destroy();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CConfigLoadSaveDialog::closeEvent(QCloseEvent* event)
{
    // The title-bar close button ends the window by the same path as the Close button.
    Destroy();
    event->accept();
}
