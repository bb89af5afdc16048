/*
 * Builds the page's labels from a fixed table, five rows of toggle indicators and the event list,
 * then keeps the list's row numbers tied to the view's event table through snapshots of the
 * table's row changes. m_shown records the changes the list reflects, so TablePosition can turn a
 * list row into a table position after rows were pruned at the front, and SyncList can tell
 * whether to shift rows or refill. MoveToRow moves the shared table record and caches which row it
 * holds; CellText, ItemState and ShowSelectedEvent all read that one record, so each must move it
 * first. Translation and header texts arrive later through the posted UM_PAGE_FILL.
 */
#include "panels/CEventInfoPanel.h"

#include "panels/CEventInfoList.h"
#include "panels/EventInfoTexts.h"

#include "services/AppGlobals.h"
#include "controls/CSkinToggleButton.h"
#include "controls/ControlWindows.h"
#include "db/CDbStatement.h"
#include "db/DbTables.h"
#include "db/RecordLoaders.h"
#include "lang/LanguageFile.h"
#include "services/MainViewState.h"
#include "services/ModelChannelCounts.h"
#include "services/SessionEntry.h"
#include "services/ViewMessages.h"
#include "remotesetup/RemoteSetupMessages.h"

#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>

#include <bit>

namespace {

// One page label: its control id, its place on the page, and the untranslated text that
// TranslateDialog replaces in OnPageFill.
struct LabelPlace {
    UINT id;
    QRect rect;
    const char* text;
};

// The page's texts and frames; 4032-4045 are hidden and carry the column
// headers and kind names the language file translates with the page.
const LabelPlace kLabels[] = {
    {4001, {40, 14, 630, 26}, "Event Information"},
    {4002, {40, 48, 630, 2}, ""},
    {4003, {40, 60, 124, 16}, "Model/Version :"},
    {4004, {170, 60, 480, 16}, ""},
    {4005, {40, 82, 124, 16}, "Temperature :"},
    {4006, {170, 82, 162, 16}, ""},
    {4007, {338, 82, 162, 16}, ""},
    {4008, {506, 82, 162, 16}, ""},
    {4009, {40, 104, 124, 16}, "Internal HDD :"},
    {4010, {170, 104, 120, 16}, ""},
    {4011, {296, 104, 120, 16}, ""},
    {4012, {422, 104, 120, 16}, ""},
    {4013, {548, 104, 120, 16}, ""},
    {4014, {40, 126, 124, 16}, "External HDD :"},
    {4015, {40, 126, 124, 16}, "Removable HDD :"},
    {4016, {170, 126, 120, 16}, ""},
    {4017, {296, 126, 120, 16}, ""},
    {4018, {422, 126, 120, 16}, ""},
    {4019, {548, 126, 120, 16}, ""},
    {4020, {168, 92, 250, 32}, ""},
    {4021, {420, 92, 250, 32}, ""},
    {4022, {168, 92, 124, 56}, ""},
    {4023, {40, 152, 630, 2}, ""},
    {4024, {40, 164, 124, 16}, "Camera Input :"},
    {4025, {40, 186, 124, 16}, "Record Video :"},
    {4026, {40, 208, 124, 16}, "Record Audio :"},
    {4027, {40, 230, 124, 16}, "Motion Detect :"},
    {4028, {40, 252, 124, 16}, "Sensor Input :"},
    {4029, {12, 278, 690, 2}, ""},
    {4030, {12, 270, 60, 16}, "Event List"},
    {4032, {0, 0, 0, 0}, "DVR Name"},
    {4033, {0, 0, 0, 0}, "MAC Address"},
    {4034, {0, 0, 0, 0}, "Local Time"},
    {4035, {0, 0, 0, 0}, "Event Type"},
    {4036, {0, 0, 0, 0}, "Information"},
    {4037, {0, 0, 0, 0}, "Alive"},
    {4038, {0, 0, 0, 0}, "Motion"},
    {4039, {0, 0, 0, 0}, "Sensor"},
    {4040, {0, 0, 0, 0}, "HDD Full"},
    {4041, {0, 0, 0, 0}, "HDD SMART"},
    {4042, {0, 0, 0, 0}, "HDD Fail"},
    {4043, {0, 0, 0, 0}, "RAID Fail"},
    {4044, {0, 0, 0, 0}, "Camera Warning"},
    {4045, {0, 0, 0, 0}, "Password Warning"},
};

// The x of each of the 16 channel indicators: 22 pixels apart, with 30 pixels between each group
// of four.
constexpr int kIndicatorX[16] = {171, 193, 215, 237, 267, 289, 311, 333, 363, 385, 407, 429, 459, 481, 503, 525};
// The y of each indicator row, 22 pixels apart, one pixel below the labels 4024-4028 they stand
// beside.
constexpr int kIndicatorY[CEventInfoPanel::kIndicatorRows] = {165, 187, 209, 231, 253};
// Base bitmap id; channel c's indicator uses kIndicatorBitmap + c.
constexpr int kIndicatorBitmap = 3801;
// Bits of m_DeviceStatus that ShowSelectedEvent tests to pick RAID disk texts and temperature
// texts.
constexpr int kRaidBit = 16;
constexpr int kTemperatureBit = 7;
// Between a title and the rule that runs on from it.
constexpr int kTitleGap = 4;

// The three labels drawn as sunken horizontal lines.
bool IsRule(UINT id)
{
    return id == 4002 || id == 4023 || id == 4029;
}

// The three boxes that ShowSelectedEvent shows or hides around the disk texts; Initialize leaves
// them hidden.
bool IsFrame(UINT id)
{
    return id >= 4020 && id <= 4022;
}

// Frames start hidden, and so does every id from 4032 up; those only carry translated texts.
bool IsHidden(UINT id)
{
    return id >= 4032 || IsFrame(id);
}

}  // namespace

// Without a view the page has no parent widget.
CEventInfoPanel::CEventInfoPanel(MainViewState* view) : QWidget(view ? view->ViewWidget() : nullptr), m_view(view)
{
    SetDlgCtrlID(this, kTemplateId);
}

// Clears the view's open page only while it still points here, so the view keeps no pointer to a
// deleted page and a newer page stays registered.
CEventInfoPanel::~CEventInfoPanel()
{
    if (m_view && m_view->m_openPage == this) {
        m_view->m_openPage = nullptr;
        m_view->m_openPageIndex = -1;
    }
}

// Must run before any other method that uses m_list, which is created here.
void CEventInfoPanel::Initialize()
{
    m_font = MakeDialogFont(false);
    m_titleFont = MakeDialogFont(true);
    // A font set in pixels gains 5 pixels; one set in points (pixelSize then returns -1) grows by
    // 40 percent.
    if (m_titleFont.pixelSize() > 0)
        m_titleFont.setPixelSize(m_titleFont.pixelSize() + 5);
    else
        m_titleFont.setPointSizeF(m_titleFont.pointSizeF() * 1.4);
    for (const LabelPlace& place : kLabels) {
        auto* label = new QLabel(QString::fromLatin1(place.text), this);
        SetDlgCtrlID(label, place.id);
        label->setGeometry(place.rect);
        label->setFont(place.id == 4001 ? m_titleFont : m_font);
        if (IsRule(place.id))
            label->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        else if (IsFrame(place.id))
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setVisible(!IsHidden(place.id));
    }
    // 4015 shares 4014's place and IsHidden does not cover it, so it is hidden here;
    // ShowSelectedEvent shows one or the other.
    Label(4015)->hide();
    // The audio row has only 8 indicators; its slots 8-15 stay null, which SetIndicators skips.
    for (int row = 0; row < kIndicatorRows; ++row) {
        const int channels = row == kRecordAudio ? 8 : 16;
        const bool camera = row == kCameraInput;
        for (int c = 0; c < channels; ++c) {
            auto* indicator = new CSkinToggleButton;
            indicator->Create(QRect(kIndicatorX[c], kIndicatorY[row], 19, 18), this, UINT(kIndicatorBitmap + c), 0, camera ? 3 : 0,
                              camera ? 0 : 4);
            // A status display: a click changes nothing.
            indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_indicators[row][c] = indicator;
        }
    }
    // Placed just below the rule 4029 at y 278.
    m_list = new CEventInfoList(this, this);
    m_list->setGeometry(12, 288, 690, 288);
    m_list->setFont(m_font);
    m_currentRow = -1;
    m_refreshBlock = false;
    RefreshList();
    // Translation and header texts are posted rather than applied here, so they run after
    // Initialize returns.
    PostMessage(UM_PAGE_FILL, 0, 0);
}

// Linear search that skips null entries and entries without a session; the first match wins.
SessionEntry* CEventInfoPanel::SessionOfMac(const QString& macText) const
{
    for (SessionEntry* entry : m_view->m_sessions)
        if (entry && entry->session && entry->session->GetMacText() == macText)
            return entry;
    return nullptr;
}

// Linear search over the page's direct children, run on every call; null when no label has that
// id.
QLabel* CEventInfoPanel::Label(UINT id) const
{
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (GetDlgCtrlID(label) == id)
            return label;
    return nullptr;
}

// Whatever row the table last moved to, not necessarily the selected one.
const EventListRecord& CEventInfoPanel::Record() const
{
    return m_view->Navigation().EventListTable().Rec();
}

// Example: the list last saw 10 rows pruned, the table now reports 13, so list row 5 is position
// 2; rows 0-2 give negative positions, which callers treat as gone.
long long CEventInfoPanel::TablePosition(int r) const
{
    const CEventListTable& table = m_view->Navigation().EventListTable();
    const CDbRowset::Changes& now = table.RowChanges();
    // A different layout means positions cannot be compared, so no row maps.
    if (r < 0 || !table.IsOpen() || now.layout != m_shown.layout)
        return -1;
    // Rows pruned since the list last looked are still the list's.
    const long long position = r - (now.removedAtFront - m_shown.removedAtFront);
    return position < table.RowCount() ? position : -1;
}

// Keys are taken before any reopen, because a reopened table may place the same events at other
// positions.
bool CEventInfoPanel::SyncList()
{
    CEventListTable& table = m_view->Navigation().EventListTable();
    // The operator's row and the top row, to find again after a refill.
    const int selected = m_list->SelectedRow();
    const long long selectedKey = table.KeyAt(LONG(TablePosition(selected)));
    const long long topKey = table.KeyAt(LONG(TablePosition(m_list->TopRow())));
    const int topHidden = m_list->TopRowHidden();
    // The table is reopened only when it is closed or another connection wrote to the file.
    if (!table.IsOpen() || table.WrittenElsewhere()) {
        table.Close();
        table.Open();
    }
    const CDbRowset::Changes now = table.RowChanges();
    const long long removed = now.removedAtFront - m_shown.removedAtFront;
    const long long added = now.appended - m_shown.appended;
    const int shown = m_list->ItemCount();
    const int count = RowCount();
    // Example: 100 rows shown, 3 pruned, 5 added needs 102 table rows; any other count, a negative
    // difference or a layout change forces a full refill.
    const bool refill = now.layout != m_shown.layout || removed < 0 || added < 0 || removed > shown || shown - removed + added != count;
    // From here on the list's rows are the table's, whatever the list
    // reads while it changes.
    m_shown = now;
    // The record may no longer hold any list row, so the cache in MoveToRow is dropped.
    m_currentRow = -1;
    // Keeps the selection changes below from counting as the operator's choice in OnItemChanged.
    m_selecting = true;
    if (refill) {
        m_list->SetItemCount(count);
        // The operator's row and scroll place are found again by key, and only when they had one.
        if (selectedKey >= 0)
            m_list->SelectRow(table.PositionOfKey(selectedKey), false);
        if (topKey >= 0)
            m_list->ScrollToTop(table.PositionOfKey(topKey), topHidden);
    } else {
        m_list->TakeRows(int(removed), int(added));
    }
    m_selecting = false;
    return refill;
}

void CEventInfoPanel::TakeNewRows()
{
    const bool refilled = SyncList();
    // An empty table still clears the status half with the empty record.
    if (RowCount() == 0) {
        ShowSelectedEvent();
        return;
    }
    // The newest event is shown unless the operator chose another one or
    // points at the list (it does not move under the pointer).
    if (m_following && !OperatorPoints()) {
        SelectNewest();
    } else if (refilled || m_list->SelectedRow() < 0) {
        // The operator's row, found again; or the newest when it is gone.
        if (m_list->SelectedRow() < 0 && !OperatorPoints())
            SelectNewest();
        else if (MoveToRow(m_list->SelectedRow()))
            ShowSelectedEvent();
    }
}

// Selecting inside m_selecting keeps OnItemChanged from touching m_following, which is then set
// explicitly.
void CEventInfoPanel::SelectNewest()
{
    const int last = RowCount() - 1;
    if (last < 0)
        return;
    m_selecting = true;
    m_list->SelectRow(last);
    m_selecting = false;
    m_following = true;
    MoveToRow(last);
    ShowSelectedEvent();
}

// An open row menu counts as pointing, so nothing moves under it.
bool CEventInfoPanel::OperatorPoints() const
{
    if (m_refreshBlock)
        return true;
    return m_list->isVisible() && m_list->rect().contains(m_list->mapFromGlobal(QCursor::pos()));
}

// Zero while the table is closed; the row count is narrowed to int.
int CEventInfoPanel::RowCount() const
{
    const CEventListTable& table = m_view->Navigation().EventListTable();
    return table.IsOpen() ? int(table.RowCount()) : 0;
}

void CEventInfoPanel::RefreshList()
{
    m_list->InitColumns();
    m_following = true;
    // Clearing m_shown makes SyncList take all differences from zero.
    m_shown = {};
    SyncList();
    SelectNewest();
    if (RowCount() == 0)
        ShowSelectedEvent();
}

// Runs from the posted UM_PAGE_FILL, after Initialize.
void CEventInfoPanel::OnPageFill()
{
    TranslateDialog(int(kTemplateId), this);
    if (QLabel* label = Label(4030)) {
        const QRect r = label->geometry();
        // Example: a text 58 pixels wide at left 12 gives width 60 and right edge 71.
        label->setGeometry(r.left(), r.top(), QFontMetrics(m_font).horizontalAdvance(label->text()) + 2, r.height());
        // The list's rule runs on from the end of its title rather than
        // through it.
        if (QLabel* rule = Label(4029)) {
            // Continuing that example, the rule starts at 71 + 1 + 4 = 76 and keeps its right edge
            // at 701.
            const int left = label->geometry().right() + 1 + kTitleGap;
            rule->setGeometry(left, rule->y(), rule->geometry().right() + 1 - left, rule->height());
        }
    }
    // The headers are the translated texts of the hidden labels 4032-4036.
    QString texts[CEventInfoList::kColumns];
    for (int c = 0; c < CEventInfoList::kColumns; ++c)
        if (QLabel* label = Label(UINT(4032 + c)))
            texts[c] = label->text();
    m_list->SetColumnTexts(texts);
}

void CEventInfoPanel::OnEventsStored()
{
    // Ignored while the menu is open; SetRefreshBlock posts the message again on release.
    if (m_refreshBlock)
        return;
    TakeNewRows();
    m_list->viewport()->update();
}

void CEventInfoPanel::SetRefreshBlock(bool on)
{
    // Only the change from blocked to unblocked reposts, so repeated calls post once.
    const bool released = m_refreshBlock && !on;
    m_refreshBlock = on;
    // What was stored while the menu was open is taken in now.
    if (released)
        PostMessage(UM_EVENTS_STORED, 0, 0);
}

// Rows appended at the end do not invalidate the cache; pruning or a layout change does.
bool CEventInfoPanel::MoveToRow(int r)
{
    CEventListTable& table = m_view->Navigation().EventListTable();
    const long long position = TablePosition(r);
    // A failed move leaves m_currentRow -1 so the next call moves again.
    if (position < 0) {
        m_currentRow = -1;
        return false;
    }
    // The record still holds the row unless the table changed its rows'
    // places since (rows added at the end move none).
    const CDbRowset::Changes& now = table.RowChanges();
    if (r == m_currentRow && now.layout == m_currentAt.layout && now.removedAtFront == m_currentAt.removedAtFront)
        return true;
    if (table.MoveTo(LONG(position)) != S_OK) {
        m_currentRow = -1;
        return false;
    }
    m_currentRow = r;
    m_currentAt = now;
    return true;
}

// Also called for row -1, which only refreshes the status half from the current record.
void CEventInfoPanel::OnItemChanged(int row)
{
    // The operator's choice: the newest row follows new events, any other
    // stays.
    if (!m_selecting)
        m_following = row >= 0 && row == RowCount() - 1;
    if (row >= 0)
        MoveToRow(row);
    ShowSelectedEvent();
}

// Moves the shared record to the row as a side effect. Columns 0-3 return text; column 4 returns
// text only for motion events with a live session, otherwise it sets the list's markers for the
// delegate.
QString CEventInfoPanel::CellText(int row, int column)
{
    if (!MoveToRow(row))
        return QString();
    CEventListTable& table = m_view->Navigation().EventListTable();
    EventListRecord& rec = table.Rec();
    switch (column) {
    case 0: {
        SessionEntry* entry = SessionOfMac(EventMacText(rec.m_DvrMac));
        // DVRs without a session in the view show language string 20008.
        return entry ? entry->session->m_name : LoadLangString(20008);
    }
    case 1: return EventMacAddressText(rec.m_DvrMac);
    case 2: return EventLocalTimeText(rec);
    case 3: {
        const EventKind kind = EventKindOf(rec.m_EventType);
        if (!kind.label)
            return QString();
        // The kind's name comes from its hidden, translated label.
        QLabel* label = Label(kind.label);
        return label ? label->text() : QString();
    }
    case 4: break;
    default: return QString();
    }
    const ModelCounts& counts = ModelChannelCounts(WORD(rec.m_HwModel));
    switch (rec.m_EventType & 0xFF) {
    case kEventTypeSensor:
        // With a sensor port, all 16 markers; otherwise the model's sensor count.
        m_list->m_markerCount = rec.m_SensorPort ? 16 : int(counts.sensors);
        m_list->m_sensorMarkers = WORD(rec.m_SensorChannel);
        return QString();
    case kEventTypeMotion: {
        SessionEntry* entry = SessionOfMac(EventMacText(rec.m_DvrMac));
        // DVRs without a session or with a revision get markers instead of a camera name.
        if (!entry || rec.m_SystemRev != 0) {
            m_list->m_markerCount = int(counts.cameras);
            m_list->m_motionMarkers = WORD(rec.m_MotionChannel);
            return QString();
        }
        QString text = FieldText(rec.m_EventDesc);
        const WORD motion = WORD(rec.m_MotionChannel);
        if (text.isEmpty() && motion != 0) {
            // Example: motion 0x000C has its lowest set bit at 2, so camera 3's name is used.
            const int n = std::countr_zero(unsigned(motion)) + 1;
            text = LoadCameraName(n, entry->dvrIndex);
            SetFieldText(rec.m_EventDesc, text);
            // The name is written back into the row, so later draws read it instead of loading it
            // again.
            table.SetData();
        }
        return text;
    }
    case kEventTypeSystem:
        m_list->m_markerCount = int(counts.cameras);
        m_list->m_cameraMarkers = WORD(rec.m_CameraStatus);
        return QString();
    default: return QString();
    }
}

// Example: kind icon 3 on a revised DVR gives 0x00030001; a row the table no longer holds gives 0.
DWORD CEventInfoPanel::ItemState(int row)
{
    if (!MoveToRow(row))
        return 0;
    const EventListRecord& rec = Record();
    return (DWORD(EventKindOf(rec.m_EventType).icon) << 16) | (rec.m_SystemRev != 0 ? 1u : 0u);
}

// Reads the current record, so callers move the table to the selected row first.
void CEventInfoPanel::ShowSelectedEvent()
{
    const EventListRecord& rec = Record();
    auto set = [this](UINT id, const QString& text) {
        if (QLabel* label = Label(id))
            label->setText(text);
    };
    auto show = [this](UINT id, bool on) {
        if (QLabel* label = Label(id))
            label->setVisible(on);
    };
    set(4004, EventModelVersionText(rec));

    // Without the temperature flag, 4006 shows language string 20008 left-aligned and the other
    // two are emptied.
    if (rec.m_DeviceStatus & (1 << kTemperatureBit)) {
        for (int t = 0; t < 3; ++t)
            set(UINT(4006 + t), EventTemperatureText(rec, t));
        Label(4006)->setAlignment(Qt::AlignCenter);
    } else {
        set(4006, LoadLangString(20008));
        Label(4006)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        set(4007, QString());
        set(4008, QString());
    }

    // All frames are hidden first; the cases below show the ones that apply.
    for (UINT id = 4020; id <= 4022; ++id)
        show(id, false);
    // The model is the high byte of m_HwModel.
    const int model = (rec.m_HwModel >> 8) & 0xFF;
    const bool raid = (rec.m_DeviceStatus & (1 << kRaidBit)) != 0;
    // Model 7 shows the removable-disk label with disk 0 in 4010 and disk 2 in 4016, and empties
    // the other disk texts.
    if (model == 7) {
        show(4014, false);
        show(4015, true);
        if (raid)
            show(4022, true);
        set(4010, raid ? FormatRaidDiskStatus(rec, 0) : FormatDiskStatus(rec, 0));
        set(4016, raid ? FormatRaidDiskStatus(rec, 2) : FormatDiskStatus(rec, 2));
        for (UINT id : {4011u, 4012u, 4013u, 4017u, 4018u, 4019u})
            set(id, QString());
    } else {
        if (raid) {
            show(4020, true);
            show(4021, true);
            // RAID texts list disks 0, 2, 1, 3 in labels 4010-4013.
            const int disks[4] = {0, 2, 1, 3};
            for (int k = 0; k < 4; ++k)
                set(UINT(4010 + k), FormatRaidDiskStatus(rec, disks[k]));
        } else {
            for (int k = 0; k < 4; ++k)
                set(UINT(4010 + k), FormatDiskStatus(rec, k));
        }
        show(4014, true);
        show(4015, false);
        // Models 8 and 9 grey the external label and empty its four texts.
        const bool noExternal = model == 8 || model == 9;
        Label(4014)->setEnabled(!noExternal);
        for (int k = 0; k < 4; ++k)
            set(UINT(4016 + k), noExternal ? QString() : FormatDiskStatus(rec, 4 + k));
    }
    SetIndicators();
}

// Bit c of each row's mask checks indicator c; only channels below the model's count are visible,
// e.g. 8 cameras hide indicators 8-15 in the camera, video and motion rows.
void CEventInfoPanel::SetIndicators()
{
    const EventListRecord& rec = Record();
    const ModelCounts& counts = ModelChannelCounts(WORD(rec.m_HwModel));
    const WORD masks[kIndicatorRows] = {WORD(rec.m_CameraStatus), WORD(rec.m_RecordVideo), WORD(rec.m_RecordAudio),
                                        WORD(rec.m_MotionChannel), WORD(rec.m_SensorChannel)};
    const int shown[kIndicatorRows] = {int(counts.cameras), int(counts.cameras), int(counts.audioInputs), int(counts.cameras),
                                       rec.m_SensorPort ? 16 : int(counts.sensors)};
    for (int row = 0; row < kIndicatorRows; ++row)
        for (int c = 0; c < 16; ++c)
            if (CSkinToggleButton* indicator = m_indicators[row][c]) {
                indicator->SetCheck(((masks[row] >> c) & 1) != 0);
                indicator->setVisible(c < shown[row]);
            }
}

LRESULT CEventInfoPanel::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UM_EVENTS_STORED:
        OnEventsStored();
        return 0;
    case UM_PAGE_FILL:
        OnPageFill();
        return 0;
    case UM_EVENTLIST_ITEM_STATE:
        // The state is written through the pointer in lParam; without one, nothing is computed.
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = ItemState(int(wParam));
        return 0;
    default:
        return 0;
    }
}

// Escape, Return and Enter are consumed; every other key goes to QWidget.
void CEventInfoPanel::keyPressEvent(QKeyEvent* event)
{
    // The page never closes by keyboard.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
