/*
 * Supplies the record grid's cell texts and its per-column editor lists, and keeps a camera's
 * linked settings consistent when one of them is edited. Every cell reads and writes the camera
 * part of the configuration block. CellText formats a value, PrepareEdit decides whether a cell
 * may open and loads the row's limits into its editor, CommitCell stores the chosen value and
 * clamps the values that depend on it, and CopyCellToRow copies a value from one camera to
 * another. FillEditorChoices returns early until CreateEditors has made the mode editor.
 * Resolution, record speed and pre-record rate are chained, so a change to one can clamp the next.
 */
#include "remotesetup/CRecordSettingsGrid.h"

#include "remotesetup/CCellCombo.h"
#include "remotesetup/CCellOwnerDrawCombo.h"
#include "remotesetup/MotionArea.h"
#include "remotesetup/RecordSpeedBudget.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/SetupFormatters.h"
#include "remotesetup/UniformSettingsFlags.h"

#include "controls/CModeMaskCombo.h"
#include "dvrlib/DvrCameraConfig.h"
#include "lang/LanguageFile.h"
#include "services/DvrModelTable.h"

#include <cstring>

namespace {

// Language-string ids for the long labels; Choice pairs each with a fixed short text.
constexpr UINT kStrOn = 20015;
constexpr UINT kStrOff = 20016;
constexpr UINT kStrManual = 20160;
constexpr UINT kStrSchedule = 20161;
constexpr UINT kStrMotion = 20162;
constexpr UINT kStrSensor = 20163;
constexpr UINT kStrHalfD1 = 20164;
constexpr UINT kStrCif = 20165;
constexpr UINT kStrQvga = 20166;
constexpr UINT kStrQcif = 20167;
constexpr UINT kStrFull = 20172;
constexpr UINT kStrPart = 20173;
constexpr UINT kStrD1 = 20179;

// Resolution codes kept in the low four bits of a record's resolution byte. The editor adds 16 on
// NTSC, so CIF is offered as 2 on PAL and as 18 on NTSC.
constexpr BYTE kQcif = 1;
constexpr BYTE kCif = 2;
constexpr BYTE kHalfD1 = 3;
constexpr BYTE kD1 = 4;
constexpr BYTE kQvga = 10;
// Stored audio byte for no input. Read as signed char it is -1, the value given to
// FormatInputNumber for the off entry.
constexpr BYTE kAudioOff = 255;
// Number of hour check items that follow the mode choices in the mode editor.
constexpr int kHours = 24;

// One entry per Column value, in enum order. The first field matches the id of the page label with
// the same long caption, for example 4003 'Record Mode :' and 4026 'Camera :'.
const SetupGridColumn kColumns[] = {
    {4026, "CAM", 90, 34},      {4003, "Mode", 140, 64},   {4005, "Event", 100, 64},
    {4007, "Res.", 140, 64},    {4009, "Comp.", 110, 64},  {4011, "IPS", 100, 63},
    {4013, "Audio", 100, 63},   {4015, "Network", 160, 64}, {4017, "MD Sen.", 140, 63},
    {4019, "MD Area", 140, 63}, {4021, "Pre.", 120, 63},
};
// Adding a Column without a table entry, or the reverse, fails to compile here.
static_assert(sizeof(kColumns) / sizeof(kColumns[0]) == CRecordSettingsGrid::kColumnCount);

// The long form loads the language string by id; the short form is the fixed Latin-1 text.
QString Choice(UINT id, const char* shortText, bool longForm)
{
    return longForm ? LoadLangString(id) : QString::fromLatin1(shortText);
}

// The resolutions a model offers, in list order.
std::span<const BYTE> ResolutionChoices(int model)
{
    // Static, so the returned span still points at live storage after the function returns. Model
    // 7 offers CIF and Half D1 only; models 8 and 9 add QCIF and D1; every other model offers QVGA
    // in place of D1.
    static const BYTE model7[] = {kCif, kHalfD1};
    static const BYTE models89[] = {kQcif, kCif, kHalfD1, kD1};
    static const BYTE others[] = {kQcif, kQvga, kCif, kHalfD1};
    if (model == 7)
        return model7;
    if (model == 8 || model == 9)
        return models89;
    return others;
}

// Network transfer keeps one bit per camera in a 16-bit word. Camera 3 sets or clears the bit
// worth 8 and leaves the other cameras' bits unchanged.
void SetNetworkTransfer(DvrCameraConfig& cam, int camera, bool on)
{
    if (on)
        cam.networkTransfer |= WORD(1u << camera);
    else
        cam.networkTransfer &= WORD(~(1u << camera));
}

}  // namespace

std::span<const SetupGridColumn> CRecordSettingsGrid::Columns() const
{
    return kColumns;
}

DWORD CRecordSettingsGrid::UniformBit() const
{
    return UniformSettingsFlags::kRecordGrid;
}

int CRecordSettingsGrid::FullCount() const
{
    return FullMotionCellCount(Ntsc());
}

// False when no block is loaded; otherwise the audio-module flag in the block's device status
// decides. The result both greys the audio column and refuses its editor.
bool CRecordSettingsGrid::HasAudioModule() const
{
    return Block() && (Block()->status.deviceStatus & kAudioModuleFlag) != 0;
}

// Values past the known modes show as their number, so an unexpected byte still shows in the cell.
QString CRecordSettingsGrid::ModeText(BYTE mode, bool longForm)
{
    switch (mode) {
    case 0: return Choice(kStrOff, "Off", longForm);
    case 1: return Choice(kStrManual, "Man.", longForm);
    case 2: return Choice(kStrSchedule, "Sch.", longForm);
    default: return QString::number(mode);
    }
}

QString CRecordSettingsGrid::EventText(BYTE event, bool longForm)
{
    switch (event) {
    case 0: return Choice(kStrOff, "Off", longForm);
    case 1: return Choice(kStrMotion, "MD", longForm);
    case 2: return Choice(kStrSensor, "Sens.", longForm);
    default: return QString::number(event);
    }
}

// Only the low four bits choose the text, so the NTSC-marked 18 shows as CIF. Any code not listed,
// including 0 as well as D1's 4, shows as D1.
QString CRecordSettingsGrid::ResolutionText(BYTE resolution, bool longForm)
{
    switch (resolution & 0x0F) {
    case kQcif: return Choice(kStrQcif, "QCIF", longForm);
    case kCif: return Choice(kStrCif, "CIF", longForm);
    case kHalfD1: return Choice(kStrHalfD1, "Half D1", longForm);
    case kQvga: return Choice(kStrQvga, "QVGA", longForm);
    default: return Choice(kStrD1, "D1", longForm);
    }
}

QString CRecordSettingsGrid::OnOffText(bool on, bool longForm)
{
    return on ? Choice(kStrOn, "On", longForm) : Choice(kStrOff, "Off", longForm);
}

// Zero is Full; any non-zero mode is Part.
QString CRecordSettingsGrid::AreaModeText(BYTE mode, bool longForm)
{
    return mode ? Choice(kStrPart, "Part", longForm) : Choice(kStrFull, "Full", longForm);
}

// Null when the column's editor is not a CCellCombo, as dynamic_cast gives for a failed pointer
// cast.
CCellCombo* CRecordSettingsGrid::ComboEditor(int column) const
{
    return dynamic_cast<CCellCombo*>(Editor(column));
}

// Expects a loaded camera part and a row that is a camera index, since both index the arrays
// directly.
QString CRecordSettingsGrid::CellText(int row, int column) const
{
    const DvrCameraConfig& cam = *CameraPart();
    const CameraRecordSettings& record = cam.record[row];
    const bool longForm = LongLabels();
    switch (column) {
    case kColMode: return ModeText(cam.recordMode[row], longForm);
    case kColEvent: return EventText(cam.eventRecording[row], longForm);
    case kColResolution: return ResolutionText(record.resolution, longForm);
    case kColQuality: return FormatQualityLevel(record.quality, longForm);
    case kColSpeed: return FormatRecordSpeed(record.recordSpeed, longForm);
    // Read as signed, so the stored 255 shows as the off entry (-1).
    case kColAudio: return FormatInputNumber(static_cast<signed char>(record.audioInput), longForm);
    // The row's bit in the network word decides On or Off.
    case kColNetwork: return OnOffText(cam.networkTransfer & (1u << row), longForm);
    case kColSensitivity: return FormatSensitivity(cam.motion[row].sensitivity, longForm);
    case kColArea: return AreaModeText(cam.motion[row].areaMode, longForm);
    case kColPreRecord: return FormatRecordRate(cam.preRecordRate[row], longForm);
    default: return QString();
    }
}

// Each editor gets control id 5000 plus its column and is registered with SetEditor for that
// column. The mode column gets a CModeMaskCombo, while speed and pre-record get owner-drawn
// combos, which PrepareEdit later gives a limit.
void CRecordSettingsGrid::CreateEditors()
{
    const auto combo = [this](int column) {
        auto* editor = new CCellCombo;
        editor->Create(this, UINT(5000 + column));
        SetEditor(column, editor);
        return editor;
    };
    const auto ownerDrawn = [this](int column) {
        auto* editor = new CCellOwnerDrawCombo;
        editor->Create(this, UINT(5000 + column));
        SetEditor(column, editor);
        return editor;
    };
    m_mode = new CModeMaskCombo;
    m_mode->Create(QRect(), this, 5000 + kColMode);
    SetEditor(kColMode, m_mode);
    m_event = combo(kColEvent);
    m_resolution = combo(kColResolution);
    m_quality = combo(kColQuality);
    m_speed = ownerDrawn(kColSpeed);
    m_audio = combo(kColAudio);
    m_network = combo(kColNetwork);
    m_sensitivity = combo(kColSensitivity);
    m_area = combo(kColArea);
    m_preRecord = ownerDrawn(kColPreRecord);
}

// Rebuilds every editor's list in the current label form and video standard; each item carries as
// its data the byte the setting stores.
void CRecordSettingsGrid::FillEditorChoices()
{
    if (!m_mode)
        return;
    const bool longForm = LongLabels();
    const bool ntsc = Ntsc();

    m_mode->clear();
    // The mode numbers come first. Then come 24 hour items, each flagged as both a check item and
    // disabled; PrepareEdit hands SetChoice the row's mode and schedule hours.
    for (BYTE mode = 0; mode < CModeMaskCombo::kChoiceCount; ++mode)
        m_mode->SetItemData(m_mode->AddString(ModeText(mode, longForm)), mode);
    for (int hour = 0; hour < kHours; ++hour)
        m_mode->SetItemData(m_mode->AddString(QString::number(hour)), CModeMaskCombo::kCheckItem | CModeMaskCombo::kDisabled);

    m_event->ResetContent();
    // Event values 0 to 2: off, motion, sensor.
    for (BYTE event = 0; event < 3; ++event)
        m_event->AddString(EventText(event, longForm), event);

    m_resolution->ResetContent();
    // The offered resolutions depend on the model. On NTSC each item's data is the code plus 16,
    // so Half D1 is 19.
    for (BYTE code : ResolutionChoices(Model()))
        m_resolution->AddString(ResolutionText(code, longForm), code + (ntsc ? 16u : 0u));

    m_quality->ResetContent();
    // Nine quality levels, 0 to 8.
    for (int level = 0; level < 9; ++level)
        m_quality->AddString(FormatQualityLevel(level, longForm), DWORD(level));

    m_speed->ResetContent();
    // The speed list depends on the video standard and has kRecordSpeedCount entries; each item's
    // data is the speed byte itself.
    const BYTE* speeds = RecordSpeedList(ntsc);
    for (int i = 0; i < kRecordSpeedCount; ++i)
        m_speed->AddString(FormatRecordSpeed(speeds[i], longForm), speeds[i]);

    m_audio->ResetContent();
    // The off entry comes first with data 255, followed by one zero-based entry per audio input of
    // the model.
    m_audio->AddString(FormatInputNumber(-1, longForm), kAudioOff);
    // Without DVR information the input count is 0, leaving only the off entry.
    const int inputs = Info() ? DvrModelRow(Info()->modelWord)[MODEL_AUDIO_INPUTS] : 0;
    // The 127 cap keeps each input number positive when it is passed as a signed char.
    for (int input = 0; input < inputs && input < 127; ++input)
        m_audio->AddString(FormatInputNumber(static_cast<signed char>(input), longForm), DWORD(input));

    m_network->ResetContent();
    // Data 0 is off and 1 is on, which fits CommitCell's value != 0 test.
    m_network->AddString(OnOffText(false, longForm), 0);
    m_network->AddString(OnOffText(true, longForm), 1);

    m_sensitivity->ResetContent();
    for (int level = 0; level < 9; ++level)
        m_sensitivity->AddString(FormatSensitivity(level, longForm), DWORD(level));

    m_area->ResetContent();
    // 0 is Full and 1 is Part, the values CommitCell's area case tests.
    m_area->AddString(AreaModeText(0, longForm), 0);
    m_area->AddString(AreaModeText(1, longForm), 1);

    m_preRecord->ResetContent();
    for (BYTE rate : PreRecordList)
        m_preRecord->AddString(FormatRecordRate(rate, longForm), rate);
}

// Index limit into the speed list for one camera. The recording budget works it out from the whole
// camera part, the model, the standard, the row count and whether the ALL row is on.
int CRecordSettingsGrid::SpeedLimit(int camera) const
{
    return RecordSpeedLimitIndex(*CameraPart(), camera, Model(), Ntsc(), ItemRows(), IsUniform());
}

// Returns whether the cell may be edited now. Before that it loads the editor with what the row
// allows: the mode editor gets the mode and hours, and the speed editor gets the budget limit.
bool CRecordSettingsGrid::PrepareEdit(int row, int column, QWidget*)
{
    const DvrCameraConfig& cam = *CameraPart();
    const bool motion = cam.record[row].motionDetection != 0;
    switch (column) {
    case kColMode:
        // A stored mode beyond the last choice is selected as the last choice rather than as an
        // index the list lacks.
        m_mode->SetChoice(std::min<int>(cam.recordMode[row], CModeMaskCombo::kChoiceCount - 1), cam.scheduleHours[row]);
        return true;
    case kColSpeed:
        m_speed->SetLimit(SpeedLimit(row));
        return true;
    case kColAudio:
        // Audio needs the module and sensitivity needs motion detection. Area also needs the ALL
        // row off, since each camera has its own area.
        return HasAudioModule();
    case kColSensitivity:
        return motion;
    case kColArea:
        return motion && !IsUniform();
    case kColPreRecord:
        // Pre-record opens only when event recording is on; its limit comes from the row's current
        // speed.
        if (!cam.eventRecording[row])
            return false;
        m_preRecord->SetLimit(PreRecordLimitIndex(cam.record[row].recordSpeed));
        return true;
    default:
        return true;
    }
}

// Stores one chosen value for camera c and updates the fields that depend on it. Returns false for
// columns it does not handle, such as the camera column.
bool CRecordSettingsGrid::CommitCell(int c, int column, WPARAM value, LPARAM extra)
{
    DvrCameraConfig& cam = *CameraPart();
    CameraRecordSettings& record = cam.record[c];
    MotionAreaRecord& motion = cam.motion[c];
    // Every column except mode keeps only the low byte of the value; mode also takes the hour mask
    // from extra.
    const BYTE byte = static_cast<BYTE>(value);
    switch (column) {
    case kColMode:
        cam.recordMode[c] = byte;
        cam.scheduleHours[c] = static_cast<DWORD>(extra);
        break;
    case kColEvent:
        // Only event 1 (motion) turns motion detection on. The area mode then becomes Part when
        // the set cell count differs from a full area, and Full otherwise; it is always Full when
        // detection is off.
        record.motionDetection = byte == 1 ? 1 : 0;
        cam.eventRecording[c] = byte;
        motion.areaMode = record.motionDetection && motion.setCells != FullCount() ? 1 : 0;
        break;
    case kColResolution:
        // A new resolution can lower the budget, so speed is clamped first and pre-record is
        // clamped afterwards to the limit of the clamped speed; the second clamp reads the first
        // one's result.
        record.resolution = byte;
        record.recordSpeed = ClampRecordSpeed(record.recordSpeed, SpeedLimit(c), Ntsc());
        cam.preRecordRate[c] = ClampPreRecordRate(cam.preRecordRate[c], PreRecordLimitIndex(record.recordSpeed));
        // The area is reset to full: the full cell count and every row-mask bit set. The area
        // editor, if one is set, is posted a change notice. The area mode is left as it is;
        // OnRowLeft turns a Part with a full count back to Full.
        motion.setCells = static_cast<WORD>(FullCount());
        std::memset(motion.rowMasks, 0xFF, sizeof(motion.rowMasks));
        if (m_areaEditor)
            ::PostMessage(m_areaEditor, UM_MOTION_AREA_CHANGED, 0, 0);
        break;
    case kColQuality:
        record.quality = byte;
        break;
    case kColSpeed:
        // Pre-record is clamped to the new speed's limit. The speed itself came from an editor
        // that PrepareEdit had already limited.
        record.recordSpeed = byte;
        cam.preRecordRate[c] = ClampPreRecordRate(cam.preRecordRate[c], PreRecordLimitIndex(record.recordSpeed));
        break;
    case kColAudio:
        record.audioInput = byte;
        break;
    case kColNetwork:
        // Any non-zero value turns transfer on.
        SetNetworkTransfer(cam, c, value != 0);
        break;
    case kColSensitivity:
        motion.sensitivity = byte;
        break;
    case kColArea:
        // Choosing Part counts the cells already marked in the row masks. Choosing Full sets the
        // full count but leaves the masks untouched.
        motion.setCells = static_cast<WORD>(byte == 1 ? MotionArea::CountCells(motion, Ntsc()) : FullCount());
        motion.areaMode = byte;
        break;
    case kColPreRecord:
        cam.preRecordRate[c] = byte;
        break;
    default:
        return false;
    }
    return true;
}

// Copies one column's setting from one camera to another. Linked fields move together: resolution
// carries speed and pre-record with it, and speed carries pre-record. Values are copied as they
// stand, without the clamping CommitCell applies.
void CRecordSettingsGrid::CopyCellToRow(int column, int from, int to)
{
    DvrCameraConfig& cam = *CameraPart();
    const CameraRecordSettings& source = cam.record[from];
    CameraRecordSettings& target = cam.record[to];
    switch (column) {
    case kColMode:
        cam.recordMode[to] = cam.recordMode[from];
        cam.scheduleHours[to] = cam.scheduleHours[from];
        break;
    case kColEvent:
        // Motion detection moves with the event, but the area mode does not.
        target.motionDetection = source.motionDetection;
        cam.eventRecording[to] = cam.eventRecording[from];
        break;
    case kColResolution:
        target.resolution = source.resolution;
        target.recordSpeed = source.recordSpeed;
        cam.preRecordRate[to] = cam.preRecordRate[from];
        break;
    case kColQuality:
        target.quality = source.quality;
        break;
    case kColSpeed:
        target.recordSpeed = source.recordSpeed;
        cam.preRecordRate[to] = cam.preRecordRate[from];
        break;
    case kColAudio:
        target.audioInput = source.audioInput;
        break;
    case kColNetwork:
        // Reads the source camera's bit and writes it into the target camera's bit only.
        SetNetworkTransfer(cam, to, (cam.networkTransfer & (1u << from)) != 0);
        break;
    case kColSensitivity:
        cam.motion[to].sensitivity = cam.motion[from].sensitivity;
        break;
    case kColPreRecord:
        cam.preRecordRate[to] = cam.preRecordRate[from];
        break;
    default:
        // The area mode belongs to each camera's own area.
        break;
    }
}

// The camera mask comes from the model table row for the DVR's model word, and is 0 without DVR
// information. ResetRecordDefaults then rewrites the camera part for ItemRows cameras.
void CRecordSettingsGrid::WriteDefaults()
{
    const WORD cameraMask = Info() ? static_cast<WORD>(DvrModelRow(Info()->modelWord)[MODEL_CAMERA_MASK]) : 0;
    ResetRecordDefaults(*CameraPart(), ItemRows(), Model(), Ntsc(), cameraMask);
}

// Matches PrepareEdit column by column, so a greyed cell is exactly one whose editor is refused.
bool CRecordSettingsGrid::IsCellGreyed(int row, int column) const
{
    const DvrCameraConfig& cam = *CameraPart();
    switch (column) {
    case kColAudio: return !HasAudioModule();
    case kColSensitivity: return cam.record[row].motionDetection == 0;
    case kColArea: return IsUniform() || cam.record[row].motionDetection == 0;
    case kColPreRecord: return cam.eventRecording[row] == 0;
    default: return false;
    }
}

// When a row is left, a Part area that ended with every cell set is shown as Full again. Rows that
// are not item rows, and a missing camera part, are ignored.
void CRecordSettingsGrid::OnRowLeft(int row)
{
    if (!IsItemRow(row) || !CameraPart())
        return;
    MotionAreaRecord& motion = CameraPart()->motion[row];
    if (motion.areaMode == 1 && motion.setCells == FullCount()) {
        motion.areaMode = 0;
        RefreshRow(row);
    }
}

// Replaces each camera row's area mode with the value MotionAreaMode derives; does nothing without
// a camera part.
void CRecordSettingsGrid::RecomputeAreaModes()
{
    DvrCameraConfig* cam = CameraPart();
    if (!cam)
        return;
    for (int n = 0; n < ItemRows(); ++n)
        cam->motion[n].areaMode = MotionAreaMode(*cam, n, Ntsc());
}
