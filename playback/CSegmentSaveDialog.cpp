/*
 * Saves part of the recording the playback session prepares (chosen cameras and a minute range) to
 * a file, either plain or as a self-playing executable made of the loader, the player and the
 * segment. InitDialog asks the session to prepare, filling m_defaults; m_request starts as a copy
 * and is narrowed by the camera buttons, minute fields and Save All, each change re-estimating the
 * size and rebuilding the file name. Which controls show and work follows one DWORD mask given to
 * EnableControls. OnSave starts the session's save; Abort, Cancel, Close and Escape stop it or
 * release the saver.
 */
#include "playback/CSegmentSaveDialog.h"

#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "playback/PlaceControl.h"
#include "services/DownloadFolder.h"
#include "services/SnapshotName.h"

#include "controls/CSkinProgressCtrl.h"
#include "dvrlib/SelfExeFile.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "platform/CProfile.h"
#include "services/AppGlobals.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
// Shared by every dialog in the process; an empty player path means the player beside the
// application.
CSegmentSaveDialog::Script g_script;
QString g_playerPath;

constexpr UINT kStrBytes = 20005;
constexpr UINT kStrByte = 20006;
constexpr UINT kStrChooseDirectory = 20080;
constexpr UINT kStrFileSaved = 61400;
constexpr UINT kStrFileDeleted = 61401;
const QString kSection = QStringLiteral("Settings");
// In this function mode Save All stays disabled.
constexpr int kFunctionControl = 2;

// ShowSaveState shows the label whose index equals the state number, so this order follows the
// state values.
const char* const kStateTexts[6] = {
    "Complete the segment save...", "Saving the segment save...",  "Checking the segment save...",
    "Failure the segment save...",  "Abort the segment save...",   "Cancel the segment save...",
};
}  // namespace

void CSegmentSaveDialog::SetScript(Script script)
{
    g_script = std::move(script);
}

void CSegmentSaveDialog::SetPlayerPath(const QString& path)
{
    g_playerPath = path;
}

QString CSegmentSaveDialog::PlayerPath()
{
    if (!g_playerPath.isEmpty())
        return g_playerPath;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kuv-player");
}

QString CSegmentSaveDialog::SizeText(ULONGLONG total)
{
    // Zero gets the singular unit text; any other total the plural.
    if (total == 0)
        return QStringLiteral("0 ") + LoadLangString(kStrByte);
    QString digits;
    ULONGLONG rest = total;
    // Groups of three digits from the right; %03d keeps inner zeros. Example: 1234567 gives
    // ",567", then ",234", then "1", so "1,234,567"; 1005 gives "1,005".
    while (rest >= 1000) {
        digits.prepend(QString::asprintf(",%03d", int(rest % 1000)));
        rest /= 1000;
    }
    digits.prepend(QString::number(rest));
    return digits + QLatin1Char(' ') + LoadLangString(kStrBytes);
}

QString CSegmentSaveDialog::SegmentFileName(const QString& label, const QString& defaultName, bool saveAll,
                                            WORD cameraMask, int startMinute, int endMinute, bool exe)
{
    // The base is the default name up to its first dot. Example: label Lobby, base REC01, mask
    // 0x0005, minutes 10 to 20, not Save All, no exe gives "Lobby@REC01[00051020].zb3".
    const int dot = defaultName.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? defaultName : defaultName.left(dot);
    QString name = CleanSnapshotNamePart(label) + QLatin1Char('@') + base;
    if (!saveAll)
        name += QString::asprintf("[%04X%02d%02d]", unsigned(cameraMask), startMinute, endMinute);
    return name + (exe ? QStringLiteral(".exe") : QStringLiteral(".zb3"));
}

int CSegmentSaveDialog::ClampStartMinute(int minute, WORD firstSecond, int endMinute)
{
    // A negative minute, or one before the first recorded second, becomes the first second's
    // minute; the end minute then caps it. Example: firstSecond 130 and minute 1 give 2, but with
    // endMinute 1 the result is 1.
    if (minute < 0 || minute * 60 < int(firstSecond))
        minute = firstSecond / 60;
    if (minute > endMinute)
        minute = endMinute;
    return minute;
}

int CSegmentSaveDialog::ClampEndMinute(int minute, int startMinute, WORD lastSecond)
{
    // Example: lastSecond 1799 and minute 40 give 29, since 2400 exceeds 1799.
    if (minute < startMinute)
        minute = startMinute;
    if (minute * 60 > int(lastSecond))
        minute = lastSecond / 60;
    return minute;
}

CSegmentSaveDialog::CSegmentSaveDialog(MainViewState* view)
    : QDialog(view ? view->ViewWidget()->window() : nullptr), m_view(view), m_session(view ? view->m_playbackSession : nullptr)
{
    setWindowTitle(QStringLiteral("Segment Save"));
    CreateControls();
    InitDialog();
}

CSegmentSaveDialog::~CSegmentSaveDialog()
{
    // Closed without Close: the saver stops and keeps what it wrote.
    if (m_prepared && m_session)
        m_session->ReleaseSegmentSaver();
}

void CSegmentSaveDialog::CreateControls()
{
    const QFont font = MakeDialogFont(false);
    m_saveAll = PlaceControl(new QCheckBox(this), 4001, 20, 284, 16, 16, font);
    m_saveAllLabel = PlaceControl(new QLabel(QStringLiteral("Save All"), this), 4002, 40, 284, 160, 16, font);
    const char* const labels[] = {"Record Time :", "Camera :", "Start Time :", "Size :", "Directory :", "Filename :"};
    for (int n = 0; n < 6; ++n)
        PlaceControl(new QLabel(QString::fromLatin1(labels[n]), this), 0, 14, 24 + 30 * n, 146, 16, font);
    m_recordTime = PlaceControl(new QLabel(this), 4004, 168, 24, 402, 16, font);
    for (int c = 0; c < kCameras; ++c) {
        // Buttons are 24 pixels apart with 6 more after every fourth: camera 4 sits at 168 + 96 +
        // 6 = 270.
        auto* button = PlaceControl(new QPushButton(QString::number(c + 1), this), 4006 + c, 168 + 24 * c + 6 * (c / 4), 50, 24, 24, font);
        button->setCheckable(true);
        // Only a check shows a camera chosen: no default-button frame, no
        // focus frame from the dialog's first focus.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::clicked, this, [this] { OnCamera(); });
        m_cameras[c] = button;
    }
    m_startMinute = PlaceControl(new QLineEdit(this), 4023, 168, 80, 60, 24, font);
    PlaceControl(new QLabel(QStringLiteral("Minute"), this), 4024, 232, 84, 70, 16, font);
    PlaceControl(new QLabel(QStringLiteral("End Time :"), this), 4025, 312, 84, 100, 16, font);
    m_endMinute = PlaceControl(new QLineEdit(this), 4026, 418, 80, 60, 24, font);
    PlaceControl(new QLabel(QStringLiteral("Minute"), this), 4027, 482, 84, 70, 16, font);
    m_sizeText = PlaceControl(new QLabel(this), 4029, 168, 114, 200, 16, font);
    m_folder = PlaceControl(new QLineEdit(this), 4031, 168, 140, 380, 24, font);
    m_folderButton = PlaceControl(new QPushButton(QStringLiteral("..."), this), 4032, 548, 140, 24, 24, font);
    m_fileName = PlaceControl(new QLabel(this), 4034, 168, 174, 332, 16, font);
    m_exeOption = PlaceControl(new QCheckBox(this), 4035, 520, 174, 16, 16, font);
    m_exeLabel = PlaceControl(new QLabel(QStringLiteral("exe"), this), 4036, 540, 174, 30, 16, font);
    auto* line = PlaceControl(new QFrame(this), 0, 20, 204, 550, 2, font);
    line->setFrameShape(QFrame::HLine);
    // All six state labels share one place; ShowSaveState leaves one shown.
    for (int n = 0; n < 6; ++n)
        m_stateTexts[n] = PlaceControl(new QLabel(QString::fromLatin1(kStateTexts[n]), this), 4043 + n, 20, 214, 550, 16, font);
    m_progress = new CSkinProgressCtrl;
    m_progress->Create(QRect(20, 240, 550, 24), this, 4038);
    m_progress->setFont(m_view ? m_view->ViewWidget()->font() : font);
    // Abort and Save share a position, as do Cancel and Close; the mask decides which of them are
    // visible.
    m_abort = PlaceControl(new QPushButton(QStringLiteral("Abort"), this), 4039, 370, 280, 88, 24, font);
    m_save = PlaceControl(new QPushButton(QStringLiteral("Save"), this), 4041, 370, 280, 88, 24, font);
    m_cancel = PlaceControl(new QPushButton(QStringLiteral("Cancel"), this), 4040, 480, 280, 88, 24, font);
    m_close = PlaceControl(new QPushButton(QStringLiteral("Close"), this), 4042, 480, 280, 88, 24, font);

    connect(m_saveAll, &QCheckBox::clicked, this, [this] { OnSaveAll(); });
    connect(m_startMinute, &QLineEdit::editingFinished, this, [this] { OnStartMinute(); });
    connect(m_endMinute, &QLineEdit::editingFinished, this, [this] { OnEndMinute(); });
    connect(m_folderButton, &QPushButton::clicked, this, [this] { OnFolder(); });
    connect(m_exeOption, &QCheckBox::clicked, this, [this] { OnExeOption(); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_abort, &QPushButton::clicked, this, [this] { OnAbort(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_close, &QPushButton::clicked, this, [this] { OnClose(); });
}

void CSegmentSaveDialog::InitDialog()
{
    setFixedSize(kClientWidth, kClientHeight);
    TranslateDialog(kTemplate, this);
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());

    m_folder->setText(LoadDownloadFolder());
    m_loader = &SelfExeLoader();
    m_loaderSize = DWORD(m_loader->size());
    const QFileInfo player(PlayerPath());
    // Only a regular file under 0x7FFFFFFF bytes counts; otherwise the size is 0, which keeps the
    // exe option disabled in EnableControls.
    m_playerSize = player.isFile() && player.size() < 0x7FFFFFFF ? DWORD(player.size()) : 0;
    const CProfile profile;
    // Without a player to carry, no self-playing file can be made.
    m_exeOption->setChecked(m_playerSize > 0 && profile.GetProfileInt(kSection, QStringLiteral("SelfEXE"), 0) != 0);

    // False without a session or when the session cannot prepare.
    m_prepared = m_session && m_session->PrepareSegmentSave(&m_defaults);
    // The request starts from the defaults with no cameras chosen and no size; the loader is
    // counted only when the exe option is on.
    m_request = m_defaults;
    m_request.prefix = m_loader->data();
    m_request.channelMask = 0;
    m_request.size = 0;
    m_request.prefixLength = m_exeOption->isChecked() ? m_loaderSize : 0;
    ShowMinutes();
    if (m_prepared) {
        const QString name = QString::fromStdString(m_defaults.path);
        const int start = m_defaults.start;
        const int end = m_defaults.end;
        // The first ten characters of the path name are shown as groups of four, two, two and two,
        // the last group serving as hour for both ends; start and end are seconds, so start 125
        // shows as ":02:05".
        m_recordTime->setText(QString::asprintf("%s-%s-%s   %s:%02d:%02d  ~  %s:%02d:%02d", qPrintable(name.mid(0, 4)),
                                                qPrintable(name.mid(4, 2)), qPrintable(name.mid(6, 2)),
                                                qPrintable(name.mid(8, 2)), start / 60, start % 60,
                                                qPrintable(name.mid(8, 2)), end / 60, end % 60));
    }
    ShowSize();
    m_progress->SetPercent(0);
    if (m_prepared) {
        // The camera bits come from the recording's channel mask, so only cameras with recordings
        // can be chosen.
        EnableControls(IdleWord());
        // No save yet: no state text.
        for (QLabel* text : m_stateTexts)
            text->hide();
    } else {
        // Nothing to save from: the recording's index is not there.
        EnableControls(kCloseBit);
        ShowSaveState(kFailure);
    }
    // Close has focus, so Enter closes the dialog.
    m_close->setFocus();
}

int CSegmentSaveDialog::DoModal()
{
    // The script's own result counts as IDOK only when the dialog was also accepted.
    if (g_script)
        return g_script(*this) == IDOK && result() == QDialog::Accepted ? IDOK : IDCANCEL;
    // Without a script the dialog closes itself through OnClose, which releases the saver and
    // stores the exe choice, and reports IDOK.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "KUV: segment save dialog not shown on the offscreen platform\n");
        OnClose();
        return IDOK;
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

DWORD CSegmentSaveDialog::IdleWord() const
{
    // Camera bits from the recording, plus kEstimatedWord once an estimate is non-zero, otherwise
    // kIdleWord.
    return m_defaults.channelMask + (m_request.size > 0 ? kEstimatedWord : kIdleWord);
}

DWORD CSegmentSaveDialog::StoppedWord(DWORD bits) const
{
    // Starts from the last mask that showed Save, drops kStartedBits and adds bits, so after Abort
    // or Cancel the controls return to their state before the save.
    return (m_lastIdleWord & ~kStartedBits) | bits;
}

void CSegmentSaveDialog::SetPercent(int percent)
{
    m_progress->SetPercent(percent);
}

void CSegmentSaveDialog::EnableControls(DWORD mask)
{
    m_mask = mask;
    // Each mask that shows Save is remembered for StoppedWord.
    if (mask & kSaveBit)
        m_lastIdleWord = mask;
    for (int c = 0; c < kCameras; ++c)
        m_cameras[c]->setEnabled((mask >> c) & 1);
    m_startMinute->setEnabled(mask & (1u << 16));
    m_endMinute->setEnabled(mask & (1u << 17));
    const bool exe = (mask & (1u << 18)) && m_playerSize > 0;
    m_exeOption->setEnabled(exe);
    m_exeLabel->setEnabled(exe);
    const bool folder = mask & (1u << 19);
    m_folderButton->setEnabled(folder);
    m_progress->SetActive(mask & kProgressBit);
    const bool saveAll = (mask & kSaveAllBit) && !(m_view && m_view->m_functionMode == kFunctionControl);
    m_saveAll->setEnabled(saveAll);
    m_saveAllLabel->setEnabled(saveAll);
    m_abort->setVisible(mask & kAbortBit);
    m_abort->setEnabled(mask & kAbortBit);
    m_save->setVisible(mask & kSaveBit);
    // Save is enabled by the folder bit; kSaveBit only shows it.
    m_save->setEnabled(folder);
    m_cancel->setVisible(mask & kCancelBit);
    m_cancel->setEnabled(mask & kCancelBit);
    m_close->setVisible(mask & kCloseBit);
    m_close->setEnabled(mask & kCloseBit);
}

void CSegmentSaveDialog::ShowSaveState(int state)
{
    // Any state outside kComplete to kCancel shows as Failure.
    m_state = state >= kComplete && state <= kCancel ? state : kFailure;
    for (int n = 0; n < 6; ++n)
        m_stateTexts[n]->setVisible(n == m_state);
}

QString CSegmentSaveDialog::FileName() const
{
    return m_fileName->text();
}

bool CSegmentSaveDialog::FinishFile()
{
    // Only an exe save needs this second step; a plain save is finished here.
    return !m_savingExe || WriteSelfExe(FullPath());
}

bool CSegmentSaveDialog::WriteSelfExe(const QString& path)
{
    // Tells whether a failed exe file stayed on disk.
    m_unfinishedKept = false;
    QFile file(PlayerPath());
    std::string error;
    if (!file.open(QIODevice::ReadOnly)) {
        error = "the clip player " + file.fileName().toStdString() + " cannot be read";
    } else {
        const QByteArray bytes = file.readAll();
        const std::vector<BYTE> player(bytes.begin(), bytes.end());
        // The header gets the update stamp only when LiveUpdateBuild is false.
        if (WriteSelfExeFile(path.toUtf8().constData(), m_loaderSize, player,
                             LiveUpdateBuild ? 0 : SelfExeHeader::kNoUpdateStamp, &error))
            return true;
    }
    // A launcher without its header and player runs nothing: the half-made
    // file goes, as the failed save's log row says.
    const bool deleted = !QFileInfo::exists(path) || QFile::remove(path);
    m_unfinishedKept = !deleted;
    std::fprintf(stderr, "KUV: %s is no self-playing file (%s); %s\n", qPrintable(path), error.c_str(),
                 deleted ? "the file is deleted" : "the file could not be deleted either");
    return false;
}

void CSegmentSaveDialog::MakeSegmentFileName()
{
    const QString label = m_view ? m_view->GetSessionLabel() : QStringLiteral("Unknown");
    m_fileName->setText(SegmentFileName(label, QString::fromStdString(m_defaults.path), m_request.whole != 0,
                                        m_request.channelMask, m_request.start / 60, m_request.end / 60,
                                        m_exeOption->isChecked()));
}

void CSegmentSaveDialog::ShowMinutes()
{
    m_startMinute->setText(QString::number(m_request.start / 60));
    m_endMinute->setText(QString::number(m_request.end / 60));
}

void CSegmentSaveDialog::ShowSize()
{
    // Example: an estimate of 1,000,000 bytes with the exe option shows 1,000,000 plus the loader
    // and player sizes.
    ULONGLONG total = m_request.size;
    if (m_exeOption->isChecked())
        total += m_loaderSize + m_playerSize;
    m_sizeText->setText(SizeText(total));
    MakeSegmentFileName();
}

void CSegmentSaveDialog::Estimate()
{
    // Reset first so a missing session or failed estimate leaves 0, which also makes IdleWord pick
    // kIdleWord.
    m_request.size = 0;
    if (!m_session || !m_session->EstimateSegmentSize(&m_request))
        m_request.size = 0;
}

void CSegmentSaveDialog::OnCamera()
{
    // Rebuilt from all buttons; an unchanged mask returns without a new estimate.
    WORD mask = 0;
    for (int c = 0; c < kCameras; ++c)
        if (m_cameras[c]->isChecked())
            mask |= WORD(1u << c);
    if (mask == m_request.channelMask)
        return;
    m_request.channelMask = mask;
    Estimate();
    ShowSize();
    EnableControls(IdleWord());
}

void CSegmentSaveDialog::OnSaveAll()
{
    const bool all = m_saveAll->isChecked();
    m_request.whole = all ? 1 : 0;
    // Only cameras that have recordings are checked or unchecked.
    for (int c = 0; c < kCameras; ++c)
        if (m_defaults.channelMask & (1u << c))
            m_cameras[c]->setChecked(all);
    if (all) {
        m_request.channelMask = m_defaults.channelMask;
        m_request.start = m_defaults.start;
        m_request.end = m_defaults.end;
        Estimate();
        ShowMinutes();
        // The Save All mask replaces the camera bits, so single cameras cannot be chosen
        // meanwhile.
        EnableControls(kSaveAllWord);
    } else {
        m_request.channelMask = 0;
        m_request.size = 0;
        // Unchecking goes back to no cameras chosen and no size.
        EnableControls(m_defaults.channelMask + kIdleWord);
    }
    ShowSize();
}

void CSegmentSaveDialog::OnStartMinute()
{
    bool ok = false;
    // Text that is not a number becomes -1, which ClampStartMinute moves to the first recorded
    // minute; an unchanged valid value returns early.
    int minute = m_startMinute->text().trimmed().toInt(&ok);
    if (!ok)
        minute = -1;
    if (ok && minute * 60 == m_request.start)
        return;
    minute = ClampStartMinute(minute, m_defaults.start, m_request.end / 60);
    // Start is a whole minute in seconds and end that minute plus 59, so minutes 5 to 7 cover
    // seconds 300 to 479.
    m_request.start = WORD(minute * 60);
    ShowMinutes();
    Estimate();
    ShowSize();
    EnableControls(IdleWord());
}

void CSegmentSaveDialog::OnEndMinute()
{
    bool ok = false;
    int minute = m_endMinute->text().trimmed().toInt(&ok);
    // Text that is not a number becomes the start minute.
    if (!ok)
        minute = m_request.start / 60;
    // Compared with minute * 60 + 59 because end is stored that way.
    if (ok && minute * 60 + 59 == m_request.end)
        return;
    minute = ClampEndMinute(minute, m_request.start / 60, m_defaults.end);
    m_request.end = WORD(minute * 60 + 59);
    ShowMinutes();
    Estimate();
    ShowSize();
    EnableControls(IdleWord());
}

void CSegmentSaveDialog::OnFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, LoadLangString(kStrChooseDirectory), m_folder->text());
    // A cancelled folder choice leaves the field as it was.
    if (!folder.isEmpty())
        m_folder->setText(folder);
}

void CSegmentSaveDialog::OnExeOption()
{
    // Only the loader counts in prefixLength; WriteSelfExe adds the player after the save.
    m_request.prefixLength = m_exeOption->isChecked() ? m_loaderSize : 0;
    ShowSize();
}

void CSegmentSaveDialog::OnSave()
{
    if (!m_session)
        return;
    // Nothing happens when no log download runs.
    m_session->StopLogDownload(false, true);
    const QString folder = m_folder->text();
    // The folder is stored even when the save cannot start there.
    StoreDownloadFolder(folder);
    // The folder is made when it is missing, as every folder the program
    // writes into; a save that cannot start there says which and why.
    const QString refusal = PrepareFolder(folder);
    if (!refusal.isEmpty()) {
        ShowSaveState(kFailure);
        WriteSaveLog(2, 2, kStrFileSaved, folder + QStringLiteral(": ") + refusal);
        return;
    }
    const QString path = folder + QLatin1Char('/') + m_fileName->text();
    m_request.path = path.toStdString();
    // Taken when the save starts, so FinishFile follows the choice made then even if the box
    // changes later.
    m_savingExe = m_request.prefixLength > 0;
    // Save All passes kWholeChunk.
    if (m_session->StartSegmentSave(&m_request, m_request.whole ? kWholeChunk : 0)) {
        EnableControls(kRunningWord);
        m_abort->setFocus();
    } else {
        // A refused start shows Failure and writes no log row.
        ShowSaveState(kFailure);
    }
}

void CSegmentSaveDialog::WriteSaveLog(int severity, int source, UINT description, const QString& remark)
{
    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(severity, source, m_view ? m_view->m_functionMode : 0, 0, 0, 2, 0, 0, 0);
    // Callers reach this only with a session.
    entry.m_DvrName = m_session->m_name;
    entry.m_Address = m_session->m_address;
    entry.m_Mac = m_session->GetMacText();
    entry.m_Description = LoadLangString(description);
    entry.m_Remark = remark;
    WriteClientLog(entry);
}

void CSegmentSaveDialog::OnAbort()
{
    ShowSaveState(kAbort);
    EnableControls(StoppedWord(kStoppedWord));
    m_close->setFocus();
    // Abort passes FALSE and writes no log; Cancel below passes TRUE and logs the file name with
    // the deleted-file text.
    if (m_session)
        m_session->StopSegmentSave(FALSE);
}

void CSegmentSaveDialog::OnCancel()
{
    ShowSaveState(kCancel);
    EnableControls(StoppedWord(kStoppedWord));
    m_close->setFocus();
    if (!m_session)
        return;
    m_session->StopSegmentSave(TRUE);
    WriteSaveLog(3, 1, kStrFileDeleted, FileName());
}

void CSegmentSaveDialog::OnClose()
{
    // Released once: m_prepared is cleared so the destructor does not release again.
    if (m_session && m_prepared)
        m_session->ReleaseSegmentSaver();
    m_prepared = false;
    CProfile().WriteProfileInt(kSection, QStringLiteral("SelfEXE"), m_exeOption->isChecked() ? 1 : 0);
    // Accepting ends exec with QDialog::Accepted, so DoModal returns IDOK.
    accept();
}

void CSegmentSaveDialog::reject()
{
    // Escape cancels a running save only; after a save has ended (or before
    // one started) it closes the dialog and keeps the file.
    if (m_mask & kCancelBit)
        OnCancel();
    else
        OnClose();
}
