/*
 * The Option page of the setup dialog lists one row per setting of the single OPTION_TABLE row and
 * keeps two copies of its columns. m_applied holds what was last read or applied, and the list's
 * value column is drawn from it. m_edited collects each drop-down or folder change through
 * OnItemChanged. Apply copies m_edited into m_applied, writes it into both the work copy and the
 * main file, rewrites the auto-login marks of USER_TABLE and updates GlobalOptions and the
 * language. RowFlags decides which rows a non-manager may edit. OnTreeRefresh drops unapplied
 * edits and values that no longer hold, then refills the list.
 */
#include "setup/COptionPage.h"

#include "setup/CSetupDialog.h"
#include "setup/SetupMessages.h"

#include "services/MainViewState.h"
#include "services/CVideoPane.h"
#include "services/ViewGlobals.h"
#include "services/ViewTimerTexts.h"

#include "controls/ControlWindows.h"
#include "db/DatabaseLayer.h"
#include "db/DbTables.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "platform/AppFolder.h"
#include "platform/CPrompt.h"
#include "platform/CodePage.h"
#include "services/AppGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr UINT IDS_PROPERTY_COLUMN = 61269;
constexpr UINT IDS_OPTION_COLUMN = 61270;
constexpr UINT IDS_OPTION_CAPTION = 61258;
constexpr UINT IDS_YES = 61288;
constexpr UINT IDS_NO = 61289;
constexpr UINT IDS_ON = 61299;
constexpr UINT IDS_OFF = 61300;
constexpr UINT IDS_FIRST_ROW = 61311;  // rows 0-14: 61311-61325
// Rows that don't follow the consecutive label ids take these ids instead; FillItems picks them by
// row.
constexpr UINT IDS_ROW_DIRECTX9 = 61349;
constexpr UINT IDS_ROW_UPDATE_CHECK = 61361;
constexpr UINT IDS_ROW_SAVE_AAC = 61424;
constexpr UINT IDS_ROW_JOYSTICK = 61425;
constexpr UINT IDS_ENGLISH = 61326;
constexpr UINT IDS_LAST_USER = 61327;
constexpr UINT IDS_NORMAL_LOGIN = 61328;
constexpr UINT IDS_AUTO_SAVE = 61329;
constexpr UINT IDS_MANUAL_SAVE = 61330;
constexpr UINT IDS_USE = 61331;
constexpr UINT IDS_NOT_USE = 61332;
constexpr UINT IDS_ASK = 61333;
constexpr UINT IDS_OVERWRITE = 61334;
constexpr UINT IDS_CANCEL = 61335;
constexpr UINT IDS_SAMPLE_DVR = 61336;
constexpr UINT IDS_UNTITLED = 61337;
constexpr UINT IDS_INVALID_DIRECTORY = 61356;
constexpr UINT IDS_INDEXING = 61358;
constexpr UINT IDS_START_UP = 61362;
constexpr UINT IDS_MANUAL = 61363;
constexpr UINT IDS_NOT_AVAILABLE = 61370;

// The page's columns of an option row, copied between value sets.
void CopyPageColumns(const OptionRecord& from, OptionRecord& to)
{
    // Language and CaptureDir are fixed-size char arrays, copied whole. Columns not named here,
    // such as IMAGE, are left as `to` holds them.
    std::memcpy(to.m_Language, from.m_Language, sizeof to.m_Language);
    to.m_AutoLogon = from.m_AutoLogon;
    to.m_DateFmt = from.m_DateFmt;
    to.m_TimeFmt = from.m_TimeFmt;
    to.m_Capture = from.m_Capture;
    std::memcpy(to.m_CaptureDir, from.m_CaptureDir, sizeof to.m_CaptureDir);
    to.m_DirectX9 = from.m_DirectX9;
    to.m_LiveUpdate = from.m_LiveUpdate;
    to.m_SaveAac = from.m_SaveAac;
}

// Writes the page's columns into the one OPTION_TABLE row of a file, read
// afresh so the columns of other pages (IMAGE) keep what they hold now.
bool WriteOptionRow(bool workCopy, const OptionRecord& values)
{
    // Only the first row is read and written. A failed open or an empty table returns false
    // without writing.
    COptionTable t;
    if (FAILED(t.Open(QString(), workCopy)) || t.MoveFirst() != S_OK)
        return false;
    CopyPageColumns(values, t.Rec());
    return SUCCEEDED(t.SetData());
}

// The setup dialog's caption, the title of the page's messages.
QString DialogCaption(const QWidget* page)
{
    // Returns an empty title when the page has no parent.
    return page->parentWidget() ? page->parentWidget()->windowTitle() : QString();
}

QString LanguagePath(const OptionRecord& r)
{
    return ReadPathField(r.m_Language, int(sizeof r.m_Language));
}

QString CaptureDir(const OptionRecord& r)
{
    return ReadPathField(r.m_CaptureDir, int(sizeof r.m_CaptureDir));
}

// Example: byte 0x06, mask 0x80, on gives 0x86; off with mask 0x04 gives 0x02.
void SetBit(std::uint8_t& byte, std::uint8_t mask, bool on)
{
    byte = on ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
}

// CAPTURE bit of each file-name row (7-11).
constexpr std::uint8_t kNameBits[5] = {0x10, 0x08, 0x04, 0x02, 0x01};
// The CAPTURE bit that picks automatic (set) or manual snapshot saving.
constexpr std::uint8_t kAutoSaveBit = 0x80;
// Bits 5 and 6 of CAPTURE hold the overwrite choice 0-3, the index into the ROW_OVERWRITE choices.
constexpr std::uint8_t kOverwriteMask = 0x60;

}  // namespace

COptionPage::COptionPage(QWidget* setupDialog) : CSetupPage(setupDialog, kTemplateId)
{
    PlaceControl(new QLabel(QStringLiteral("Option"), this), 4000, QRect(72, 18, 476, 16));
    m_apply = AddButton(QStringLiteral("Apply"), kApplyId, QRect(164, 522, 100, 28));
    m_default = AddButton(QStringLiteral("Default"), kDefaultId, QRect(356, 522, 100, 28));
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_default, &QPushButton::clicked, this, [this] { OnDefault(); });
    m_list.Create(QRect(72, 40, 476, 470), this, kListId);
    m_list.setFont(MakeDialogFont());

    // If the open fails or the table is empty, m_applied keeps its default-constructed values.
    COptionTable t;
    if (SUCCEEDED(t.Open(QString(), true)) && t.MoveFirst() == S_OK)
        m_applied = t.Rec();
    // m_edited must match m_applied before the first edit, because edits change single bits and
    // fields of it.
    CopyPageColumns(m_applied, m_edited);
    FillItems();
    TranslateDialog(static_cast<int>(kTemplateId), this);
}

COptionPage::~COptionPage() = default;

bool COptionPage::IsManager() const
{
    // False when the page is not hosted by a CSetupDialog.
    const auto* dialog = dynamic_cast<const CSetupDialog*>(parentWidget());
    return dialog && dialog->User().IsManager();
}

// ---- Samples -------------------------------------------------------------------

QDateTime COptionPage::SampleMoment()
{
    // A fixed moment, so the date and time format samples and choices show the same text on every
    // fill.
    return QDateTime(QDate(2001, 11, 22), QTime(23, 22, 33));
}

QDateTime COptionPage::FileNameMoment()
{
    return QDateTime(QDate(2001, 1, 17), QTime(23, 59, 59));
}

// Joins the chosen pieces with '-' in a fixed order: DVR sample text, "ABCDEF", date as yyyymmdd,
// time as hhmmss. For example, CAPTURE 0x06 (the date and time bits, 0x01 clear) gives the eight
// date digits, '-', the six time digits and ".BMP". With no piece chosen, the untitled text is
// used.
QString COptionPage::FileNamePreview(BYTE capture)
{
    const QDateTime at = FileNameMoment();
    QString text;
    auto part = [&](const QString& piece) {
        if (!text.isEmpty())
            text += QLatin1Char('-');
        text += piece;
    };
    // The DVR piece is tested first while text is still empty, so it is assigned without a
    // separator.
    if (capture & 0x10)
        text = LoadLangString(IDS_SAMPLE_DVR);
    if (capture & 0x08)
        part(QStringLiteral("ABCDEF"));
    if (capture & 0x04)
        part(QString::asprintf("%04d%02d%02d", at.date().year(), at.date().month(), at.date().day()));
    if (capture & 0x02)
        part(QString::asprintf("%02d%02d%02d", at.time().hour(), at.time().minute(), at.time().second()));
    if (text.isEmpty())
        text = LoadLangString(IDS_UNTITLED);
    return text + ((capture & 0x01) ? QStringLiteral(".JPG") : QStringLiteral(".BMP"));
}

QString COptionPage::DefaultSnapshotFolder()
{
    return GetAppFolder() + QStringLiteral("Snapshot/");
}

QString COptionPage::LanguageFolder()
{
    return GetAppFolder() + QStringLiteral("Language/");
}

// ---- Rows ----------------------------------------------------------------------

QString COptionPage::AutoLoginUserText() const
{
    // Off when the bit is clear. Otherwise it returns the first work-copy user whose level carries
    // the auto-login mark, and Off if none does.
    if (!(m_applied.m_AutoLogon & kAutoLogonLoginBit))
        return LoadLangString(IDS_OFF);
    CUserTable users;
    if (SUCCEEDED(users.Open(QString(), true)))
        for (HRESULT hr = users.MoveFirst(); hr == S_OK; hr = users.MoveNext())
            if (users.m_UserLevel & MainViewState::kUserLevelAutoLogin)
                return FieldText(users.m_UserId);
    return LoadLangString(IDS_OFF);
}

QString COptionPage::ValueText(int row) const
{
    // Values come from m_applied, so the list shows applied values and an edit's own row text is
    // what the editor left there.
    const OptionRecord& r = m_applied;
    auto useText = [](bool on) { return LoadLangString(on ? IDS_USE : IDS_NOT_USE); };
    switch (row) {
    case ROW_LANGUAGE: {
        const QString path = LanguagePath(r);
        // A path that is empty or names a missing file shows as English.
        if (!path.isEmpty() && FileExists(path))
            return QFileInfo(path).completeBaseName();
        return LoadLangString(IDS_ENGLISH);
    }
    case ROW_AUTO_LOGIN: return AutoLoginUserText();
    case ROW_AUTO_EXIT: return LoadLangString((r.m_AutoLogon & kAutoLogonExitBit) ? IDS_ON : IDS_OFF);
    case ROW_ABNORMAL_EXIT: return LoadLangString((r.m_AutoLogon & kAutoLogonAbnormalBit) ? IDS_LAST_USER : IDS_NORMAL_LOGIN);
    case ROW_DATE_FORMAT: return FormatClockDate(SampleMoment(), r.m_DateFmt);
    case ROW_TIME_FORMAT: return FormatClockTime(SampleMoment(), r.m_TimeFmt);
    case ROW_SNAPSHOT: return LoadLangString((r.m_Capture & kAutoSaveBit) ? IDS_AUTO_SAVE : IDS_MANUAL_SAVE);
    case ROW_NAME_DVR:
    case ROW_NAME_MAC:
    case ROW_NAME_DATE:
    case ROW_NAME_TIME: return useText(r.m_Capture & kNameBits[row - ROW_NAME_DVR]);
    case ROW_FILE_TYPE: return (r.m_Capture & 0x01) ? QStringLiteral("JPG") : QStringLiteral("BMP");
    case ROW_FILE_NAME: return FileNamePreview(r.m_Capture);
    case ROW_OVERWRITE: {
        const UINT ids[4] = {IDS_ASK, IDS_OVERWRITE, IDS_CANCEL, IDS_INDEXING};
        // Example: CAPTURE 0x46 has bits 5-6 equal to 0x40, which shifted by 5 gives 2, the
        // IDS_CANCEL text.
        return LoadLangString(ids[(r.m_Capture & kOverwriteMask) >> 5]);
    }
    case ROW_SAVE_DIRECTORY: {
        const QString folder = CaptureDir(r);
        return folder.isEmpty() ? DefaultSnapshotFolder() : folder;
    }
    case ROW_DIRECTX9:
        // When OpenGL is unavailable a manager sees Not Available; RowFlags makes the row
        // read-only for that case as well.
        if (IsManager() && !CVideoPane::OpenGLAvailable())
            return LoadLangString(IDS_NOT_AVAILABLE);
        return useText(r.m_DirectX9 != 0);
    // Values other than 0 and 1 show as empty text; the same holds for the AAC row.
    case ROW_UPDATE_CHECK: return r.m_LiveUpdate == 1 ? LoadLangString(IDS_START_UP) : r.m_LiveUpdate == 0 ? LoadLangString(IDS_MANUAL) : QString();
    case ROW_SAVE_AAC: return r.m_SaveAac == 1 ? LoadLangString(IDS_YES) : r.m_SaveAac == 0 ? LoadLangString(IDS_NO) : QString();
    case ROW_JOYSTICK: {
        // Shows the joystick the host uses now, or No when there is none.
        const QString name = GlobalViewState ? GlobalViewState->PageHost().JoystickName() : QString();
        return name.isEmpty() ? LoadLangString(IDS_NO) : name;
    }
    default: return QString();
    }
}

// The flags go into the item data and tell the property list how each row is edited. Manager-only
// rows get 0 for Users, making them read-only. The file-name row is always a derived preview, and
// the save-directory row edits as a folder.
DWORD COptionPage::RowFlags(int row) const
{
    const DWORD managerChoice = IsManager() ? DWORD(kPropertyDropDown) : 0u;
    switch (row) {
    case ROW_LANGUAGE:
    case ROW_AUTO_LOGIN:
    case ROW_AUTO_EXIT:
    case ROW_ABNORMAL_EXIT:
    case ROW_SAVE_AAC:
    case ROW_JOYSTICK: return managerChoice;
    case ROW_FILE_NAME: return 0;
    case ROW_SAVE_DIRECTORY: return kFolderFlags;
    case ROW_DIRECTX9: return IsManager() && CVideoPane::OpenGLAvailable() ? DWORD(kPropertyDropDown) : 0u;
    // The update-check row is editable only in a LiveUpdateBuild, and there only by a manager.
    case ROW_UPDATE_CHECK: return LiveUpdateBuild ? managerChoice : 0u;
    default: return kPropertyDropDown;
    }
}

void COptionPage::ShowRow(int row)
{
    m_list.SetItemText(row, 1, ValueText(row));
}

void COptionPage::FillItems()
{
    // Closes any open editor before its row is deleted.
    m_list.EndEditing();
    m_list.DeleteAllItems();
    // Columns are removed and inserted again, so the headers take the current language after a
    // language change.
    while (m_list.GetColumnCount() > 0)
        m_list.removeColumn(0);
    m_list.InsertColumn(0, LoadLangString(IDS_OPTION_COLUMN), LVCFMT_LEFT, 170);
    m_list.InsertColumn(1, LoadLangString(IDS_PROPERTY_COLUMN), LVCFMT_LEFT, m_list.width() - 180);
    for (int row = 0; row < kRowCount; ++row) {
        UINT label = IDS_FIRST_ROW + UINT(row);
        if (row == ROW_DIRECTX9)
            label = IDS_ROW_DIRECTX9;
        else if (row == ROW_UPDATE_CHECK)
            label = IDS_ROW_UPDATE_CHECK;
        else if (row == ROW_SAVE_AAC)
            label = IDS_ROW_SAVE_AAC;
        else if (row == ROW_JOYSTICK)
            label = IDS_ROW_JOYSTICK;
        m_list.InsertItem(row, LoadLangString(label));
        ShowRow(row);
        m_list.SetItemData(row, RowFlags(row));
    }
    // The attached joystick names are cached here; Choices reloads them when the row's drop-down
    // opens.
    m_joysticks = GlobalViewState ? GlobalViewState->PageHost().AttachedJoystickNames() : QStringList();
}

// The order of each list is a contract with OnItemChanged, which stores the chosen entry's index.
// Index 0 is the off, English or Not Use value, and index 1 and up turns the bit on. For the
// format rows the index is the format code itself, 0-11 for dates and 0-2 for times.
QStringList COptionPage::Choices(int row)
{
    QStringList choices;
    auto ids = [&](std::initializer_list<UINT> list) {
        for (UINT id : list)
            choices << LoadLangString(id);
    };
    switch (row) {
    case ROW_LANGUAGE: {
        choices << LoadLangString(IDS_ENGLISH);
        for (const QFileInfo& file : QDir(LanguageFolder()).entryInfoList({QStringLiteral("*.ini")}, QDir::Files))
            choices << file.completeBaseName();
        break;
    }
    case ROW_AUTO_LOGIN: {
        // Off comes first, then every work-copy user id; any user turns the auto-login bit on.
        choices << LoadLangString(IDS_OFF);
        CUserTable users;
        if (SUCCEEDED(users.Open(QString(), true)))
            for (HRESULT hr = users.MoveFirst(); hr == S_OK; hr = users.MoveNext())
                choices << FieldText(users.m_UserId);
        break;
    }
    case ROW_AUTO_EXIT: ids({IDS_OFF, IDS_ON}); break;
    case ROW_ABNORMAL_EXIT: ids({IDS_NORMAL_LOGIN, IDS_LAST_USER}); break;
    case ROW_DATE_FORMAT:
        for (int f = 0; f < 12; ++f)
            choices << FormatClockDate(SampleMoment(), f);
        break;
    case ROW_TIME_FORMAT:
        for (int f = 0; f < 3; ++f)
            choices << FormatClockTime(SampleMoment(), f);
        break;
    case ROW_SNAPSHOT: ids({IDS_MANUAL_SAVE, IDS_AUTO_SAVE}); break;
    case ROW_NAME_DVR:
    case ROW_NAME_MAC:
    case ROW_NAME_DATE:
    case ROW_NAME_TIME:
    case ROW_DIRECTX9: ids({IDS_NOT_USE, IDS_USE}); break;
    case ROW_FILE_TYPE: choices << QStringLiteral("BMP") << QStringLiteral("JPG"); break;
    case ROW_OVERWRITE: ids({IDS_ASK, IDS_OVERWRITE, IDS_CANCEL, IDS_INDEXING}); break;
    case ROW_UPDATE_CHECK: ids({IDS_MANUAL, IDS_START_UP}); break;
    case ROW_SAVE_AAC: ids({IDS_NO, IDS_YES}); break;
    case ROW_JOYSTICK:
        m_joysticks = GlobalViewState ? GlobalViewState->PageHost().AttachedJoystickNames() : QStringList();
        choices = m_joysticks;
        if (choices.isEmpty())
            choices << LoadLangString(IDS_NO);
        break;
    default: break;
    }
    return choices;
}

// ---- Messages ------------------------------------------------------------------

LRESULT COptionPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UM_PROPLIST_GETOPTIONS: {
        // The list asks for the drop-down entries of row wParam. The file-name and save-directory
        // rows have none, so the previous Options are left in place.
        const int row = int(wParam);
        if (row != ROW_FILE_NAME && row != ROW_SAVE_DIRECTORY)
            m_list.Options() = Choices(row);
        return 0;
    }
    case UM_PROPLIST_CHANGED: OnItemChanged(int(wParam)); return 0;
    default: return CSetupPage::OnMessage(msg, wParam, lParam);
    }
}

// Edits change only m_edited; nothing reaches the files before Apply. The joystick row is read
// from its text at Apply, and the file-name row is not editable.
void COptionPage::OnItemChanged(int row)
{
    if (row < 0 || row >= kRowCount || row == ROW_FILE_NAME || row == ROW_JOYSTICK)
        return;
    if (row == ROW_SAVE_DIRECTORY) {
        CheckFolder();
        return;
    }
    const QString text = m_list.GetItemText(row, 1);
    // The row text is matched back to its position in a freshly built choice list. A text not
    // found gives -1, which the bit rows treat as off and the numeric rows ignore.
    const int index = int(Choices(row).indexOf(text));
    OptionRecord& e = m_edited;
    switch (row) {
    case ROW_LANGUAGE:
        // English (index 0) or an unknown name clears the path. Otherwise the path
        // Language/<name>.ini is stored; if it doesn't fit the field, the old value stays.
        if (index <= 0)
            std::memset(e.m_Language, 0, sizeof e.m_Language);
        else {
            char field[sizeof e.m_Language] = {};
            if (StorePathField(field, int(sizeof field), LanguageFolder() + text + QStringLiteral(".ini")))
                std::memcpy(e.m_Language, field, sizeof field);
        }
        break;
    // Which user gets the mark is not stored here; WriteAutoLoginMarks takes it from the row text
    // at Apply.
    case ROW_AUTO_LOGIN: SetBit(e.m_AutoLogon, kAutoLogonLoginBit, index >= 1); break;
    case ROW_AUTO_EXIT: SetBit(e.m_AutoLogon, kAutoLogonExitBit, index >= 1); break;
    case ROW_ABNORMAL_EXIT: SetBit(e.m_AutoLogon, kAutoLogonAbnormalBit, index >= 1); break;
    case ROW_DATE_FORMAT:
        if (index >= 0)
            e.m_DateFmt = std::uint8_t(index);
        break;
    case ROW_TIME_FORMAT:
        if (index >= 0)
            e.m_TimeFmt = std::uint8_t(index);
        break;
    case ROW_SNAPSHOT: SetBit(e.m_Capture, kAutoSaveBit, index >= 1); break;
    case ROW_NAME_DVR:
    case ROW_NAME_MAC:
    case ROW_NAME_DATE:
    case ROW_NAME_TIME: SetBit(e.m_Capture, kNameBits[row - ROW_NAME_DVR], index >= 1); break;
    case ROW_FILE_TYPE: SetBit(e.m_Capture, 0x01, index >= 1); break;
    case ROW_OVERWRITE:
        // Example: index 3 gives 3<<5 = 0x60, both bits set. Index 0 or -1 clears the two bits and
        // leaves the others.
        e.m_Capture = std::uint8_t((e.m_Capture & ~kOverwriteMask) | (index > 0 ? (index << 5) & kOverwriteMask : 0));
        break;
    case ROW_DIRECTX9: e.m_DirectX9 = index >= 1 ? 1 : 0; break;
    case ROW_UPDATE_CHECK:
        if (index >= 0)
            e.m_LiveUpdate = std::uint8_t(index);
        break;
    case ROW_SAVE_AAC:
        if (index >= 0)
            e.m_SaveAac = std::uint8_t(index);
        break;
    default: break;
    }
    // The preview follows m_edited so the name and type rows show their effect before Apply.
    if (row >= ROW_NAME_DVR && row <= ROW_FILE_TYPE)
        m_list.SetItemText(ROW_FILE_NAME, 1, FileNamePreview(e.m_Capture));
}

// Accepts only an existing directory and adds a trailing '/'. A rejected or too-long text shows
// the error and puts back the folder m_edited holds, or the default folder when that is empty.
void COptionPage::CheckFolder()
{
    QString text = m_list.GetItemText(ROW_SAVE_DIRECTORY, 1);
    char field[sizeof m_edited.m_CaptureDir] = {};
    if (!text.isEmpty() && QFileInfo(text).isDir()) {
        if (!text.endsWith(QLatin1Char('/')))
            text += QLatin1Char('/');
        if (StorePathField(field, int(sizeof field), text)) {
            std::memcpy(m_edited.m_CaptureDir, field, sizeof field);
            m_list.SetItemText(ROW_SAVE_DIRECTORY, 1, text);
            return;
        }
    }
    CPrompt::MessageBox(this, LoadLangString(IDS_INVALID_DIRECTORY) + QStringLiteral("\r\n") + text, DialogCaption(this), MB_OK | MB_ICONERROR);
    const QString kept = CaptureDir(m_edited);
    m_list.SetItemText(ROW_SAVE_DIRECTORY, 1, kept.isEmpty() ? DefaultSnapshotFolder() : kept);
}

// ---- Apply, Default, re-selection ----------------------------------------------

bool COptionPage::WriteAutoLoginMarks(bool workCopy)
{
    const QString chosen = m_list.GetItemText(ROW_AUTO_LOGIN, 1);
    const bool on = (m_edited.m_AutoLogon & kAutoLogonLoginBit) != 0;
    CUserTable users;
    if (FAILED(users.Open(QString(), workCopy)))
        return false;
    bool written = true;
    for (HRESULT hr = users.MoveFirst(); hr == S_OK; hr = users.MoveNext()) {
        const int before = users.m_UserLevel;
        users.m_UserLevel &= ~MainViewState::kUserLevelAutoLogin;
        if (on && FieldText(users.m_UserId) == chosen)
            users.m_UserLevel |= MainViewState::kUserLevelAutoLogin;
        if (users.m_UserLevel != before && FAILED(users.SetData()))
            written = false;
    }
    return written;
}

void COptionPage::OnApply()
{
    m_list.EndEditing();
    CopyPageColumns(m_edited, m_applied);
    bool stored = WriteOptionRow(true, m_applied);
    // The call comes before `&& stored`, so each write is tried even after an earlier one failed.
    stored = WriteOptionRow(false, m_applied) && stored;
    // The marks go with the options into both files: the main file's
    // AUTOLOGON never names a user that only the work copy marks.
    stored = WriteAutoLoginMarks(true) && stored;
    stored = WriteAutoLoginMarks(false) && stored;

    // The change test must run before the language is copied into GlobalOptions. It compares in
    // upper case, so a change of letter case alone doesn't count.
    SetLanguageFileFromOption(m_applied.m_Language, int(sizeof m_applied.m_Language));
    const bool languageChanged = LanguagePath(GlobalOptions).toUpper() != LanguagePath(m_applied).toUpper();
    std::memcpy(GlobalOptions.m_Language, m_applied.m_Language, sizeof GlobalOptions.m_Language);
    if (languageChanged) {
        if (GlobalViewState)
            GlobalViewState->PageHost().RefreshTexts();
        if (auto* dialog = dynamic_cast<CSetupDialog*>(parentWidget())) {
            // The dialog is reset and its page tree and caption are rebuilt in the new language.
            dialog->PostMessage(UM_SETUP_RESET, 0, 1);
            dialog->BuildPageTree();
            dialog->setWindowTitle(LoadLangString(IDS_OPTION_CAPTION));
        }
        // The open page and the file-info panel are asked to refill only while their windows still
        // exist.
        if (GlobalViewState)
            for (QWidget* window : {GlobalViewState->m_openPage.data(), GlobalViewState->m_fileInfoPanel})
                if (auto* target = dynamic_cast<CMessageTarget*>(window); target && IsWindow(target->GetSafeHwnd()))
                    target->PostMessage(UM_PAGE_FILL, 0, 0);
    }
    // IMAGE of GlobalOptions stays as it is.
    std::uint8_t image[sizeof GlobalOptions.m_Image];
    std::memcpy(image, GlobalOptions.m_Image, sizeof image);
    CopyPageColumns(m_applied, GlobalOptions);
    std::memcpy(GlobalOptions.m_Image, image, sizeof image);

    const QString joystick = m_list.GetItemText(ROW_JOYSTICK, 1);
    // No means no joystick was chosen; the host's selection is then left as it is.
    if (joystick != LoadLangString(IDS_NO) && GlobalViewState) {
        m_chosenJoystick = joystick;
        GlobalViewState->PageHost().SelectJoystick(joystick);
    }
    // One message covers all four writes.
    if (!stored)
        CPrompt::MessageBox(this, LoadLangString(OwnStrings::kOptionsNotSaved), DialogCaption(this), MB_OK | MB_ICONERROR);
}

// Both sets are reset, so the rows show the defaults at once; the files change only at Apply.
void COptionPage::OnDefault()
{
    m_list.EndEditing();
    for (OptionRecord* r : {&m_applied, &m_edited}) {
        // 6 sets the date and time name bits (0x04|0x02) and clears the others: manual saving, BMP
        // and overwrite choice Ask.
        r->m_Capture = 6;
        StorePathField(r->m_CaptureDir, int(sizeof r->m_CaptureDir), DefaultSnapshotFolder());
        r->m_DateFmt = 0;
        r->m_TimeFmt = 0;
        // A User may change only the rows above; the Manager's rows keep
        // their values.
        if (IsManager()) {
            r->m_AutoLogon = 0;
            r->m_DirectX9 = 1;
            r->m_LiveUpdate = 0;
            r->m_SaveAac = 1;
            std::memset(r->m_Language, 0, sizeof r->m_Language);
        }
    }
    // Every row before the joystick row is redrawn; the joystick row keeps its text.
    for (int row = 0; row < ROW_JOYSTICK; ++row)
        ShowRow(row);
}

void COptionPage::OnTreeRefresh()
{
    // Discards edits not yet applied.
    CopyPageColumns(m_applied, m_edited);
    if (m_applied.m_AutoLogon & kAutoLogonLoginBit) {
        // The auto-login user named in the row, which still holds the text of the previous fill,
        // is looked up in the main file. Only a successful count of zero clears the bit in both
        // sets. A failed open or query keeps it.
        CDbSession session;
        LONG count = 0;
        const QString statement = QStringLiteral("SELECT * FROM %1 WHERE USER_ID = ?").arg(QLatin1String(USER_TABLE));
        if (SUCCEEDED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), session)) &&
            SUCCEEDED(CountRows(session, statement, count, DbParams{m_list.GetItemText(ROW_AUTO_LOGIN, 1)})) && count == 0) {
            m_applied.m_AutoLogon &= std::uint8_t(~kAutoLogonLoginBit);
            m_edited.m_AutoLogon &= std::uint8_t(~kAutoLogonLoginBit);
        }
        CloseDatabase(session);
    }
    // A language file that no longer exists is cleared in m_edited only; ValueText already shows
    // English for it.
    const QString language = LanguagePath(m_edited);
    if (!language.isEmpty() && !FileExists(language))
        std::memset(m_edited.m_Language, 0, sizeof m_edited.m_Language);
    FillItems();
    CSetupPage::OnTreeRefresh();
}
