// The checks a DVR's rows pass before its connection test, and the writes
// that store a DVR, a group's settings and a group's new name or a DVR's new
// group in the work copy. Every text from a row, a label or a MAC text
// reaches SQL as a bound parameter.
#include "setup/CDvrRegistrationPage.h"

#include "setup/CSetupDialog.h"
#include "setup/CSetupTreePane.h"
#include "setup/DvrConfigFlags.h"
#include "setup/DvrRegistrationStrings.h"
#include "setup/WorkCopyIndexes.h"

#include "controls/CPropertyListCtrl.h"
#include "db/DatabaseLayer.h"
#include "db/DbTables.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "platform/Tick.h"
#include "services/DvrAddressResolver.h"

#include <vector>

using namespace DvrRegStrings;

namespace {

// Only space characters are removed, so "My Dvr 1" becomes "MyDvr1" while tabs stay.
QString WithoutBlanks(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c != QLatin1Char(' '))
            out += c;
    return out;
}

// INDEX values of a table of the work copy in ascending order.

}  // namespace

// ---- Helpers -------------------------------------------------------------------

QString CDvrRegistrationPage::RowText(int row) const
{
    // Column 1 holds the value and column 0 the label. With no list, or with a row past the end,
    // the result is empty.
    return m_list && row < m_list->GetItemCount() ? m_list->GetItemText(row, 1) : QString();
}

QString CDvrRegistrationPage::NormalizedPortText(const QString& text)
{
    // Any text whose trimmed number is 0, such as an empty text, "abc" or "0", becomes
    // kDefaultPort. Other texts are returned untrimmed.
    return text.trimmed().toInt() == 0 ? QString::number(kDefaultPort) : text;
}

int CDvrRegistrationPage::PortFromText(const QString& text)
{
    return IsValidPortText(text) ? text.trimmed().toInt() : kDefaultPort;
}

bool CDvrRegistrationPage::IsValidPortText(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // Only 1 to 65535 is accepted, so "70000" and "0" fail.
    return ok && port > 0 && port <= 0xFFFF;
}

bool CDvrRegistrationPage::IsDvrName(const QString& name)
{
    // Names are compared without spaces and in lower case, so "My DVR" matches a stored "mydvr".
    const QString compared = WithoutBlanks(name).toLower();
    CDvrTable t;
    // A table that cannot be opened counts as a clash.
    if (FAILED(t.Open(QString(), true)))
        return true;
    for (HRESULT hr = t.MoveFirst(); hr == S_OK; hr = t.MoveNext())
        if (WithoutBlanks(FieldText(t.m_DvrName)).toLower() == compared)
            return true;
    return false;
}

// Each bit is set whenever its text differs from the language's Yes or Automatic, including when
// the text is empty.
DWORD CDvrRegistrationPage::ConfigFromTexts(const QString& autoLogin, const QString& logBackup, const QString& eventSave)
{
    const QString yes = LoadLangString(kYes);
    DWORD config = 0;
    if (autoLogin != yes)
        config |= DVR_CONFIG_NO_AUTO_LOGIN;
    if (logBackup != LoadLangString(kAutomatic))
        config |= DVR_CONFIG_MANUAL_LOG_BACKUP;
    if (eventSave != yes)
        config |= DVR_CONFIG_NO_EVENT_SAVE;
    return config;
}

void CDvrRegistrationPage::ShowNotAllowed(UINT label, const QString& value)
{
    const QString text = QStringLiteral("%1: %2\r\n\r\n%3").arg(LoadLangString(kNotAllowed), LoadLangString(label), value);
    CPrompt::MessageBox(this, text, Caption(), MB_OK | MB_ICONERROR);
}

// The value cell of the row is reopened for editing, and the result is always false so callers can
// return it directly.
bool CDvrRegistrationPage::Refuse(int row, const QString& value)
{
    ShowNotAllowed(kRowLabels[row], value);
    if (m_list)
        m_editor = m_list->EditCell(row, 1, true);
    return false;
}

// condition is a fixed SQL fragment with ? placeholders, and values are passed only through
// params. The function returns false with count 0 when the open or the count fails.
bool CDvrRegistrationPage::CountDvrRows(const QString& condition, const QVariantList& params, LONG& count)
{
    count = 0;
    CDbSession db;
    if (FAILED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), db)))
        return false;
    const HRESULT hr = CountRows(db, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(QLatin1String(DVR_TABLE), condition), count, params);
    CloseDatabase(db);
    return SUCCEEDED(hr);
}

// ---- Checks --------------------------------------------------------------------

bool CDvrRegistrationPage::ValidateNewDvr()
{
    const QString name = RowText(ROW_NAME);
    const QString compared = WithoutBlanks(name).toLower();
    // A name that is empty once blanks are removed, or that equals the group when blanks and case
    // are ignored, is refused. For example, "Lobby" with group " lobby" is refused.
    if (compared.isEmpty() || compared == WithoutBlanks(RowText(ROW_GROUP)).toLower())
        return Refuse(ROW_NAME, name);
    LONG count = 0;
    // A work copy that cannot be read refuses rather than letting a clash through.
    if (!CountDvrRows(QStringLiteral("DVR_NAME = ? OR DVR_NAME = ? OR DVR_GROUP = ? OR DVR_GROUP = ?"),
                      {name, compared, name, compared}, count) ||
        count > 0)
        return Refuse(ROW_NAME, name);
    return ValidateConnectionRows();
}

bool CDvrRegistrationPage::ValidateDvrChanges(const TreeItemData& node)
{
    const QString name = RowText(ROW_NAME);
    const QString compact = WithoutBlanks(name);
    if (name.isEmpty())
        return Refuse(ROW_NAME, name);
    LONG count = 0;
    // One row with this exact name is expected, namely this DVR itself, so two or more are
    // refused.
    if (!CountDvrRows(QStringLiteral("DVR_NAME = ?"), {name}, count) || count >= 2)
        return Refuse(ROW_NAME, name);
    {
        CDvrTable t;
        const QString statement = QStringLiteral("SELECT * FROM %1 WHERE DVR_NAME = ? OR DVR_GROUP = ?").arg(QLatin1String(DVR_TABLE));
        if (FAILED(t.Open(statement, true, {compact, compact})) || FAILED(t.CountSelected(count)))
            return Refuse(ROW_NAME, name);
        // The compact form may match only this DVR's own row.
        if (count >= 2 || (count == 1 && t.m_Index != node.index))
            return Refuse(ROW_NAME, name);
    }
    // A name already used as a group is refused.
    if (!CountDvrRows(QStringLiteral("DVR_GROUP = ?"), {name}, count) || count > 0)
        return Refuse(ROW_NAME, name);
    return ValidateConnectionRows();
}

bool CDvrRegistrationPage::ValidateConnectionRows()
{
    const QString address = RowText(ROW_ADDRESS);
    // The lookup runs off the UI thread; the page keeps painting meanwhile.
    if (ResolveDvrAddressPumped(address) == 0)
        return Refuse(ROW_ADDRESS, address);
    // The login id, password and port must each contain a character other than a space.
    for (int row : {ROW_LOGIN_ID, ROW_PASSWORD, ROW_PORT}) {
        const QString value = WithoutBlanks(RowText(row));
        if (value.isEmpty())
            return Refuse(row, value);
    }
    // A port outside 1-65535 would be stored as another port.
    if (!IsValidPortText(RowText(ROW_PORT)))
        return Refuse(ROW_PORT, WithoutBlanks(RowText(ROW_PORT)));
    return true;
}

// ---- Writes --------------------------------------------------------------------

int CDvrRegistrationPage::NextFreeDvrIndex()
{
    // The first position whose index differs from the position is a gap in the ascending indexes.
    // {0,1,3} gives 2, {0,1,2} gives 3 and an empty table gives 0.
    const std::vector<int> indexes = WorkCopyIndexes<CDvrTable>();
    for (std::size_t p = 0; p < indexes.size(); ++p)
        if (indexes[p] != static_cast<int>(p))
            return static_cast<int>(p);
    return static_cast<int>(indexes.size());
}

void CDvrRegistrationPage::FillRecordFromRows(DvrRecord& row) const
{
    SetFieldText(row.m_DvrName, RowText(ROW_NAME));
    SetFieldText(row.m_DvrGroup, RowText(ROW_GROUP));
    SetFieldText(row.m_DvrAddr, RowText(ROW_ADDRESS));
    SetFieldText(row.m_DvrMac, RowText(ROW_MAC));
    SetFieldText(row.m_LoginId, RowText(ROW_LOGIN_ID));
    SetFieldText(row.m_LoginPwd, RowText(ROW_PASSWORD));
    // An invalid port text is stored as kDefaultPort, and the sensor text is cast to 16 bits.
    row.m_DvrPort = PortFromText(RowText(ROW_PORT));
    SetFieldText(row.m_DvrDesc, RowText(ROW_DESCRIPTION));
    row.m_Sensor = static_cast<std::int16_t>(RowText(ROW_SENSORS).toUInt());
    row.m_DvrConfig = static_cast<std::int32_t>(ConfigFromTexts(RowText(ROW_AUTO_LOGIN), RowText(ROW_LOG_BACKUP), RowText(ROW_EVENT_SAVE)));
}

// The entry records the DVR's name, address and MAC, with the group as remark and the tick count,
// cut to 32 bits, as change time.
ClientLogEntry CDvrRegistrationPage::MakeDvrChange(const DvrRecord& row, UINT description)
{
    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(3, 3, 4, 0, 0, 0, 0, 1, 0);
    entry.m_DvrName = FieldText(row.m_DvrName);
    entry.m_Address = FieldText(row.m_DvrAddr);
    entry.m_Mac = FieldText(row.m_DvrMac);
    entry.m_Description = LoadLangString(description);
    entry.m_Remark = FieldText(row.m_DvrGroup);
    entry.m_ChangeTime = static_cast<std::int32_t>(GetTickCount());
    return entry;
}

void CDvrRegistrationPage::AddChange(const ClientLogEntry& entry)
{
    // Without a setup dialog the change is dropped.
    if (CSetupDialog* dialog = SetupDialog())
        dialog->AddChange(entry);
}

int CDvrRegistrationPage::StoreNewDvr(TreeItemData& node)
{
    CDvrTable t;
    const int index = NextFreeDvrIndex();
    if (FAILED(t.Open(QString(), true)))
        return -1;
    // The buffer is cleared so that fields the rows don't set are empty.
    static_cast<DvrRecord&>(t) = DvrRecord{};
    t.m_Index = index;
    FillRecordFromRows(t);
    if (FAILED(t.Insert()))
        return -1;
    // The node is reset to the stored index, so later saves go to StoreDvrChanges.
    node = TreeItemData{};
    node.index = index;
    node.kind = NODE_DVR;
    AddChange(MakeDvrChange(t, kNewDvr));
    return index;
}

int CDvrRegistrationPage::StoreDvrChanges(TreeItemData& node)
{
    CDvrTable t;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE [INDEX] = ?").arg(QLatin1String(DVR_TABLE));
    // node.index is returned in every case, so a failed read or write here is not seen by the
    // caller.
    if (FAILED(t.Open(statement, true, {int(node.index)})) || FAILED(t.MoveFirst()) || t.m_Index != node.index)
        return node.index;
    FillRecordFromRows(t);
    if (FAILED(t.SetData()))
        return node.index;
    AddChange(MakeDvrChange(t, kUpdate));
    t.Close();
    // References are updated only after the DVR row was written.
    UpdateDvrReferences(node.index, RowText(ROW_MAC), RowText(ROW_NAME));
    return node.index;
}

void CDvrRegistrationPage::UpdateDvrReferences(int dvrIndex, const QString& macText, const QString& dvrName)
{
    // Favourite rows of this DVR. Map links (CAM_TYPE 1) hold a favourite's
    // INDEX in DVR_INDEX, not a DVR's, and are left alone.
    for (int favourite : WorkCopyIndexes<CFavoriteTable>()) {
        CFavCameraTable t;
        const QString statement = QStringLiteral("SELECT * FROM FAV_%1 WHERE DVR_INDEX = ? AND CAM_TYPE <> 1").arg(favourite);
        if (FAILED(t.Open(favourite, statement, true, {dvrIndex})))
            continue;
        for (HRESULT hr = t.MoveFirst(); hr == S_OK; hr = t.MoveNext()) {
            SetFieldText(t.m_DvrMac, macText);
            // The camera name is rebuilt from the camera id and DVR name: id 3 of "Gate" becomes
            // "CAM-03_Gate".
            SetFieldText(t.m_CamName, QString::asprintf("CAM-%02d_", t.m_CamId) + dvrName);
            t.SetData();
        }
    }
    for (int user : WorkCopyIndexes<CUserTable>()) {
        CUserDvrTable t;
        // Only user rows whose MAC differs from the new one are rewritten.
        const QString statement = QStringLiteral("SELECT * FROM USERDVR_%1 WHERE DVR_INDEX = ? AND DVR_MAC <> ?").arg(user);
        if (FAILED(t.Open(user, statement, true, {dvrIndex, macText})))
            continue;
        for (HRESULT hr = t.MoveFirst(); hr == S_OK; hr = t.MoveNext()) {
            SetFieldText(t.m_DvrMac, macText);
            t.SetData();
        }
    }
}

void CDvrRegistrationPage::SaveDvrGroup()
{
    // This runs only while a group node is selected.
    if (!m_pane || !m_currentNode || KindOf(m_currentNode) != NODE_GROUP)
        return;
    // A choice row left empty (the group's DVRs differ in it) keeps each
    // DVR's own setting of that bit.
    const QString texts[3] = {RowText(GROUP_ROW_AUTO_LOGIN), RowText(GROUP_ROW_LOG_BACKUP), RowText(GROUP_ROW_EVENT_SAVE)};
    const DWORD bits[3] = {DVR_CONFIG_NO_AUTO_LOGIN, DVR_CONFIG_MANUAL_LOG_BACKUP, DVR_CONFIG_NO_EVENT_SAVE};
    const DWORD word = ConfigFromTexts(texts[0], texts[1], texts[2]);
    DWORD keep = 0;
    for (int i = 0; i < 3; ++i)
        if (texts[i].isEmpty())
            keep |= bits[i];

    CDvrTable t;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE DVR_GROUP = ?").arg(QLatin1String(DVR_TABLE));
    // The group is matched by the text of the tree node.
    if (FAILED(t.Open(statement, true, {m_pane->Tree().GetItemText(m_currentNode)})))
        return;
    for (HRESULT hr = t.MoveFirst(); hr == S_OK; hr = t.MoveNext()) {
        // Kept bits come from the DVR and all others from word. With auto login left empty and log
        // backup manual, a DVR holding NO_AUTO_LOGIN|NO_EVENT_SAVE ends with
        // NO_AUTO_LOGIN|MANUAL_LOG_BACKUP. Config bits outside the three are cleared, since word
        // sets none of them.
        t.m_DvrConfig = static_cast<std::int32_t>((DWORD(t.m_DvrConfig) & keep) | (word & ~keep));
        t.SetData();
    }
}

void CDvrRegistrationPage::MoveDvrGroup(const QString& oldGroup, const QString& newGroup, int dvrIndex)
{
    CDvrTable t;
    // An index of 0 or more moves that one DVR; a negative index moves every DVR of oldGroup.
    const HRESULT hr = dvrIndex >= 0
        ? t.Open(QStringLiteral("SELECT * FROM %1 WHERE [INDEX] = ?").arg(QLatin1String(DVR_TABLE)), true, {dvrIndex})
        : t.Open(QStringLiteral("SELECT * FROM %1 WHERE DVR_GROUP = ?").arg(QLatin1String(DVR_TABLE)), true, {oldGroup});
    if (FAILED(hr))
        return;
    for (HRESULT step = t.MoveFirst(); step == S_OK; step = t.MoveNext()) {
        SetFieldText(t.m_DvrGroup, newGroup);
        t.SetData();
    }
}
