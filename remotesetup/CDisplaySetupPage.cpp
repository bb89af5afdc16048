/*
 * Builds the Display Setup page and keeps its controls and the view's configuration block in step.
 * The constructor creates every control, including all sixteen group frames and their cells kept
 * hidden, and wires the handlers. OnPageFill and OnConfigBlockChanged refill the lists and redraw
 * the shown layout from the block. Choosing a layout places the frames and cells from that
 * layout's drawing and loads them from the block's display groups. A cell edit arrives as
 * UM_SETTING_CHANGED and is written into its group record, moving the camera out of any other cell
 * that held it; check boxes and lists write into the block at once.
 */
#include "remotesetup/CDisplaySetupPage.h"

#include "remotesetup/CDwellStatic.h"
#include "remotesetup/DisplayLayoutDrawing.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/RemoteSetupPagePaint.h"
#include "remotesetup/SetupFormatters.h"

#include "controls/SkinResources.h"
#include "dvrlib/DvrSystemConfig.h"
#include "lang/LanguageFile.h"
#include "platform/CImageList.h"
#include "services/AppGlobals.h"
#include "services/ModelChannelCounts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

constexpr UINT kLayoutBitmap = 5552;
constexpr int kFirstLayoutNameId = 4012;
// Spot dwell choices in seconds. Each list item carries its seconds as data, so SelectSpotDwell
// finds the block's value by data, and a value not in this table leaves no item chosen.
constexpr int kSpotDwellTimes[] = {1, 2, 3, 5, 10, 15, 20, 25, 30, 40, 50, 60, 120, 180, 300, 600};


}  // namespace

CDisplaySetupPage::CDisplaySetupPage() : CRemoteSetupPage(kPageIndex, kTemplateId), m_font(MakeDialogFont())
{
    SetRemotePagePalette(this);
    // Without DVR information, model, variant and camera count stay 0 and setup rights stay off,
    // so every editing control is disabled below.
    if (const DvrInfoRecord* info = SetupDvrInfo()) {
        m_model = DvrModelNumber(*info);
        m_variant = DvrModelVariant(*info);
        // The camera count is capped at the cells a group record holds; it is the highest value a
        // camera cell offers.
        m_cameras = std::min<int>(int(ModelChannelCounts(info->modelWord).cameras), DisplayGroupRecord::kCells);
        m_setupGranted = (info->rights & DVR_RIGHT_CONFIG_WRITE) != 0;
    }
    m_ntsc = NtscBlock();

    PlaceControl(new QLabel(QStringLiteral("TV Flicker Free :"), this), 4001, QRect(10, 16, 194, 16), m_font);
    m_flickerFree = PlaceControl(new QCheckBox(this), kFlickerFreeId, QRect(210, 16, 16, 16), m_font);
    PlaceControl(new QLabel(QStringLiteral("Video Loss Skip :"), this), 4003, QRect(10, 46, 194, 16), m_font);
    m_videoLossSkip = PlaceControl(new QCheckBox(this), kVideoLossSkipId, QRect(210, 46, 16, 16), m_font);
    PlaceControl(new QLabel(QStringLiteral("CRT/TV/LCD :"), this), 4005, QRect(10, 74, 194, 16), m_font);
    m_videoOutput = PlaceControl(new QComboBox(this), kVideoOutputId, QRect(210, 70, 150, 24), m_font);
    m_videoOutput->addItem(QStringLiteral("CRT+TV"), 0);
    m_videoOutput->addItem(QStringLiteral("CRT/LCD"), 1);
    PlaceControl(new QLabel(QStringLiteral("Spot Dwell :"), this), 4007, QRect(10, 104, 194, 16), m_font);
    m_spotDwell = PlaceControl(new QComboBox(this), kSpotDwellId, QRect(210, 100, 150, 24), m_font);
    PlaceControl(new QLabel(QStringLiteral("Display Group :"), this), 4009, QRect(10, 134, 194, 16), m_font);
    m_layouts = PlaceControl(new QComboBox(this), kLayoutListId, QRect(210, 130, 150, 24), m_font);
    m_layouts->setIconSize(QSize(16, 16));
    auto* line = PlaceControl(new QFrame(this), 4011, QRect(366, 140, 334, 2), m_font);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The layout names: template texts that are translated but not shown.
    for (int a = 0; a < kDisplayLayouts; ++a) {
        // Indexed by layout number, so FillLayouts takes layout a's translated name from
        // m_layoutNames[a].
        m_layoutNames[a] = PlaceControl(new QLabel(QString::fromLatin1(DisplayLayouts[a].caption), this), kFirstLayoutNameId + a, QRect(), m_font);
        m_layoutNames[a]->hide();
    }

    // Every frame and cell of all groups is made once here and kept hidden; ShowLayout only moves,
    // fills and shows the ones a layout draws.
    for (int g = 0; g < kGroups; ++g) {
        m_frames[g] = PlaceControl(new QGroupBox(this), 0, QRect(), m_font);
        m_frames[g]->hide();
        for (int c = 0; c < kCellsPerGroup; ++c) {
            m_cells[g][c] = PlaceControl(new CDwellStatic(this), 0, QRect(), m_font);
            m_cells[g][c]->hide();
        }
    }

    LoadCheckBoxes();
    SelectVideoOutput();

    // A locked system part disables the output list whatever the rights. With rights, an NTSC
    // block disables it too; without rights every editing control and cell is disabled, while the
    // layout list stays usable for viewing.
    if (const DvrInfoRecord* info = SetupDvrInfo(); info && SystemPartLock(info))
        m_videoOutput->setEnabled(false);
    if (m_setupGranted) {
        if (m_ntsc)
            m_videoOutput->setEnabled(false);
    } else {
        for (QWidget* control : {static_cast<QWidget*>(m_flickerFree), static_cast<QWidget*>(m_videoLossSkip),
                                 static_cast<QWidget*>(m_videoOutput), static_cast<QWidget*>(m_spotDwell)})
            control->setEnabled(false);
        for (int g = 0; g < kGroups; ++g) {
            m_frames[g]->setEnabled(false);
            for (CDwellStatic* cell : m_cells[g])
                cell->setEnabled(false);
        }
    }

    // activated fires only on a user's choice, so the Select calls that set the lists from the
    // block never write back into it.
    connect(m_flickerFree, &QCheckBox::clicked, this, [this] { OnCheckBoxClicked(); });
    connect(m_videoLossSkip, &QCheckBox::clicked, this, [this] { OnCheckBoxClicked(); });
    connect(m_videoOutput, &QComboBox::activated, this, [this] { OnVideoOutputChanged(); });
    connect(m_spotDwell, &QComboBox::activated, this, [this] { OnSpotDwellChanged(); });
    // The layout list uses currentIndexChanged, so FillLayouts raises m_filling to keep the clear
    // and refill from redrawing halfway; its callers redraw once afterwards.
    connect(m_layouts, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            OnLayoutChanged();
    });
}

CDisplaySetupPage::~CDisplaySetupPage() = default;

// ---- Display groups ----------------------------------------------------------

DWORD CDisplaySetupPage::SetGroupCamera(DisplayGroupRecord& group, int cells, int cell, int value)
{
    // cells is clamped to the record's size; a cell outside it, or a value above the camera count,
    // changes nothing and reports no swaps.
    cells = std::clamp(cells, 0, DisplayGroupRecord::kCells);
    if (cell < 0 || cell >= cells || value < 0 || value > DisplayGroupRecord::kCells)
        return 0;
    BYTE& byte = group.cameras[cell];
    // Value 0 marks the cell empty by setting kNoCamera on top of its camera; a byte already at or
    // above kCells is left as it is.
    if (value == 0) {
        if (byte < DisplayGroupRecord::kCells)
            byte |= DisplayGroupRecord::kNoCamera;
        return 0;
    }
    const BYTE camera = BYTE(value - 1);
    if (byte == camera)
        return 0;
    // Worked example: four cells {0,1,2,3} with cell 0 set to value 3 (camera 2). Cell 2 takes
    // byte 0, the group becomes {2,1,0,3} and the result is 1 << 2 = 4.
    DWORD changed = 0;
    // Every other cell holding the camera receives the edited cell's old byte, so the camera ends
    // up in the edited cell only.
    for (int i = 0; i < cells; ++i) {
        if (i != cell && group.cameras[i] == camera) {
            group.cameras[i] = byte;
            changed |= 1u << i;
        }
    }
    byte = camera;
    return changed;
}

QList<int> CDisplaySetupPage::OfferedLayouts(int model)
{
    // Model 7 gets layouts 0 and 3 only, models 8 and 9 get every layout but 2, and any other
    // model gets all layouts.
    if (model == 7)
        return {0, 3};
    QList<int> layouts;
    for (int a = 0; a < kDisplayLayouts; ++a)
        if (a != 2 || (model != 8 && model != 9))
            layouts.append(a);
    return layouts;
}

void CDisplaySetupPage::ShowCameraCell(int group, int cell, const DisplayGroupRecord& record)
{
    // A cell shows its byte plus one, the reverse of SetGroupCamera's value - 1, with m_cameras as
    // the highest value.
    m_cells[group][cell]->SetValue(CDwellStatic::CellId(group, cell), record.cameras[cell] + 1, m_cameras, CDwellStatic::kCameraMode);
}

void CDisplaySetupPage::ShowLayout(int layout)
{
    DvrConfigBlock* block = ConfigBlock();
    // A null block returns before m_shownLayout changes, so the next call tries the same layout
    // again.
    if (layout == m_shownLayout || layout < 0 || layout >= kDisplayLayouts || !block)
        return;
    m_shownLayout = layout;
    // The drawing depends on model and variant as well as the layout; its index is kept for
    // DrawingEntry.
    m_drawingEntry = DisplayLayoutDrawingIndex(layout, m_model, m_variant);
    const DisplayLayoutDrawing& drawing = DisplayLayoutDrawingEntry(m_drawingEntry);
    // All groups are hidden first, so frames left from a layout with more groups do not stay on
    // screen.
    for (int g = 0; g < kGroups; ++g) {
        m_frames[g]->hide();
        for (CDwellStatic* cell : m_cells[g])
            cell->hide();
    }
    DvrCameraConfig& config = CameraConfig(*block);
    for (int g = 0; g < drawing.groups; ++g) {
        const DisplayGroupRecord* record = DisplayGroup(config, layout, g);
        // Groups are drawn in order until the block has no record for one; later groups stay
        // hidden.
        if (!record)
            break;
        // Frame positions are relative to kDrawingOrigin, and cell rectangles are relative to
        // their frame.
        const QPoint frame = kDrawingOrigin + drawing.framePositions[g];
        m_frames[g]->setGeometry(QRect(frame, drawing.frame));
        m_frames[g]->setTitle(QStringLiteral("#%1").arg(g + 1));
        m_frames[g]->show();
        for (int i = 0; i < drawing.cells; ++i) {
            m_cells[g][i]->setGeometry(drawing.cellRects[i].translated(frame));
            ShowCameraCell(g, i, *record);
            m_cells[g][i]->show();
            // raise keeps each cell above the group box whose area it shares.
            m_cells[g][i]->raise();
        }
        // A null dwell rectangle means the drawing has no dwell cell; otherwise the kDwellCell
        // slot shows the group's dwell with 99 as its highest value.
        if (!drawing.dwellRect.isNull()) {
            CDwellStatic* dwell = m_cells[g][CDwellStatic::kDwellCell];
            dwell->setGeometry(drawing.dwellRect.translated(frame));
            dwell->SetValue(CDwellStatic::CellId(g, CDwellStatic::kDwellCell), record->dwell, 99, CDwellStatic::kDwellMode);
            dwell->show();
            dwell->raise();
        }
    }
    LoadCheckBoxes();
}

void CDisplaySetupPage::OnCellChanged(DWORD id, int value)
{
    DvrConfigBlock* block = ConfigBlock();
    // The id holds the group in its high 16 bits and the cell in its low 16: 0x00020005 is group
    // 2, cell 5.
    const int g = int(id >> 16);
    const int c = int(id & 0xFFFF);
    DisplayGroupRecord* record = block ? DisplayGroup(CameraConfig(*block), m_shownLayout, g) : nullptr;
    // Edits are dropped when the shown layout has no such group, the group is beyond the frames,
    // or setup rights are missing.
    if (!record || g >= kGroups || !m_setupGranted)
        return;
    if (c == CDwellStatic::kDwellCell) {
        // Only the low byte of the value is kept as the group's dwell.
        record->dwell = WORD(value & 0xFF);
        return;
    }
    // The swap search covers only the cells of the shown layout, and only the cells the returned
    // mask names are redrawn from the record.
    const int cells = DisplayLayouts[m_shownLayout].cells;
    const DWORD changed = SetGroupCamera(*record, cells, c, value);
    for (int i = 0; i < cells && i < DisplayGroupRecord::kCells; ++i)
        if (changed & (1u << i))
            ShowCameraCell(g, i, *record);
}

// ---- The other controls -----------------------------------------------------

void CDisplaySetupPage::LoadCheckBoxes()
{
    if (const DvrConfigBlock* block = ConfigBlock()) {
        m_flickerFree->setChecked(CameraConfig(*block).tvFlickerFree != 0);
        m_videoLossSkip->setChecked(CameraConfig(*block).videoLossSkip != 0);
    }
}

void CDisplaySetupPage::SelectVideoOutput()
{
    const DvrConfigBlock* block = ConfigBlock();
    // Index 1 (CRT/LCD) is chosen only for a present, non-NTSC block with a nonzero output byte;
    // anything else shows CRT+TV.
    const bool lcd = block && !m_ntsc && SystemConfig(*block).videoOutput != 0;
    m_videoOutput->setCurrentIndex(lcd ? 1 : 0);
}

void CDisplaySetupPage::OnCheckBoxClicked()
{
    if (DvrConfigBlock* block = ConfigBlock()) {
        // Both flags are written on either click, from the boxes' current states.
        CameraConfig(*block).tvFlickerFree = m_flickerFree->isChecked() ? 1 : 0;
        CameraConfig(*block).videoLossSkip = m_videoLossSkip->isChecked() ? 1 : 0;
    }
}

void CDisplaySetupPage::OnVideoOutputChanged()
{
    // An NTSC block is held at CRT+TV: the list goes back to index 0 before its data, 0, is
    // written.
    if (m_ntsc)
        m_videoOutput->setCurrentIndex(0);
    if (DvrConfigBlock* block = ConfigBlock())
        SystemConfig(*block).videoOutput = BYTE(m_videoOutput->currentData().toInt());
}

void CDisplaySetupPage::OnSpotDwellChanged()
{
    DvrConfigBlock* block = ConfigBlock();
    // Index -1 (no item) leaves the block's dwell unchanged.
    if (block && m_spotDwell->currentIndex() >= 0)
        CameraConfig(*block).spotDwell = WORD(m_spotDwell->currentData().toInt());
}

void CDisplaySetupPage::OnLayoutChanged()
{
    if (m_layouts->currentIndex() >= 0)
        ShowLayout(m_layouts->currentData().toInt());
}

void CDisplaySetupPage::FillSpotDwell()
{
    // The list is rebuilt on each page fill so the duration texts follow the language; the block's
    // value is then chosen again.
    m_spotDwell->clear();
    for (int seconds : kSpotDwellTimes)
        m_spotDwell->addItem(FormatDuration(seconds, true), seconds);
    SelectSpotDwell();
}

void CDisplaySetupPage::SelectSpotDwell()
{
    const DvrConfigBlock* block = ConfigBlock();
    m_spotDwell->setCurrentIndex(block ? m_spotDwell->findData(int(CameraConfig(*block).spotDwell)) : -1);
}

void CDisplaySetupPage::FillLayouts()
{
    CImageList pictures;
    // The skin bitmap is cut into 16-pixel-wide pictures indexed by layout number, with white
    // drawn as transparent.
    pictures.Create(LoadSkinBitmap(kLayoutBitmap), 16);
    pictures.SetKeyColor(qRgb(255, 255, 255));
    const int before = m_shownLayout;
    m_filling = true;
    m_layouts->clear();
    for (int a : OfferedLayouts(m_model)) {
        // Each picture is painted on a transparent 16x16 image, so the key colour shows through in
        // the icon.
        QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        {
            QPainter painter(&icon);
            pictures.Draw(painter, a, QPoint(0, 0));
        }
        m_layouts->addItem(QIcon(QPixmap::fromImage(icon)), m_layoutNames[a]->text(), a);
    }
    // The layout shown before stays chosen when this model offers it, else the first offered
    // layout; the m_filling guard keeps both changes from redrawing.
    const int chosen = m_layouts->findData(before);
    m_layouts->setCurrentIndex(chosen >= 0 ? chosen : 0);
    m_filling = false;
}

// ---- Messages -------------------------------------------------------------------

void CDisplaySetupPage::OnPageFill()
{
    TranslateDialog(TemplateId(), this);
    FillSpotDwell();
    FillLayouts();
    // Shown again: the cells' texts follow the language.
    m_shownLayout = -1;
    OnLayoutChanged();
}

void CDisplaySetupPage::OnConfigBlockChanged()
{
    // The base class handles the new block first. Then every control is reloaded from it, and
    // m_shownLayout is reset so ShowLayout does not skip the current layout.
    CRemoteSetupPage::OnConfigBlockChanged();
    // NTSC is read again because it decides the output list's value.
    m_ntsc = NtscBlock();
    LoadCheckBoxes();
    SelectVideoOutput();
    SelectSpotDwell();
    m_shownLayout = -1;
    OnLayoutChanged();
}

LRESULT CDisplaySetupPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == UM_SETTING_CHANGED) {
        // A cell reports its packed group and cell id in wParam and its new value in lParam.
        OnCellChanged(DWORD(wParam), int(lParam));
        return 0;
    }
    return CRemoteSetupPage::OnMessage(msg, wParam, lParam);
}

void CDisplaySetupPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole page is filled with the window colour of the palette set in the constructor.
    painter.fillRect(rect(), palette().window());
}
