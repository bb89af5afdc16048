/*
 * Builds the update dialog and, on Update, downloads the signature and then the program into the
 * Update folder, verifies them, starts the helper there and closes the program. OnUpdate drives
 * this: Fetch runs on a worker through RunBesideEventLoop and calls Download twice, while the
 * dialog thread keeps handling events. The two threads share m_cancel, which OnCancel sets and the
 * worker's waits and read loop check, and the queued calls that move the progress bar. The static
 * setters replace the dialog, the helper path and the closing step for tests; they take effect
 * when DoModal, HelperPath and OnUpdate next run.
 */
#include "update/CUpdateDialog.h"

#include "services/AppGlobals.h"
#include "services/WindowHelpers.h"
#include "controls/CSkinProgressCtrl.h"
#include "controls/ControlWindows.h"
#include "lang/LanguageFile.h"
#include "services/MainViewState.h"
#include "services/ViewGlobals.h"
#include "platform/AppFolder.h"
#include "platform/CPrompt.h"
#include "update/CHttpGet.h"
#include "update/LiveUpdate.h"
#include "updatehelper/UpdateSettings.h"
#include "updatehelper/UpdateSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <cstdio>

namespace {
// Process-wide settings kept across dialogs; each stays empty until its setter runs, and empty
// means the default: exec, the helper next to the program, CloseMainWindow.
CUpdateDialog::Script g_script;
QString g_helperPath;
std::function<void()> g_closeProgram;

// Posts WM_CLOSE instead of closing at once, so the main window closes later from its event loop;
// without a main view state nothing is closed.
void CloseMainWindow()
{
    if (GlobalViewState)
        PostMessage(HwndOf(GlobalViewState->ViewWidget()->window()), WM_CLOSE, 0, 0);
}
}  // namespace

void CUpdateDialog::SetScript(Script script)
{
    g_script = std::move(script);
}

void CUpdateDialog::SetHelperPath(const QString& path)
{
    g_helperPath = path;
}

QString CUpdateDialog::HelperPath()
{
    return g_helperPath.isEmpty() ? QCoreApplication::applicationDirPath() + '/' + QLatin1String(kHelperFileName)
                                  : g_helperPath;
}

void CUpdateDialog::SetCloseProgram(std::function<void()> close)
{
    g_closeProgram = std::move(close);
}

int CUpdateDialog::PercentOf(qint64 total, qint64 length)
{
    // A length of zero or less gives 0 instead of dividing by zero. The product is taken in 64
    // bits, so 209715200 of 268435456 bytes gives 20971520000 / 268435456 = 78.
    return length > 0 ? int(total * 100 / length) : 0;
}

CUpdateDialog::CUpdateDialog(QWidget* parent) : QDialog(parent)
{
    OnInitDialog();
}

CUpdateDialog::~CUpdateDialog() = default;

void CUpdateDialog::OnInitDialog()
{
    setWindowTitle(QStringLiteral("New updates are available!"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(360, 140);
    m_group = new QGroupBox(this);
    m_progress = new CSkinProgressCtrl();
    m_progress->Create(QRect(20, 50, 320, 20), this, 1121);
    m_downloading = new QLabel(QStringLiteral("Downloading... Please wait a minute!!"), this);
    m_question = new QLabel(QStringLiteral("Do you want to update?"), this);
    m_newCaption = new QLabel(QStringLiteral("New Version:"), this);
    m_currentCaption = new QLabel(QStringLiteral("Current Version:"), this);
    m_newVersion = new QLabel(this);
    m_currentVersion = new QLabel(this);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_updateButton = new QPushButton(QStringLiteral("&Update"), this);
    struct Place {
        QWidget* control;
        UINT id;
        QRect rect;
    };
    const Place places[] = {{m_group, 1125, QRect(10, 6, 340, 90)},          {m_downloading, 1119, QRect(20, 24, 320, 18)},
                            {m_question, 1117, QRect(20, 70, 320, 18)},      {m_newCaption, 1116, QRect(20, 22, 120, 18)},
                            {m_currentCaption, 1115, QRect(20, 44, 120, 18)}, {m_newVersion, 1122, QRect(150, 22, 190, 18)},
                            {m_currentVersion, 1118, QRect(150, 44, 190, 18)}, {m_cancelButton, 2, QRect(250, 104, 100, 26)},
                            {m_updateButton, 1123, QRect(140, 104, 100, 26)}};
    for (const Place& p : places) {
        SetDlgCtrlID(p.control, p.id);
        p.control->setGeometry(p.rect);
    }
    // The progress bar and the Downloading label stay hidden until OnUpdate swaps them in for the
    // version view.
    m_progress->hide();
    m_downloading->hide();
    // Cancel is the default button, so Enter declines the update.
    m_cancelButton->setDefault(true);
    m_updateButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_updateButton, &QPushButton::clicked, this, [this] { OnUpdate(); });

    TranslateDialog(kDialogId, this);
    m_font = MakeDialogFont();
    EnumChildWindows(this, SetChildFontProc, reinterpret_cast<LPARAM>(&m_font));
    // These texts come from the last CheckForUpdate; before any check both are empty and show as
    // 0.0.0(Build 0).
    m_newVersion->setText(FormatVersionString(ServerVersionText()));
    m_currentVersion->setText(FormatVersionString(OwnVersionText()));
    m_cancel = false;
}

int CUpdateDialog::DoModal()
{
    // With a script set, the window is never shown and the script's return value stands in for
    // exec's.
    if (g_script)
        return g_script(*this);
    // On the offscreen platform no button could be pressed, so the dialog counts as cancelled at
    // once.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "KUV: update dialog not shown on the offscreen platform: cancelled\n");
        return IDCANCEL;
    }
    return exec();
}

void CUpdateDialog::reject()
{
    // Escape and the title bar's close button come here, so they stop a running download just as
    // the Cancel button does.
    OnCancel();
}

void CUpdateDialog::OnCancel()
{
    // Set before done so a worker waiting in CHttpGet sees it at its next wait slice.
    m_cancel = true;
    done(IDCANCEL);
}

void CUpdateDialog::Fail(const QString& text)
{
    // Only reports the failure: the dialog stays open with the progress shown, and LastOutcome
    // tells the caller.
    m_outcome = Outcome::Failed;
    CPrompt::MessageBox(this, text, QString::fromLatin1(kAppTitle), MB_OK | MB_ICONERROR);
}

CUpdateDialog::Fetched CUpdateDialog::Download(const QUrl& url, const QString& path, qint64 maxLength, bool showProgress)
{
    const auto failed = [](const QString& text) { return Fetched{Outcome::Failed, text}; };
    // Given to each CHttpGet wait, so Cancel ends an Open or a Read within one slice.
    const auto keepWaiting = [this] { return !m_cancel; };
    CHttpGet get;
    if (!get.Open(url, keepWaiting)) {
        // An Open given up by Cancel counts as a cancellation, not an error to show.
        if (m_cancel)
            return Fetched{Outcome::Cancelled, QString()};
        return failed(QStringLiteral("The update could not be downloaded from %1: %2.").arg(url.toString(), get.ErrorString()));
    }
    const qint64 length = get.ContentLength();
    // A missing size (-1) or 0 is refused, because the loop needs the full length to tell a
    // complete file from a cut one.
    if (length <= 0)
        return failed(QStringLiteral("The update server gave no size for %1; the update was not installed.").arg(url.toString()));
    // Refused before any file is written, for example 300 MiB announced against the program's
    // limit of kMaxProgramBytes.
    if (length > maxLength)
        return failed(QStringLiteral("The update server announced %1 bytes for %2, more than it can be; the update was not installed.")
                          .arg(length)
                          .arg(url.toString()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(QStringLiteral("Cannot Create File %1").arg(path));
    qint64 total = 0;
    int shown = -1;
    // Stops at the announced length, on cancel, or at an empty chunk, which means the end of the
    // body or a failed read; the checks after the loop tell these cases apart.
    while (!m_cancel && total < length) {
        const QByteArray chunk = get.Read(kDownloadChunk, keepWaiting);
        if (chunk.isEmpty())
            break;
        // A short write counts as an error, and the partial file is removed.
        if (file.write(chunk) != chunk.size()) {
            const QString error = file.errorString();
            file.close();
            QFile::remove(path);
            return failed(QStringLiteral("Cannot write the file %1: %2").arg(path, error));
        }
        total += chunk.size();
        const int percent = PercentOf(total, length);
        // The bar moves only when the whole percent changes, at most 101 times per file. The call
        // is queued because this runs on the worker, while the widgets belong to the dialog
        // thread.
        if (showProgress && percent != shown) {
            shown = percent;
            QMetaObject::invokeMethod(this, [this, percent] { m_progress->SetPercent(percent); }, Qt::QueuedConnection);
        }
    }
    if (!file.flush()) {
        const QString error = file.errorString();
        file.close();
        QFile::remove(path);
        return failed(QStringLiteral("Cannot write the file %1: %2").arg(path, error));
    }
    file.close();
    if (m_cancel)
        return Fetched{Outcome::Cancelled, QString()};
    // If the connection closes early, for example after 100000 of 262144 bytes, the file is
    // removed and the download reported as cut.
    if (total < length) {
        QFile::remove(path);
        return failed(QStringLiteral("The download of %1 ended after %2 of %3 bytes; the update was not installed.")
                          .arg(url.toString())
                          .arg(total)
                          .arg(length));
    }
    return Fetched{};
}

CUpdateDialog::Fetched CUpdateDialog::Fetch(const QUrl& server, const QString& program, const QString& signature,
                                            const QString& publicKey)
{
    QUrl url = server;
    // The small signature comes first, without progress; if it fails, the program is never
    // requested.
    url.setPath(QString::fromLatin1(kProgramSignaturePath));
    Fetched fetched = Download(url, signature, kSignatureBytes, false);
    if (fetched.outcome != Outcome::None)
        return fetched;
    QMetaObject::invokeMethod(this, [this] { m_progress->SetActive(true); }, Qt::QueuedConnection);
    url.setPath(QString::fromLatin1(kProgramPath));
    fetched = Download(url, program, kMaxProgramBytes, true);
    // A failed or cancelled program download also removes the signature fetched for it.
    if (fetched.outcome != Outcome::None) {
        QFile::remove(signature);
        return fetched;
    }
    // Nothing from the server runs unless the publisher signed it.
    QString error;
    // On a bad signature both files are removed, so the helper never finds an unverified pair; on
    // success both stay for the helper.
    if (!VerifyUpdateFile(program, signature, publicKey, &error)) {
        QFile::remove(program);
        QFile::remove(signature);
        return Fetched{Outcome::Failed, QStringLiteral("The downloaded program was not installed: %1.").arg(error)};
    }
    return fetched;
}

void CUpdateDialog::OnUpdate()
{
    // The question view is hidden and Update disabled, so a second OnUpdate cannot start while
    // this one runs.
    for (QWidget* w : {static_cast<QWidget*>(m_currentCaption), static_cast<QWidget*>(m_newCaption),
                       static_cast<QWidget*>(m_newVersion), static_cast<QWidget*>(m_currentVersion),
                       static_cast<QWidget*>(m_question), static_cast<QWidget*>(m_updateButton),
                       static_cast<QWidget*>(m_group)})
        w->hide();
    m_progress->show();
    m_downloading->show();
    m_updateButton->setEnabled(false);
    m_outcome = Outcome::None;

    const UpdateSettings settings = LoadUpdateSettings();
    const QUrl server = settings.ServerUrl();
    if (!server.isValid()) {
        Fail(QStringLiteral("No update server is set; the update was not installed."));
        return;
    }
    const QString folder = GetAppFolder() + QStringLiteral("Update/");
    // The result is not checked here; a folder that could not be made shows up as Download's
    // Cannot Create File failure.
    QDir().mkpath(folder);
    const QString program = folder + QLatin1String(kDownloadFileName);
    const QString signature = folder + QLatin1String(kSignatureFileName);

    // The network and the files are the worker's; this thread goes on
    // answering (Cancel among the rest) until the worker is done.
    Fetched fetched;
    // This blocks until Fetch returns while the dialog keeps processing events; fetched is read
    // only after the worker is done.
    RunBesideEventLoop([&] { fetched = Fetch(server, program, signature, settings.publicKey); });
    // The progress the worker posted last.
    QCoreApplication::sendPostedEvents(this);

    // A cancel shows no message; OnCancel has already closed the dialog.
    if (fetched.outcome == Outcome::Cancelled) {
        m_outcome = Outcome::Cancelled;
        return;
    }
    if (fetched.outcome == Outcome::Failed) {
        Fail(fetched.message);
        return;
    }

    const QString helper = HelperPath();
    // The Update folder is passed as the working folder because UpdateHelperMain looks for the
    // download and the signature in its current folder.
    if (!QProcess::startDetached(helper, {QString::fromLatin1(kUpdateMarker)}, folder)) {
        Fail(QStringLiteral("Cannot start the update program %1; the update was not installed.").arg(helper));
        return;
    }
    m_outcome = Outcome::Started;
    // Closes with IDCANCEL even on success, so callers tell success by LastOutcome being Started.
    done(IDCANCEL);
    // Closing must not ask for the password; the option is not stored.
    GlobalOptions.m_AutoLogon |= kAutoLogonExitBit;
    // The program is closed only after the helper has started, and the helper waits for it to end
    // before installing.
    if (g_closeProgram)
        g_closeProgram();
    else
        CloseMainWindow();
}
