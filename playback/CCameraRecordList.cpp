/*
 * Fills a tree widget with one item per camera from a PlaybackInfoRecord's byte arrays. Each
 * column is read at its own offset plus the camera index. SetRecord stores the record and rebuilds
 * the items; Relabel rewrites texts, headings and widths in the current form, and OnHeadingClicked
 * flips that form. An owner-draw delegate paints every cell through DrawCell, which reads m_info
 * directly: rows are coloured by the record's video mask, and the last column shows a timeline bar
 * instead of text.
 */
#include "playback/CCameraRecordList.h"

#include "remotesetup/CRecordSettingsGrid.h"
#include "remotesetup/SetupFormatters.h"

#include "controls/COwnerDrawDelegate.h"
#include "lang/LanguageFile.h"
#include "services/AppGlobals.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace {
// The delegate reports this as the height of every row.
constexpr int kRowHeight = 16;

const QColor kFrameGrey(128, 128, 128);
const QColor kRecordedGrey(192, 192, 192);
const QColor kMotionBlue(0, 0, 255);
const QColor kSensorYellow(255, 255, 0);

// The heading text and pixel width of one column, in the short and in the long form.
struct ColumnForm {
    const char* shortHeading;
    int shortWidth;
    const char* longHeading;
    int longWidth;
};
// Indexed by column; the order matches the setText calls in Relabel, and entry 8, Status, is the
// kBarColumn that DrawCell paints as a bar.
const ColumnForm kColumnForms[CCameraRecordList::kColumns] = {
    {"CAM", 34, "Camera", 90},         {"Event", 62, "Event", 100},      {"Res.", 62, "Resolution", 130},
    {"Comp.", 61, "Compression", 110}, {"IPS", 61, "Rec. Speed", 100},   {"Audio", 61, "Audio", 100},
    {"Pre.", 61, "Pre_Record", 100},   {"Label", 160, "Camera Label", 160}, {"Status", 124, "Record Status", 124},
};
}  // namespace

// The object name is the number kId. The closing Relabel runs on an empty record, so it only sets
// headings and widths.
CCameraRecordList::CCameraRecordList(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QString::number(kId));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnCount(kColumns);
    // Column widths come only from ColumnWidth; the last column is not stretched to fill the view.
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    setItemDelegate(new COwnerDrawDelegate(
        this,
        [this](QPainter& painter, const QRect& rect, int row, int column, bool selected) {
            DrawCell(painter, rect, row, column, selected);
        },
        [] { return kRowHeight; }));
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { OnHeadingClicked(column); });
    Relabel();
}

int CCameraRecordList::CameraCount(const PlaybackInfoRecord& info)
{
    // The channel-count byte is clamped to 16, so a count of 20 gives 16 rows. The byte is
    // unsigned, so the result is never negative.
    return std::min<int>(info.bytes[PlaybackInfoRecord::kChannelCount], kMaxCameras);
}

QString CCameraRecordList::EventText(BYTE value, bool longForm)
{
    // A value the recorder does not know reads as no event recording.
    return CRecordSettingsGrid::EventText(value <= 2 ? value : 0, longForm);
}

QString CCameraRecordList::ResolutionText(BYTE value, bool longForm)
{
    return CRecordSettingsGrid::ResolutionText(value, longForm);
}

QString CCameraRecordList::QualityText(BYTE level, bool longForm)
{
    return FormatQualityLevel(level, longForm);
}

QString CCameraRecordList::SpeedText(BYTE quarters, bool longForm)
{
    return FormatRecordSpeed(quarters, longForm);
}

// For example, input 3 stays 3, while 16 or 255 become -1 before formatting.
QString CCameraRecordList::AudioText(BYTE input, bool longForm)
{
    // 255 is "none"; a number beyond the 16 inputs is none as well.
    return FormatInputNumber(input >= kMaxCameras ? -1 : static_cast<signed char>(input), longForm);
}

QString CCameraRecordList::PreRecordText(BYTE value, bool longForm)
{
    return FormatRecordRate(value, longForm);
}

QString CCameraRecordList::Heading(int column, bool longForm)
{
    // A column outside 0-8 gets an empty heading, and ColumnWidth gives it width 0.
    if (column < 0 || column >= kColumns)
        return QString();
    return QString::fromLatin1(longForm ? kColumnForms[column].longHeading : kColumnForms[column].shortHeading);
}

int CCameraRecordList::ColumnWidth(int column, bool longForm)
{
    if (column < 0 || column >= kColumns)
        return 0;
    return longForm ? kColumnForms[column].longWidth : kColumnForms[column].shortWidth;
}

void CCameraRecordList::SetRecord(const PlaybackInfoRecord& info)
{
    m_info = info;
    m_cameras = CameraCount(info);
    // Old items are dropped, so the item count always equals m_cameras. Only the number column is
    // set here; Relabel fills the rest.
    clear();
    for (int camera = 0; camera < m_cameras; ++camera)
        addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(camera + 1)}));
    Relabel();
}

void CCameraRecordList::Relabel()
{
    // The list is hidden while it is refilled and shown at the end, so it is visible after any
    // Relabel even if it was hidden before.
    hide();
    const BYTE* b = m_info.bytes;
    // Each setting is a per-camera array at its own offset; for example, camera index 2's
    // resolution is bytes[kChannelValues + 2]. Column 8 gets no text.
    for (int camera = 0; camera < topLevelItemCount(); ++camera) {
        QTreeWidgetItem* item = topLevelItem(camera);
        item->setText(0, QString::number(camera + 1));
        item->setText(1, EventText(b[PlaybackInfoRecord::kDualRate + camera], m_longLabels));
        item->setText(2, ResolutionText(b[PlaybackInfoRecord::kChannelValues + camera], m_longLabels));
        item->setText(3, QualityText(b[PlaybackInfoRecord::kChannelValues2 + camera], m_longLabels));
        item->setText(4, SpeedText(b[PlaybackInfoRecord::kRecordingRates + camera], m_longLabels));
        item->setText(5, AudioText(b[PlaybackInfoRecord::kAudioTracks + camera], m_longLabels));
        item->setText(6, PreRecordText(b[PlaybackInfoRecord::kSecondRates + camera], m_longLabels));
        // Titles sit in 16-byte slots, so camera index 3 starts at kCameraTitles + 48. strnlen
        // stops at a NUL or at 16 bytes, so a full 16-byte title with no terminator is read
        // without running past its slot.
        const char* label = reinterpret_cast<const char*>(b + PlaybackInfoRecord::kCameraTitles + 16 * camera);
        item->setText(7, QString::fromLocal8Bit(label, int(strnlen(label, 16))));
    }
    QStringList headings;
    for (int column = 0; column < kColumns; ++column) {
        headings << Heading(column, m_longLabels);
        setColumnWidth(column, ColumnWidth(column, m_longLabels));
    }
    setHeaderLabels(headings);
    show();
}

void CCameraRecordList::OnHeadingClicked(int column)
{
    m_longLabels = !m_longLabels;
    Relabel();
    // Only the long form scrolls, and never for column 0. The right edge is brought into view
    // first and then the left edge wins. Example: left 500, width 130, viewport 400, scroll 0
    // gives right 630, so the scroll becomes 230; since 500 is not below 230, the value stays
    // there.
    if (m_longLabels && column > 0) {
        const int left = header()->sectionPosition(column);
        const int right = left + header()->sectionSize(column);
        QScrollBar* bar = horizontalScrollBar();
        if (right > bar->value() + viewport()->width())
            bar->setValue(right - viewport()->width());
        if (left < bar->value())
            bar->setValue(left);
    }
}

void CCameraRecordList::DrawCell(QPainter& painter, const QRect& rect, int row, int column, bool selected) const
{
    // The row is checked against 16 as well as m_cameras, because the video-mask bit and the
    // timeline index both assume at most 16 cameras.
    if (row < 0 || row >= m_cameras || row >= kMaxCameras)
        return;
    const ListColors& colours = GetListColors();
    // Bit row of the mask word marks a recorded camera; for example, a mask of 0x0005 marks rows 0
    // and 2. An unrecorded row keeps the inactive colours even when selected.
    const bool recorded = (m_info.Word(PlaybackInfoRecord::kVideoMask) >> row) & 1;
    const QColor back = !recorded ? colours.InactiveBackColor : selected ? colours.SelectedBackColor : colours.NormalBackColor;
    const QColor text = !recorded ? colours.InactiveTextColor : selected ? colours.SelectedTextColor : colours.NormalTextColor;
    painter.fillRect(rect, back);
    // The bar column gets only the background when the camera did not record, and it never draws
    // item text.
    if (column == kBarColumn) {
        if (recorded)
            DrawBar(painter, rect, row);
        return;
    }
    const QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    painter.setPen(text);
    painter.setFont(font());
    painter.drawText(rect, Qt::AlignCenter, item->text(column));
}

void CCameraRecordList::DrawBar(QPainter& painter, const QRect& cell, int camera) const
{
    // The box is 122 pixels wide with a 1-pixel grey frame, which leaves 120 inner pixels, one per
    // slot. The height is at least 3 even in a short cell.
    const QRect box(cell.left() + 2, cell.top() + 2, kBarWidth, std::max(cell.height() - 4, 3));
    painter.fillRect(box, kFrameGrey);
    const QRect inside = box.adjusted(1, 1, -1, -1);
    painter.fillRect(inside, Qt::white);
    const BYTE eventKind = m_info.bytes[PlaybackInfoRecord::kDualRate + camera];
    // An event kind of 1 draws blue and 2 draws yellow; any other kind draws the same grey as
    // plain recording.
    const QColor eventColour = eventKind == 1 ? kMotionBlue : eventKind == 2 ? kSensorYellow : kRecordedGrey;
    for (int slot = 0; slot < kSlots; ++slot) {
        const DWORD byte = DWORD(slot / 8);
        const BYTE bit = BYTE(1u << (slot % 8));
        // Each camera owns kTimelineBytes bytes of bits; for example, slot 13 of camera index 1 is
        // byte kTimelineBytes + 1, bit 0x20.
        const DWORD at = PlaybackInfoRecord::kTimelineBytes * DWORD(camera) + byte;
        if (!(m_info.bytes[PlaybackInfoRecord::kVideoTimeline + at] & bit))
            continue;
        // The same bit in the event timeline picks the event colour over grey.
        const bool byEvent = m_info.bytes[PlaybackInfoRecord::kEventTimeline + at] & bit;
        painter.fillRect(QRect(inside.left() + slot, inside.top(), 1, inside.height()), byEvent ? eventColour : kRecordedGrey);
    }
    // Black ticks sit at pixels 0, 20, 40, 60, 80 and 100 along the top edge; the tick at 60 is 2
    // pixels tall.
    for (int slot = 0; slot <= 100; slot += 20)
        painter.fillRect(QRect(inside.left() + slot, box.top(), 1, slot == 60 ? 2 : 1), Qt::black);
}
