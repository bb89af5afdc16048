/*
 * Drives the map page: Create builds the three header buttons and a viewer-mode canvas, and the
 * first resize builds the preview pane, the title and the three information lines, which every
 * later resize places again. Button and canvas notifications arrive through OnMessage and go to
 * the handlers. Choosing a camera point binds that camera to the preview through consumer
 * kConsumerEMap and fills the lines with the DVR's name, address and MAC-based text;
 * LoadFavoriteMap undoes that binding. The back and forward lists hold favourite indices of
 * visited maps: a link pushes the current one and clears forward, and each step selects the
 * favourite in the tree again. Device events make matching points blink, and also links whose map
 * table holds the source.
 */
#include "panels/CEMapViewPanel.h"

#include "panels/CDvrTreePane.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"
#include "panels/EMapRows.h"

#include "services/AppGlobals.h"
#include "controls/ControlDefs.h"
#include "controls/TreeItemData.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/FavoriteLayout.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"

#include <QPainter>

#include <cstdlib>

namespace {

// String ids of the three caption texts, loaded once in Create and prefixed to each information
// line.
constexpr UINT kStrCaptions[3] = {61246, 61247, 61248};
constexpr int kSelectFavorite = 48;
constexpr int kDeselectFavorite = 49;
// Camera points hold 1-based channels; only 1 to kMaxChannels names a camera.
constexpr int kMaxChannels = 16;
// Slots 0 to 24 become bits of the DWORD mask that OnOpenCameras posts; points in other slots are
// left out.
constexpr int kMaxSlots = 25;

// Empty when the favourite's row cannot be opened, so the title then shows nothing.
QString FavoriteName(int favIndex)
{
    CFavoriteTable favorites;
    return OpenRowByIndex(favorites, favIndex) ? FieldText(favorites.m_FavName) : QString();
}

// The language font's height, as a pixel size (at least 1).
int LanguageHeight()
{
    // The spec's height may be negative, so its magnitude is used: -16 gives 16, and 0 falls back
    // to 12.
    const int height = std::abs(DialogFontSpec.height);
    return height > 0 ? height : 12;
}

}  // namespace

CEMapViewPanel::CEMapViewPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EMapPage"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CEMapViewPanel::~CEMapViewPanel()
{
    // The preview and consumer 4 are released before the window goes.
    LoadFavoriteMap(false);
    // Deleting the canvas here, before the QWidget base destroys its children, also takes it off
    // the children list, so it is deleted once.
    delete m_canvas;
    m_canvas = nullptr;
}

// Buttons share the view's balloon tip only when a view exists. The canvas reads the main
// database, not the work copy, and the history starts empty. show() comes last so the resize
// handling finds the canvas already made.
void CEMapViewPanel::Create(const QRect& rect)
{
    MainViewState* view = GlobalViewState;
    CBalloonTip* tip = view ? &view->Navigation().Tip() : nullptr;
    m_btnPrevious.Create(QRect(QPoint(32, 16), QPoint(63, 46)), this, kPreviousButton, kPreviousButton, GetSafeHwnd(), tip);
    m_btnNext.Create(QRect(QPoint(73, 16), QPoint(104, 46)), this, kNextButton, kNextButton, GetSafeHwnd(), tip);
    m_btnScaling.Create(QRect(QPoint(73, 55), QPoint(104, 85)), this, kScalingButton, kScalingButton, GetSafeHwnd(), tip);
    UpdateHistoryButtons();

    m_canvas = new CEMapCanvas(this);
    m_canvas->m_mode = CEMapCanvas::kViewer;
    m_canvas->m_workCopy = false;
    m_favName = m_canvas->OpenFavoriteRow(m_favIndex);
    m_back.clear();
    m_forward.clear();
    for (int i = 0; i < 3; ++i)
        m_captions[i] = LoadLangString(kStrCaptions[i]);
    // Only size, planes and bit depth are set here; width, height and image size are filled in on
    // the first resize, right after the preview is created.
    m_previewHeader = BITMAPINFOHEADER{};
    m_previewHeader.biSize = 40;
    m_previewHeader.biPlanes = 1;
    m_previewHeader.biBitCount = 32;

    setGeometry(rect);
    show();
}

void CEMapViewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    if (m_canvas) {
        // The canvas spans the full width from kMapTop down, with its height clamped at 0: a panel
        // 600 tall gives a 500-pixel canvas.
        m_canvas->setGeometry(0, kMapTop, w, std::max(height() - kMapTop, 0));
        m_canvas->show();
        // Each resize resets the scale and loads the picture again, so the map fits the new size.
        m_canvas->ResetScale();
        m_canvas->LoadPicture(m_canvas->m_picturePath);
    }
    // The preview, title and lines are created once, on the first resize; later resizes only move
    // the preview.
    if (!m_controlsMade) {
        m_controlsMade = true;
        m_preview.Create(0, this, &m_previewHeader);
        m_previewHeader.biWidth = 116;
        m_previewHeader.biHeight = 94;
        m_previewHeader.biSizeImage = 43616;
        m_preview.SetSource(nullptr, -1, CVideoPane::kLiveBank, false, kPreviewBackground);
        const QString face = DialogFontSpec.face;
        m_title.Create(m_favName, SS_LEFT, QRect(QPoint(138, 10), QPoint(620, 35)), this, 0);
        m_title.SetColors(kTitleColor, kHeaderColor);
        // The title is one and a half times the language height: 12 gives 18.
        m_title.SetTextFont(face, (3 * LanguageHeight()) / 2);
        m_title.show();
        const QRect lines[3] = {QRect(QPoint(138, 38), QPoint(600, 55)), QRect(QPoint(138, 58), QPoint(600, 75)),
                                QRect(QPoint(138, 78), QPoint(600, 95))};
        for (int i = 0; i < 3; ++i) {
            m_lines[i].Create(m_captions[i], SS_LEFT, lines[i], this, 0);
            m_lines[i].SetColors(kLineColor, kHeaderColor);
            m_lines[i].SetTextFont(face, LanguageHeight());
            m_lines[i].show();
        }
    }
    // The preview is kept at the right edge, 120 wide and 98 tall, and raised so that no sibling
    // covers it.
    m_preview.Place(w - 120, 0, w, 98);
    m_preview.show();
    m_preview.raise();
}

void CEMapViewPanel::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    // Only the header band is painted. The rest must be covered by children, because
    // WA_OpaquePaintEvent tells Qt not to clear the background. The colour is kHeaderColor with
    // its COLORREF bytes reversed.
    painter.fillRect(QRect(0, 0, width(), kHeaderHeight), QColor(0x0B, 0x18, 0x33));
}

LRESULT CEMapViewPanel::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Button notifications arrive with the button id as msg; only a kSkinButtonClicked lParam acts
    // on them. Every message returns 0.
    switch (msg) {
    case kPreviousButton:
        if (lParam == kSkinButtonClicked)
            OnPrevious();
        return 0;
    case kNextButton:
        if (lParam == kSkinButtonClicked)
            OnNext();
        return 0;
    case kScalingButton:
        // This only flips the canvas's fit mode; the button's check is set through OnScaleState.
        if (lParam == kSkinButtonClicked && m_canvas)
            m_canvas->SetScaling(!m_canvas->m_fit);
        return 0;
    case UM_EMAP_POINT_SELECTED:
        OnPointSelected(int(wParam));
        return 0;
    case UM_EMAP_LINK:
        OnLink(int(wParam));
        return 0;
    case UM_EMAP_SCALE_STATE:
        OnScaleState(wParam != 0);
        return 0;
    case UM_EMAP_OPEN_CAMERAS:
        OnOpenCameras(wParam, lParam);
        return 0;
    case UM_EMAP_SELECT_CAMERA:
        OnSelectCamera(int(wParam), int(lParam));
        return 0;
    case UM_EMAP_BLINK:
        BlinkSensorPoints(int(wParam), int(lParam));
        return 0;
    default:
        return 0;
    }
}

void CEMapViewPanel::UpdateHistoryButtons()
{
    m_btnPrevious.Enable(!m_back.empty());
    m_btnNext.Enable(!m_forward.empty());
}

CAppDvrSession* CEMapViewPanel::PreviewSession() const
{
    // Only a session the view still has: the page may outlive a logout.
    MainViewState* view = GlobalViewState;
    CDvrSession* bound = m_preview.GetSession();
    if (!view || !bound)
        return nullptr;
    // The bound pointer is compared and never dereferenced, so a session the view has dropped
    // yields null rather than a stale pointer.
    for (SessionEntry* entry : view->m_sessions)
        if (entry && entry->session.get() == bound)
            return entry->session.get();
    return nullptr;
}

void CEMapViewPanel::ResetLines()
{
    for (int i = 0; i < 3; ++i)
        m_lines[i].SetText(m_captions[i]);
}

void CEMapViewPanel::LoadFavoriteMap(bool reset)
{
    MainViewState* view = GlobalViewState;
    // The awaited point is cleared on every release, so ReloadMap has to set it again afterwards.
    m_previewPoint = -1;
    m_awaitedPoint = AwaitedPoint{};
    if (m_preview.GetSession()) {
        CAppDvrSession* session = PreviewSession();
        if (view)
            view->Navigation().SetAudioSource(nullptr, -1);
        if (session) {
            // The consumer's channels are cleared and the masks pushed before the preview is
            // unbound.
            session->ClearConsumerChannels(kConsumerEMap, 0xFFFF);
            session->PushChannelMasks(kConsumerEMap);
        }
        m_preview.SetSource(nullptr, -1, CVideoPane::kLiveBank, false, kPreviewBackground);
        m_preview.update();
    }
    // PTZ controls, the message button and the selected pane are reset even when no camera was
    // bound.
    if (view) {
        ::PostMessage(view->ViewTarget(), UM_PTZ_CONTROLS, 0, 0);
        view->Navigation().MessageButton().Enable(false);
        view->m_selectedPane = -1;
    }
    // Without reset, the title and lines keep their text; the destructor and OnPointSelected use
    // that form.
    if (reset) {
        ResetLines();
        m_favName = FavoriteName(m_favIndex);
        m_title.SetText(m_favName);
    }
}

void CEMapViewPanel::ShowFavorite(int favIndex)
{
    m_favIndex = favIndex;
    if (m_canvas)
        m_canvas->LoadMap(favIndex);
    // A favourite shown from outside starts a new history, so both buttons are greyed.
    m_back.clear();
    m_forward.clear();
    UpdateHistoryButtons();
    LoadFavoriteMap(true);
}

void CEMapViewPanel::ReloadMap()
{
    // The map's points are read again in their stored order (a click put
    // the chosen one last): the shown one is kept by what it names.
    AwaitedPoint shown;
    // The index is checked before LoadMap replaces the points it refers to.
    if (m_canvas && m_previewPoint >= 0 && m_previewPoint < int(m_canvas->m_points.size())) {
        const EMapPoint& point = m_canvas->m_points[size_t(m_previewPoint)];
        shown = AwaitedPoint{point.slot, point.dvrIndex, point.channel};
    }
    if (m_canvas)
        m_canvas->LoadMap(m_favIndex);
    LoadFavoriteMap(true);
    // Assigned after LoadFavoriteMap, which clears m_awaitedPoint; in the other order the kept
    // point would be lost.
    m_awaitedPoint = shown;
}

void CEMapViewPanel::ShowPointAgainFor(int dvrIndex)
{
    const AwaitedPoint awaited = m_awaitedPoint;
    // Points are matched by slot, DVR and channel because the reload can change their indices.
    // OnPointSelected clears the awaited point through LoadFavoriteMap.
    if (awaited.dvrIndex != dvrIndex || !m_canvas)
        return;
    for (size_t i = 0; i < m_canvas->m_points.size(); ++i) {
        const EMapPoint& point = m_canvas->m_points[i];
        if (point.kind == EMAP_CAMERA && point.slot == awaited.slot && point.dvrIndex == awaited.dvrIndex && point.channel == awaited.channel) {
            OnPointSelected(int(i));
            return;
        }
    }
}

void CEMapViewPanel::RefreshAvailability()
{
    if (m_canvas)
        m_canvas->RefreshAvailability();
}

void CEMapViewPanel::OnPointSelected(int i)
{
    // An index outside the points releases the preview and resets the lines.
    if (!m_canvas || i < 0 || i >= int(m_canvas->m_points.size())) {
        LoadFavoriteMap(true);
        return;
    }
    // A copy, taken before LoadFavoriteMap runs.
    const EMapPoint point = m_canvas->m_points[size_t(i)];
    MainViewState* view = GlobalViewState;
    SessionEntry* entry = view ? view->FindSession(point.dvrIndex) : nullptr;
    CAppDvrSession* session = entry ? entry->session.get() : nullptr;
    // The previous camera is released first; each later failure ends with a full reset.
    LoadFavoriteMap(false);
    // A camera's channel is 1-16; anything else names no camera.
    if (point.slot == kEMapLinkSlot || point.slot == kEMapSensorSlot || !session || point.channel < 1 ||
        point.channel > kMaxChannels) {
        LoadFavoriteMap(true);
        return;
    }
    // 1-based to 0-based: point channel 3 gives channel 2, which is tested against bit 1 << 2.
    const int channel = point.channel - 1;
    CDvrTreePane* dvrTree = view->Navigation().TreePanel() ? view->Navigation().TreePanel()->DvrPane() : nullptr;
    HTREEITEM node = dvrTree ? dvrTree->FindCameraNode(point.dvrIndex, channel, true) : nullptr;
    // The tree's name for the camera when its node is found, otherwise "CH-" and the channel
    // padded to two digits, for example CH-03.
    if (node)
        m_lines[0].SetText(m_captions[0] + QStringLiteral("%1 / %2").arg(session->m_name, dvrTree->Tree().GetItemText(node)));
    else
        m_lines[0].SetText(m_captions[0] + QStringLiteral("%1 / CH-%2").arg(session->m_name).arg(point.channel, 2, 10, QLatin1Char('0')));
    const QString mac = session->GetMacText();
    // Without a MAC text the lines are reset and no camera is bound.
    if (mac.isEmpty()) {
        LoadFavoriteMap(true);
        return;
    }
    m_lines[1].SetText(m_captions[1] + session->m_address);
    // The MAC text is split into three pairs after the fixed prefix: "A1B2C3" gives
    // "...-A1-B2-C3".
    m_lines[2].SetText(m_captions[2] + QStringLiteral("02-7A-C1-%1-%2-%3").arg(mac.mid(0, 2), mac.mid(2, 2), mac.mid(4, 2)));

    const DvrInfoRecord* info = session->GetDvrInfo();
    // The camera must be both installed and permitted. With installed 0x5, permitted 0x4 and
    // channel 0, the AND is 0x4, bit 0 is clear, and the lines stay without a preview.
    if (!info || !(DWORD(info->installedMask & info->permittedMask) & (1u << channel)))
        return;
    // A DVR node with a layout whose only pane is the preview, placed at this channel.
    TreeItemData node4{};
    node4.index = 0;
    node4.favIndex = 0;
    node4.camera = 0;
    node4.kind = NODE_DVR;
    FavoriteLayout layout;
    layout.index = 0;
    layout.panes[channel] = &m_preview;
    const DWORD mask = session->SetConsumerChannels(&node4, kConsumerEMap, &layout);
    session->PushChannelMasks(kConsumerEMap);
    session->SetConsumerMask(kConsumerEMap, mask);
    // Set only once the camera is bound; ReloadMap keeps the point by this index.
    m_previewPoint = i;
    view->Navigation().SetAudioSource(session, channel);
    session->SelectControlCamera(channel);
    view->Navigation().MessageButton().Enable(true);
    view->m_selectedPane = channel;
    // Posted, so the favourite tree selects the camera later.
    if (view->Navigation().TreePanel())
        view->Navigation().TreePanel()->FavoritePane()->PostMessage(CFavoriteTreePane::UM_FAVTREE_SELECT_CAMERA, WPARAM(point.dvrIndex), channel);
}

void CEMapViewPanel::OnSelectCamera(int dvrIndex, int camera)
{
    if (!m_canvas)
        return;
    int last = -1;
    for (size_t i = 0; i < m_canvas->m_points.size(); ++i) {
        EMapPoint& point = m_canvas->m_points[i];
        // The tree names a camera: a sensor of the same number is another thing.
        point.selected = point.kind == EMAP_CAMERA && point.dvrIndex == dvrIndex && point.channel == camera ? 1 : 0;
        if (point.selected)
            last = int(i);
    }
    m_canvas->update();
    // When several points match, the last one is previewed.
    if (last >= 0)
        OnPointSelected(last);
}

void CEMapViewPanel::OnOpenCameras(WPARAM point, LPARAM target)
{
    if (!m_canvas || int(point) < 0)
        return;
    // Selected camera points in slots 0 to 24 set their slot's bit: slots 0 and 3 give 0x9.
    DWORD mask = 0;
    for (const EMapPoint& p : m_canvas->m_points)
        if (p.selected && p.kind == EMAP_CAMERA && p.slot >= 0 && p.slot < kMaxSlots)
            mask |= DWORD(1) << p.slot;
    if (MainViewState* view = GlobalViewState)
        ::PostMessage(view->ViewTarget(), UM_SHOW_CAMERAS, WPARAM(mask), target);
    // After the cameras are handed over, the preview is released and the lines reset.
    LoadFavoriteMap(true);
}

void CEMapViewPanel::OnScaleState(bool fit)
{
    m_btnScaling.SetCheck(fit);
}

void CEMapViewPanel::OnPrevious()
{
    if (m_canvas && m_canvas->StepHistory(m_back, m_forward, m_favIndex))
        HistoryTail();
}

void CEMapViewPanel::OnNext()
{
    // The same step with the lists in swapped roles.
    if (m_canvas && m_canvas->StepHistory(m_forward, m_back, m_favIndex))
        HistoryTail();
}

void CEMapViewPanel::OnLink(int favIndex)
{
    // A link acts like a browser: the current map goes on the back list and the forward list is
    // emptied.
    m_back.push_back(m_favIndex);
    m_favIndex = favIndex;
    m_forward.clear();
    HistoryTail();
}

void CEMapViewPanel::HistoryTail()
{
    UpdateHistoryButtons();
    LoadFavoriteMap(true);
    SelectFavoriteInTree();
}

void CEMapViewPanel::SelectFavoriteInTree()
{
    MainViewState* view = GlobalViewState;
    if (!view)
        return;
    CTreePanel* panel = view->Navigation().TreePanel();
    CFavoriteTreePane* tree = panel ? panel->FavoritePane() : nullptr;
    HTREEITEM item = tree ? tree->FindNode(m_favIndex, -1, -1) : nullptr;
    TreeItemData* record = item ? tree->Tree().GetNodeRecord(item) : nullptr;
    if (record) {
        // The node selected before is deselected first, so the view does not keep two targets.
        if (TreeItemData* selected = panel->SelectedNode())
            view->Navigation().OpenLiveTarget(selected, kDeselectFavorite, false);
        // A favourite's camera nodes are loaded on first use, then each session's camera states
        // are updated in it.
        if (!tree->Tree().GetChildItem(item)) {
            tree->LoadFavorite(item, m_favIndex);
            for (SessionEntry* entry : view->m_sessions)
                if (entry)
                    tree->UpdateCameraStates(entry->dvrIndex, true);
        }
        panel->SetSelectedNode(record, tree->FindFavoriteLayout(m_favIndex));
        tree->Tree().SelectItem(item);
        // The page already shows the map: the view only takes the target.
        view->Navigation().OpenLiveTarget(record, kSelectFavorite, false);
    }
    ::PostMessage(view->ViewTarget(), UM_SAVE_USER_MODE, 0, 2);
}

// A point of the map blinks for an event of its camera or sensor, and so
// does a link whose map holds it.
static void BlinkMatching(CEMapCanvas* canvas, int dvrIndex, int number, int kind)
{
    // One database connection serves every link query of this call; if it fails to open, only the
    // link checks are skipped.
    if (!canvas)
        return;
    CDbSession session;
    const bool open = SUCCEEDED(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session));
    for (size_t i = 0; i < canvas->m_points.size(); ++i) {
        const EMapPoint& point = canvas->m_points[i];
        // For a sensor event, "own" means the sensor slot; for a camera event, the camera kind. A
        // link point never blinks as its own.
        const bool own = kind == EMAP_SENSOR ? point.slot == kEMapSensorSlot : point.kind == EMAP_CAMERA;
        if (own && point.slot != kEMapLinkSlot && point.dvrIndex == dvrIndex && point.channel == number) {
            canvas->StartBlink(int(i));
        } else if (point.slot == kEMapLinkSlot && open && point.channel >= 0) {
            LONG rows = 0;
            const QString statement = QString::asprintf("Select * From FAV_%d Where DVR_INDEX = %d and CAM_ID = %d and CAM_TYPE = %d",
                                                        point.channel, dvrIndex, number, kind);
            if (SUCCEEDED(CountRows(session, statement, rows)) && rows > 0)
                canvas->StartBlink(int(i));
        }
    }
}

void CEMapViewPanel::BlinkSensorPoints(int dvrIndex, int sensor)
{
    // The event's 0-based sensor becomes the point's 1-based number: sensor 0 matches 1.
    BlinkMatching(m_canvas, dvrIndex, sensor + 1, EMAP_SENSOR);
}

void CEMapViewPanel::BlinkCameraPoints(int dvrIndex, int channel)
{
    BlinkMatching(m_canvas, dvrIndex, channel + 1, EMAP_CAMERA);
}
