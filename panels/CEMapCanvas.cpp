/*
 * Draws and edits an e-map: a favourite's picture over a grid, with camera, sensor and link points
 * read from that favourite's point table, each drawn as an icon cell above a text label.
 * OpenFavorite loads the picture, closes the previous table (saving its points in editor mode),
 * opens the new one and rebuilds m_points; SavePoints writes the points back in one transaction
 * when the table closes. The mouse selects points, and in editor mode drags them or a rubber band;
 * in viewer mode it pans the picture. The order of m_points is drawing order, so a clicked point
 * moves to the end. Menu commands and double clicks either change the points here or go to the
 * owner window as UM_EMAP_* messages, and a blink timer keeps repainting while any point's
 * blinkCounter counts down.
 */
#include "panels/CEMapCanvas.h"

#include "panels/CFavoriteTreePane.h"
#include "panels/CNameInputDialog.h"
#include "panels/CTreePanel.h"
#include "panels/EMapRows.h"

#include "services/AppGlobals.h"
#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "db/DatabaseSchema.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/MonitorTable.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "platform/CPrompt.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

Q_LOGGING_CATEGORY(lcEMap, "kuv.emap")

namespace {

constexpr UINT kStrCantOpenPoints = 61252;
constexpr UINT kStrSensorNumber = 61253;  // " - Sensor #"
constexpr UINT kStrAddSensor = 61254;
constexpr UINT kStrAddEMap = 61255;
constexpr UINT kStrNoAuthority = 61256;
constexpr UINT kStrSensor = 61251;
constexpr UINT kStrCameraType = 61359;
constexpr UINT kStrSensorType = 61360;
constexpr UINT kStrFavoriteType = 61414;
// Camera channels 1..16 map to bits 0..15 of the DVR's masks in RefreshAvailability.
constexpr int kMaxChannels = 16;
// Spacing in pixels of the background grid lines drawn by RenderMap.
constexpr int kGridStep = 20;
// The strips by use.
enum Strip { kCam, kCamSel, kCamOff, kSen, kSenSel, kSenOff, kLnk, kLnkSel };
// Indexed by Strip, so the order here must match the enum above.
constexpr UINT kStripIds[8] = {CEMapCanvas::kCameraStrip, CEMapCanvas::kCameraSelectedStrip, CEMapCanvas::kCameraUnavailableStrip,
                               CEMapCanvas::kSensorStrip, CEMapCanvas::kSensorSelectedStrip, CEMapCanvas::kSensorUnavailableStrip,
                               CEMapCanvas::kLinkStrip,   CEMapCanvas::kLinkSelectedStrip};

// A strip whose colour at its top-left pixel is transparent, as the icons
// are copied keyed on that colour.
QImage KeyedStrip(UINT id)
{
    // A missing skin bitmap comes back null and is returned as is; Cell and the painter then get a
    // null strip.
    QImage strip = LoadSkinBitmap(id);
    if (strip.isNull())
        return strip;
    // ARGB32 lets each scan line be read as QRgb values and gives the image an alpha channel, so
    // writing 0 makes a pixel fully transparent.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = strip.pixel(0, 0);
    for (int y = 0; y < strip.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if (line[x] == key)
                line[x] = 0;
    }
    return strip;
}

// Cells lie side by side, each kCell square: cell 2 starts at x = 2 * kCell. A negative cell is
// taken as cell 0.
QImage Cell(const QImage& strip, int cell)
{
    return strip.copy(std::max(cell, 0) * CEMapCanvas::kCell, 0, CEMapCanvas::kCell, CEMapCanvas::kCell);
}

// Windows' point-in-rectangle, bounds included on every side.
bool Includes(const QRect& r, QPoint p)
{
    // Unlike QRect::contains, the column x + width and the row y + height count too: for a rect at
    // 0 with width 10, x = 10 is inside.
    return p.x() >= r.x() && p.x() <= r.x() + r.width() && p.y() >= r.y() && p.y() <= r.y() + r.height();
}

// Windows' rectangle intersection: an overlap of some area.
bool Meets(const QRect& a, const QRect& b)
{
    // Touching edges do not count: (0,0,10,10) and (10,0,10,10) give max 10 < min 10, which is
    // false.
    return std::max(a.x(), b.x()) < std::min(a.x() + a.width(), b.x() + b.width()) &&
           std::max(a.y(), b.y()) < std::min(a.y() + a.height(), b.y() + b.height());
}

// Shift or Control makes a click or band add to, or toggle, the selection instead of replacing it.
bool ModifierDown(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
}

}  // namespace

// m_owner is set only when the parent is a CMessageTarget; without it SendOwner does nothing.
CEMapCanvas::CEMapCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EMapCanvas"));
    // Qt does not clear the background before paintEvent; the rendered buffer is drawn over it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    if (auto* target = dynamic_cast<CMessageTarget*>(parent))
        m_owner = target->GetSafeHwnd();
    // One keyed strip per Strip value, loaded once for the life of the canvas.
    for (int i = 0; i < 8; ++i)
        m_strips[i] = KeyedStrip(kStripIds[i]);
    m_labelFont = MakeDialogFont();
    m_labelFont.setStyleStrategy(QFont::PreferAntialias);
    m_hScroll = new QScrollBar(Qt::Horizontal, this);
    m_vScroll = new QScrollBar(Qt::Vertical, this);
    // Both bars start hidden and SetScaling shows them once a picture is loaded. The lambda passes
    // which bar moved, so OnScrollBar updates the matching axis.
    for (QScrollBar* bar : {m_hScroll, m_vScroll}) {
        bar->setSingleStep(5);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { OnScrollBar(bar == m_hScroll, value); });
    }
}

CEMapCanvas::~CEMapCanvas()
{
    // CloseTable saves the points first when in editor mode.
    CloseTable();
}

void CEMapCanvas::CloseTable()
{
    // SavePoints does nothing outside editor mode, so in viewer mode this only releases the table.
    if (m_table) {
        SavePoints();
        m_table.reset();
    }
}

void CEMapCanvas::SendOwner(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // SendMessage is synchronous, so the owner has handled the message before this returns.
    if (m_owner)
        ::SendMessage(m_owner, msg, wParam, lParam);
}

QRect CEMapCanvas::ClientRect() const
{
    // isVisibleTo(this) reflects each bar's own shown state even while the canvas itself is not
    // yet visible.
    const int w = width() - (m_vScroll->isVisibleTo(this) ? m_vScroll->width() : 0);
    const int h = height() - (m_hScroll->isVisibleTo(this) ? m_hScroll->height() : 0);
    return QRect(0, 0, std::max(w, 0), std::max(h, 0));
}

void CEMapCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bars are placed on the full widget's edges whether shown or not; each stops short of the
    // other by one extent, which leaves the corner square uncovered.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_hScroll->setGeometry(0, height() - extent, std::max(width() - extent, 0), extent);
    m_vScroll->setGeometry(width() - extent, 0, extent, std::max(height() - extent, 0));
}

// ---------------------------------------------------------------- the map

void CEMapCanvas::OpenFavorite(const QString& picturePath, int favIndex)
{
    // Order: the picture first (LoadPicture already runs SetScaling), then the old table is closed
    // and saved, then the new table is opened. When Open fails, a prompt is shown and m_table
    // stays null, so ReloadPoints gives an empty list. The final SetScaling runs again with the
    // points loaded.
    m_picturePath = picturePath;
    LoadPicture(picturePath);
    CloseTable();
    auto table = std::make_unique<CFavCameraTable>();
    const HRESULT hr = table->Open(favIndex, QString(), m_workCopy);
    if (hr != S_OK)
        CPrompt::MessageBox(this, LoadLangString(kStrCantOpenPoints));
    else
        m_table = std::move(table);
    ReloadPoints();
    SetScaling(m_fit);
}

QString CEMapCanvas::OpenFavoriteRow(int favIndex)
{
    // Returns the favourite's name, or an empty string when its row cannot be opened; m_favIndex
    // becomes favIndex in both cases.
    QString name;
    CFavoriteTable favorites;
    if (OpenRowByIndex(favorites, favIndex, m_workCopy)) {
        name = FieldText(favorites.m_FavName);
        const QString picture = FieldText(favorites.m_FavImg);
        favorites.Close();
        m_favIndex = favIndex;
        OpenFavorite(picture, favIndex);
    }
    m_favIndex = favIndex;
    return name;
}

void CEMapCanvas::LoadMap(int favIndex)
{
    // -1 means follow the last selected point. A camera or sensor point makes the owner open
    // cameras, with the point's index in wParam. A link point opens the favourite stored in its
    // channel and then tells the owner with UM_EMAP_LINK. With no selection the canvas only
    // repaints.
    const bool followLink = favIndex == -1;
    if (followLink) {
        const int i = LastSelected();
        if (i < 0) {
            update();
            return;
        }
        if (m_points[size_t(i)].kind != EMAP_LINK) {
            SendOwner(UM_EMAP_OPEN_CAMERAS, WPARAM(i), 0);
            return;
        }
        favIndex = m_points[size_t(i)].channel;
    }
    // In viewer mode the favourite must have a node in the tree panel's favourite pane; otherwise
    // a message is shown and the current map stays.
    if (m_mode == kViewer) {
        MainViewState* view = GlobalViewState;
        CFavoriteTreePane* tree = view && view->Navigation().TreePanel() ? view->Navigation().TreePanel()->FavoritePane() : nullptr;
        if (!tree || !tree->FindNode(favIndex, -1, -1)) {
            CPrompt::MessageBox(this, LoadLangString(kStrNoAuthority));
            return;
        }
    }
    CFavoriteTable favorites;
    // When the row cannot be opened, nothing changes and no link message is sent.
    if (OpenRowByIndex(favorites, favIndex, m_workCopy)) {
        const QString picture = FieldText(favorites.m_FavImg);
        favorites.Close();
        m_favIndex = favIndex;
        OpenFavorite(picture, favIndex);
        if (followLink)
            SendOwner(UM_EMAP_LINK, WPARAM(favIndex), 0);
    }
    update();
}

// Back/forward step: with from = {3,5} and shown = 7, 7 goes onto to, map 5 is loaded, shown
// becomes 5 and from is left with {3}. An empty from changes nothing and returns false.
bool CEMapCanvas::StepHistory(std::vector<int>& from, std::vector<int>& to, int& shown)
{
    if (from.empty())
        return false;
    to.push_back(shown);
    const int favIndex = from.back();
    from.pop_back();
    LoadMap(favIndex);
    // The owner follows even when the map was refused.
    shown = favIndex;
    return true;
}

void CEMapCanvas::ReleaseCache()
{
    // The scaled copy is rebuilt on the next RenderMap that needs it.
    m_cache = QImage();
}

// An empty path or an unreadable file leaves m_picture null; only the unreadable case logs a
// warning.
void CEMapCanvas::LoadPicture(const QString& path)
{
    ReleaseCache();
    m_picture = QImage();
    m_scaleX = m_scaleY = 1.0f;
    if (!path.isEmpty()) {
        QFile file;
        QImage picture;
        if (OpenRegularFile(file, path)) {
            // The name's ending as a hint; the content decides.
            QImageReader reader(&file, QFileInfo(path).suffix().toLatin1());
            picture = reader.read();
        }
        if (picture.isNull())
            qCWarning(lcEMap, "the map picture %s cannot be read", qPrintable(path));
        else
            m_picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    SetScaling(m_fit);
}

void CEMapCanvas::SetScaling(bool fit)
{
    // The scale is reset to 1 and recomputed only in fit mode, from the client size, so any
    // earlier scale is dropped.
    m_fit = fit;
    m_scaleX = m_scaleY = 1.0f;
    ReleaseCache();
    if (PictureLoaded()) {
        // Shown disabled rather than hidden when there is nothing to scroll.
        m_hScroll->show();
        m_vScroll->show();
        const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        auto setRange = [](QScrollBar* bar, int last, int page) {
            // Blocking signals keeps setValue(0) from reaching OnScrollBar; m_scroll is reset
            // directly below.
            QSignalBlocker block(bar);
            // Windows' range 0 .. last with a page: the last position is last - page + 1.
            bar->setRange(0, std::max(0, last - page + 1));
            bar->setPageStep(std::max(page, 1));
            bar->setValue(0);
            bar->setEnabled(bar->maximum() > 0);
        };
        const QRect client = ClientRect();
        // The page is the full widget width and height, not the client size.
        setRange(m_hScroll, fit ? 0 : extent + m_picture.width() - 1, width());
        setRange(m_vScroll, fit ? 0 : extent + m_picture.height() - 1, height());
        if (fit) {
            // Each axis on its own: the aspect ratio is not kept.
            m_scaleX = float(client.width()) / float(m_picture.width());
            m_scaleY = float(client.height()) / float(m_picture.height());
        }
        m_scroll = QPoint(0, 0);
    } else {
        m_hScroll->hide();
        m_vScroll->hide();
    }
    update();
    // The owner hears the fit state after every call, whether or not a picture is loaded.
    SendOwner(UM_EMAP_SCALE_STATE, fit ? 1 : 0, 0);
}

void CEMapCanvas::ResetScale()
{
    // SetScaling resets the scale again anyway and reapplies the current fit mode.
    m_scaleX = m_scaleY = 1.0f;
    SetScaling(m_fit);
}

void CEMapCanvas::OnScrollBar(bool horizontal, int value)
{
    // The offset is the negated bar value: value 50 draws the picture 50 pixels further left.
    if (horizontal)
        m_scroll.setX(-value);
    else
        m_scroll.setY(-value);
    update();
}

// ---------------------------------------------------------------- points

void CEMapCanvas::ReloadPoints()
{
    m_points.clear();
    // Indices change, so the current point is dropped.
    m_current = -1;
    LONG rows = 0;
    // Without a table or with no rows, the map has no points.
    if (m_table && SUCCEEDED(m_table->CountSelected(rows)) && rows > 0) {
        for (HRESULT hr = m_table->MoveFirst(); hr == S_OK; hr = m_table->MoveNext()) {
            EMapPoint point;
            point.channel = m_table->m_CamId;
            point.dvrIndex = m_table->m_DvrIndex;
            point.dvrMac = FieldText(m_table->m_DvrMac);
            point.kind = m_table->m_CamType;
            point.label = FieldText(m_table->m_CamName);
            point.iconCell = m_table->m_CamImg;
            point.x = m_table->m_PosX;
            point.y = m_table->m_PosY;
            point.slot = m_table->m_Index;
            m_points.push_back(point);
        }
    }
    // Availability is only computed in viewer mode; editor points keep whatever unavailable value
    // they were built with.
    if (m_mode == kViewer)
        RefreshAvailability();
    update();
}

BOOL CEMapCanvas::SavePoints()
{
    // Replaces every selected row of the table with the current m_points, only in editor mode with
    // an open table.
    if (m_mode != kEditor || !m_table)
        return FALSE;
    // All or nothing: a failure leaves the rows that were there.
    HRESULT hr = m_table->BeginTransaction();
    if (SUCCEEDED(hr))
        hr = m_table->DeleteSelected();
    for (size_t i = 0; SUCCEEDED(hr) && i < m_points.size(); ++i) {
        const EMapPoint& point = m_points[i];
        // The record is cleared before each row so that no field from the previous insert is
        // carried over.
        m_table->Rec() = FavCameraRecord{};
        m_table->m_Index = point.slot;
        m_table->m_DvrIndex = point.dvrIndex;
        SetFieldText(m_table->m_DvrMac, point.dvrMac);
        m_table->m_CamId = point.channel;
        m_table->m_PosX = point.x;
        m_table->m_PosY = point.y;
        m_table->m_CamType = point.kind;
        m_table->m_CamImg = point.iconCell;
        SetFieldText(m_table->m_CamName, point.label);
        hr = m_table->Insert();
    }
    if (SUCCEEDED(hr))
        hr = m_table->CommitTransaction();
    // A failure at any step, including BeginTransaction, leads to a rollback and a warning with
    // the HRESULT; the table keeps its earlier rows.
    if (FAILED(hr)) {
        m_table->RollbackTransaction();
        qCWarning(lcEMap, "the map points of favourite %d cannot be saved (0x%08x); the stored ones stay", m_favIndex, unsigned(hr));
        return FALSE;
    }
    return TRUE;
}

void CEMapCanvas::RefreshAvailability()
{
    MainViewState* view = GlobalViewState;
    for (EMapPoint& point : m_points) {
        // Link points stay as they are. Every other point is unavailable without a session or DVR
        // info, a sensor is available as soon as the info exists, and a camera also needs its
        // channel bit.
        if (point.kind == EMAP_LINK)
            continue;
        SessionEntry* entry = view ? view->FindSession(point.dvrIndex) : nullptr;
        const DvrInfoRecord* info = entry && entry->session ? entry->session->GetDvrInfo() : nullptr;
        if (!info) {
            point.unavailable = 1;
        } else if (point.kind == EMAP_SENSOR) {
            point.unavailable = 0;
        } else {
            // A channel outside 1-16 names no camera of the DVR.
            const DWORD mask = DWORD(info->installedMask & info->permittedMask & info->signalMask);
            const bool available = point.channel >= 1 && point.channel <= kMaxChannels && (mask & (1u << (point.channel - 1)));
            point.unavailable = available ? 0 : 1;
        }
    }
    update();
}

void CEMapCanvas::StartBlink(int i)
{
    // Out-of-range indices are ignored. A counter of 100 makes StripFor alternate strips on each
    // repaint while it counts down.
    if (i < 0 || i >= int(m_points.size()))
        return;
    m_points[size_t(i)].blinkCounter = 100;
    // The timer is started only once; RenderMap stops it when no point still counts down.
    if (!m_blinkTimerRunning) {
        SetTimer(kBlinkTimer, kBlinkTimerMs);
        m_blinkTimerRunning = true;
    }
}

LRESULT CEMapCanvas::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    // A blink tick only repaints; the countdown itself happens in StripFor during painting.
    if (msg == WM_TIMER && wParam == kBlinkTimer)
        update();
    return 0;
}

void CEMapCanvas::DeselectAll()
{
    for (EMapPoint& point : m_points)
        point.selected = 0;
}

int CEMapCanvas::LastSelected() const
{
    // The highest selected index, which is the point drawn on top; -1 when none is selected.
    for (int i = int(m_points.size()) - 1; i >= 0; --i)
        if (m_points[size_t(i)].selected)
            return i;
    return -1;
}

void CEMapCanvas::DeleteSelected()
{
    // Walks from the end so erasing does not shift points not yet visited. Camera points are never
    // deleted. m_current follows: with current 5, erasing 2 makes it 4, erasing 5 makes it -1.
    for (int i = int(m_points.size()) - 1; i >= 0; --i) {
        if (!m_points[size_t(i)].selected || m_points[size_t(i)].kind == EMAP_CAMERA)
            continue;
        m_points.erase(m_points.begin() + i);
        if (m_current >= i)
            m_current = m_current == i ? -1 : m_current - 1;
        // The owner is told there is no selection once for each erased point.
        SendOwner(UM_EMAP_POINT_SELECTED, WPARAM(-1), 0);
    }
    update();
}

void CEMapCanvas::RenameSelected()
{
    // Only the last selected point is renamed. A cancelled dialog or an empty name keeps the
    // label, but the owner is told of the point either way.
    const int i = LastSelected();
    if (i < 0)
        return;
    CNameInputDialog dialog(this);
    dialog.m_name = m_points[size_t(i)].label;
    if (dialog.exec() == QDialog::Accepted && !dialog.m_name.isEmpty())
        m_points[size_t(i)].label = dialog.m_name;
    SendOwner(UM_EMAP_POINT_SELECTED, WPARAM(i), 0);
    update();
}

// ---------------------------------------------------------------- geometry

QString CEMapCanvas::LabelText(const EMapPoint& point) const
{
    // The spaces pad the label box: channel 4 named Door gives " [4] Door "; a link shows only its
    // name.
    if (point.kind == EMAP_LINK)
        return QStringLiteral(" %1 ").arg(point.label);
    return QStringLiteral(" [%1] %2 ").arg(point.channel).arg(point.label);
}

QRect CEMapCanvas::LabelRect(const EMapPoint& point) const
{
    const QFontMetrics metrics(m_labelFont);
    const int w = metrics.horizontalAdvance(LabelText(point));
    const int h = metrics.height();
    // The label is centred on the scaled point, then moved by the scroll offset. For x = 100,
    // scale 0.5 and w = 41: 50 - 20 = 30.
    const int lx = int(float(point.x) * m_scaleX - float(w / 2));
    const int ly = int(float(point.y) * m_scaleY - float(h / 2));
    return QRect(lx + m_scroll.x(), ly + m_scroll.y(), w, h);
}

QRect CEMapCanvas::IconBox(const EMapPoint& point, bool band) const
{
    // Box above the label, centred on it. For clicks a camera uses 36x32 and a sensor 39x29; for
    // band tests both use 36x25; a link is always 32x32.
    int bw = 36, bh = band ? 25 : 32;
    if (point.kind == EMAP_LINK) {
        bw = 32;
        bh = 32;
    } else if (point.kind == EMAP_SENSOR && !band) {
        bw = 39;
        bh = 29;
    }
    const QRect label = LabelRect(point);
    const int left = label.x() - (bw - label.width()) / 2;
    return QRect(left, label.y() - bh, bw, bh);
}

int CEMapCanvas::HitTest(QPoint position) const
{
    // Searches from the end so the topmost point wins; points with a negative channel are neither
    // hit nor drawn.
    for (int i = int(m_points.size()) - 1; i >= 0; --i) {
        const EMapPoint& point = m_points[size_t(i)];
        if (point.channel < 0)
            continue;
        if (Includes(LabelRect(point), position) || Includes(IconBox(point, false), position))
            return i;
    }
    return -1;
}

void CEMapCanvas::ClampPoints()
{
    // Keeps points within the picture or the client, whichever is larger, with margins in picture
    // units: at scale 0.5 the left margin is 20 and the top 50. The bottom may lie 10 units below
    // that size. Runs on every paint, so it changes the stored positions.
    const QRect client = ClientRect();
    const int W = std::max(m_picture.width(), client.width());
    const int H = std::max(m_picture.height(), client.height());
    const int left = int(10.0f / m_scaleX);
    const int top = int(25.0f / m_scaleY);
    const int right = W - int(10.0f / m_scaleX);
    const int bottom = H + int(10.0f / m_scaleY);
    for (EMapPoint& point : m_points) {
        point.x = std::min(std::max(point.x, left), right);
        point.y = std::min(std::max(point.y, top), bottom);
    }
}

const QImage& CEMapCanvas::StripFor(EMapPoint& point)
{
    const bool editor = m_mode == kEditor;
    const int c = point.blinkCounter;
    // Each paint decrements a counter above 1, so 100 alternates over 99 paints and odd values
    // show the alternate strip. A counter of 1 is not decremented and keeps the alternate strip;
    // OnButtonDown resets it to 0 when the point is clicked.
    auto phase = [&point, c](Strip normal, Strip alternate) {
        if (c > 1)
            --point.blinkCounter;
        return c % 2 == 1 ? alternate : normal;
    };
    Strip strip;
    // The slot, not the kind, chooses the strip family. An unavailable camera or sensor always
    // gets the unavailable strip, and only the editor shows selection on an idle icon.
    if (point.slot == kEMapLinkSlot) {
        if (editor && c == 0)
            strip = point.selected ? kLnkSel : kLnk;
        else if (c < 1)
            strip = kLnk;
        else
            strip = phase(kLnk, kLnkSel);
    } else {
        const bool sensor = point.slot == kEMapSensorSlot;
        const Strip normal = sensor ? kSen : kCam;
        const Strip selected = sensor ? kSenSel : kCamSel;
        if (point.unavailable)
            strip = sensor ? kSenOff : kCamOff;
        else if (editor && c == 0)
            strip = point.selected ? selected : normal;
        else if (c < 1)
            strip = normal;
        else
            strip = phase(normal, selected);
    }
    return m_strips[strip];
}

// ---------------------------------------------------------------- painting

QImage CEMapCanvas::RenderMap()
{
    const QRect client = ClientRect();
    // Off-screen buffer of the client size, at least 1x1: background, grid, picture at the scroll
    // offset, then points and band.
    QImage buffer(client.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter painter(&buffer);
    painter.fillRect(buffer.rect(), ColorFromRef(kBackground));
    painter.setPen(QPen(ColorFromRef(kGridColor), 1));
    for (int y = 0; y < client.height(); y += kGridStep)
        painter.drawLine(0, y, client.width(), y);
    for (int x = 0; x < client.width(); x += kGridStep)
        painter.drawLine(x, 0, x, client.height());

    if (PictureLoaded()) {
        // The scaled copy is used only in fit mode with a scale other than 1; it is built once and
        // reused until ReleaseCache.
        if (m_fit && (m_scaleX != 1.0f || m_scaleY != 1.0f)) {
            if (m_cache.isNull())
                m_cache = m_picture.scaled(std::max(1, int(float(m_picture.width()) * m_scaleX)),
                                           std::max(1, int(float(m_picture.height()) * m_scaleY)), Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
            painter.drawImage(m_scroll, m_cache);
        } else {
            painter.drawImage(m_scroll, m_picture);
        }
    }

    ClampPoints();
    painter.setFont(m_labelFont);
    const QColor white(255, 255, 255);
    const QColor dark = ColorFromRef(kLabelBack);
    for (size_t i = 0; i < m_points.size(); ++i) {
        EMapPoint& point = m_points[i];
        if (point.channel < 0)
            continue;
        const QImage& strip = StripFor(point);
        const QRect label = LabelRect(point);
        // The icon cell, kCell square, is centred above the label; this is not the IconBox size
        // used for hit tests.
        const int iconLeft = label.x() - (kCell - label.width()) / 2;
        const int iconTop = label.y() - kCell;
        if (!strip.isNull())
            painter.drawImage(iconLeft, iconTop, Cell(strip, point.iconCell));
        QColor text = white, back = dark;
        // The current selected point gets its own label background; other selected points show
        // dark on white; the rest show white on dark.
        if (point.selected && int(i) == m_current) {
            back = ColorFromRef(kCurrentLabelBack);
        } else if (point.selected) {
            text = dark;
            back = white;
        }
        painter.fillRect(label, back);
        painter.setPen(text);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, LabelText(point));
        // Editor selection outlines: one dotted frame around the icon area and one, slightly
        // padded, around the label.
        if (m_mode == kEditor && point.selected) {
            painter.setPen(QPen(white, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(QPoint(iconLeft - 3, label.y() - 33), QPoint(iconLeft + 33, label.y())).adjusted(0, 0, -1, -1));
            painter.drawRect(QRect(QPoint(label.x() - 3, label.y() - 1), QPoint(label.right() + 1 + 3, label.bottom() + 1 + 2))
                                 .adjusted(0, 0, -1, -1));
        }
    }
    // The rubber band is drawn only while an empty-space drag is in progress.
    if (m_buttonDown && m_editDrag && !m_pointDrag) {
        painter.setPen(QPen(white, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(m_bandFrom, m_bandTo).normalized());
    }
    painter.end();

    // Once no counter is above 1, no point is still counting down, so the timer is stopped here.
    if (m_blinkTimerRunning &&
        std::none_of(m_points.begin(), m_points.end(), [](const EMapPoint& p) { return p.blinkCounter > 1; })) {
        KillTimer(kBlinkTimer);
        m_blinkTimerRunning = false;
    }
    return buffer;
}

void CEMapCanvas::paintEvent(QPaintEvent* event)
{
    (void)event;
    const QImage buffer = RenderMap();
    QPainter painter(this);
    painter.drawImage(0, 0, buffer);
}

// ---------------------------------------------------------------- mouse

void CEMapCanvas::OnButtonDown(QPoint position, bool multi)
{
    // Each press starts with no current point and no drag.
    m_current = -1;
    m_pointDrag = false;
    m_editDrag = false;
    const int hit = HitTest(position);
    bool emptySpace = hit < 0;
    if (hit >= 0) {
        EMapPoint& point = m_points[size_t(hit)];
        // A click on an unselected point without a modifier replaces the selection.
        if (!point.selected && !multi)
            DeselectAll();
        m_anchor = position;
        // With a modifier, clicking a selected point deselects it and starts a band from the click
        // instead.
        if (point.selected && multi) {
            point.selected = 0;
            emptySpace = true;
        } else {
            // Drawn on top from now on.
            EMapPoint moved = point;
            m_points.erase(m_points.begin() + hit);
            moved.selected = 1;
            // A finished blink left at 1 is reset so the point goes back to the plain strips.
            if (moved.blinkCounter == 1)
                moved.blinkCounter = 0;
            m_points.push_back(moved);
            m_current = int(m_points.size()) - 1;
            m_pointDrag = true;
            // Only the editor drags points; in viewer mode m_editDrag stays false, so moving the
            // mouse pans instead.
            m_editDrag = m_mode == kEditor;
        }
    }
    if (emptySpace) {
        m_bandFrom = m_bandTo = position;
        // A band selects in editor mode always and in viewer mode only with a modifier.
        m_editDrag = multi || m_mode == kEditor;
        if (!multi)
            DeselectAll();
    }
    // The editor records every point's start so that a drag moves the selected points by the mouse
    // delta; the viewer anchors the pan.
    if (m_mode == kEditor) {
        for (EMapPoint& point : m_points) {
            point.dragStartX = point.x;
            point.dragStartY = point.y;
        }
    } else {
        m_anchor = position;
    }
    update();
    m_buttonDown = true;
    // The owner gets the index of the current point, or -1 when none is current.
    SendOwner(UM_EMAP_POINT_SELECTED, WPARAM(m_current), 0);
}

void CEMapCanvas::OnMouseMove(QPoint position)
{
    const QRect client = ClientRect();
    // Positions are kept inside the client with an 8-pixel margin, and values below 1 become 0,
    // even when no button is down.
    auto clamp = [](int v, int high) { return v < 1 ? 0 : std::min(v, std::max(high, 0)); };
    position = QPoint(clamp(position.x(), client.width() - 8), clamp(position.y(), client.height() - 8));
    if (!m_buttonDown)
        return;
    if (m_editDrag) {
        if (!m_pointDrag) {
            m_bandTo = position;
        } else {
            for (EMapPoint& point : m_points) {
                if (!point.selected)
                    continue;
                // The mouse delta is converted to picture units: 30 pixels at scale 0.5 moves the
                // point by 60.
                point.x = point.dragStartX + int(float(position.x() - m_anchor.x()) / m_scaleX);
                point.y = point.dragStartY + int(float(position.y() - m_anchor.y()) / m_scaleY);
            }
        }
        update();
        return;
    }
    // Panning works only at scale 1. The offset stays between client size minus picture size and
    // 0, so the picture never leaves a gap at its top-left. The bars follow with signals blocked,
    // so OnScrollBar does not apply the offset twice.
    if (m_mode == kViewer && PictureLoaded() && (!m_fit || (m_scaleX == 1.0f && m_scaleY == 1.0f))) {
        m_scroll += position - m_anchor;
        m_scroll.setX(std::min(std::max(m_scroll.x(), client.width() - m_picture.width()), 0));
        m_scroll.setY(std::min(std::max(m_scroll.y(), client.height() - m_picture.height()), 0));
        m_anchor = position;
        for (auto [bar, value] : {std::pair{m_hScroll, -m_scroll.x()}, std::pair{m_vScroll, -m_scroll.y()}}) {
            QSignalBlocker block(bar);
            bar->setValue(value);
        }
        update();
    }
}

void CEMapCanvas::OnButtonUp(bool multi)
{
    if (m_buttonDown && m_editDrag && !m_pointDrag) {
        // Band selection: without a modifier the band replaces the selection; with one it toggles
        // each point it meets, testing labels and band-sized icon boxes.
        const QRect band = QRect(m_bandFrom, m_bandTo).normalized().adjusted(0, 0, -1, -1);
        if (!multi)
            DeselectAll();
        for (EMapPoint& point : m_points) {
            if (point.channel < 0)
                continue;
            if (Meets(LabelRect(point), band) || Meets(IconBox(point, true), band))
                point.selected = point.selected && multi ? 0 : 1;
        }
    }
    // Every release ends any drag or band.
    m_buttonDown = false;
    m_pointDrag = false;
    m_editDrag = false;
    m_bandFrom = m_bandTo = QPoint();
    update();
}

void CEMapCanvas::mousePressEvent(QMouseEvent* event)
{
    // Both buttons select; the right button's release then opens the menu.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        OnButtonDown(event->position().toPoint(), ModifierDown(event->modifiers()));
}

void CEMapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
}

void CEMapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    OnButtonUp(ModifierDown(event->modifiers()));
    // The menu comes after OnButtonUp so it sees the final selection. popup does not block, and
    // WA_DeleteOnClose frees the menu when it closes.
    if (event->button() == Qt::RightButton) {
        if (QMenu* menu = BuildContextMenu(event->position().toPoint())) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(event->globalPosition().toPoint());
        }
    }
}

void CEMapCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Follows the last selected point, as the Move E-Map command does.
    if (event->button() == Qt::LeftButton)
        LoadMap(-1);
}

// ---------------------------------------------------------------- menus

namespace {

QAction* AddItem(QMenu* menu, quint32 id, const QString& text)
{
    QAction* action = menu->addAction(text);
    // The command id is stored in the action's data; BuildContextMenu's triggered handler reads it
    // back.
    action->setData(id);
    return action;
}

}  // namespace

// One checkable item per icon cell of the kind, with id = kind's icon command in the high word and
// the cell in the low word: sensor cell 2 gives (kSensorIconCommand << 16) | 2. The current cell
// is checked and shows the selected strip.
QMenu* CEMapCanvas::IconMenu(QMenu* parent, int kind, int cell)
{
    const UINT title = kind == EMAP_LINK ? kStrFavoriteType : kind == EMAP_SENSOR ? kStrSensorType : kStrCameraType;
    const int cells = kind == EMAP_LINK ? kLinkCells : kind == EMAP_SENSOR ? kSensorCells : kCameraCells;
    const quint32 high = kind == EMAP_LINK ? kLinkIconCommand : kind == EMAP_SENSOR ? kSensorIconCommand : kCameraIconCommand;
    const Strip normal = kind == EMAP_LINK ? kLnk : kind == EMAP_SENSOR ? kSen : kCam;
    const Strip checked = kind == EMAP_LINK ? kLnkSel : kind == EMAP_SENSOR ? kSenSel : kCamSel;
    QMenu* menu = parent->addMenu(LoadLangString(title));
    for (int c = 0; c < cells; ++c) {
        QAction* item = AddItem(menu, (high << 16) | quint32(c), QString());
        item->setCheckable(true);
        item->setChecked(c == cell);
        const QImage icon = Cell(m_strips[c == cell ? checked : normal], c);
        item->setIcon(QIcon(QPixmap::fromImage(icon.scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
    }
    return menu;
}

QMenu* CEMapCanvas::BuildContextMenu(QPoint position)
{
    // Null when the selection leaves nothing to offer; the caller then shows no menu.
    QMenu* menu = MakeContextMenu(position);
    if (menu)
        connect(menu, &QMenu::triggered, this, [this](QAction* action) { OnCommand(action->data().toUInt()); });
    return menu;
}

QMenu* CEMapCanvas::MakeContextMenu(QPoint position)
{
    // The click position is kept so that points added from this menu appear there.
    m_menuPoint = position;
    int cameras = 0, links = 0, sensors = 0;
    for (const EMapPoint& point : m_points) {
        if (!point.selected)
            continue;
        cameras += point.kind == EMAP_CAMERA;
        links += point.kind == EMAP_LINK;
        sensors += point.kind == EMAP_SENSOR;
    }
    const int selected = LastSelected();
    const int count = cameras + links + sensors;
    auto menu = std::make_unique<QMenu>(this);

    // In viewer mode, no selection or a selection of sensors only gives no menu; any camera gives
    // the send-to entries; links without cameras fall through to the move menu with Delete and
    // Rename disabled.
    if (m_mode == kViewer) {
        if (count == 0 || (cameras == 0 && links == 0))
            return nullptr;
        if (cameras > 0) {
            AddItem(menu.get(), kCmdToViewScreen, QStringLiteral("To View Screen"));
            TranslateMenu(int(kFullScreenMenu), menu.get());
            MainViewState* view = GlobalViewState;
            CUserTable users;
            // Rotation monitor 0 needs m_Rot0 >= 0; monitors 1 and 2 also need their m_Ext value
            // below the MonitorTable count.
            if (view && OpenRowByIndex(users, view->m_userIndex)) {
                const int monitors = std::max(MonitorTable.count, 0);
                if (users.m_Rot0 >= 0)
                    AddItem(menu.get(), kCmdRotationMonitor0, QStringLiteral("To Rotation Monitor 0"));
                if (users.m_Ext1 >= 0 && users.m_Rot1 >= 0 && users.m_Ext1 < monitors)
                    AddItem(menu.get(), kCmdRotationMonitor0 + 1, QStringLiteral("To Rotation Monitor 1"));
                if (users.m_Ext2 >= 0 && users.m_Rot2 >= 0 && users.m_Ext2 < monitors)
                    AddItem(menu.get(), kCmdRotationMonitor0 + 2, QStringLiteral("To Rotation Monitor 2"));
            }
            return menu.release();
        }
    }

    if (m_mode == kEditor && count == 0) {
        // Add Sensor: the sensors of every DVR not yet on the map.
        QMenu* sensorMenu = menu->addMenu(LoadLangString(kStrAddSensor));
        CDvrTable dvrs;
        LONG rows = 0;
        if (SUCCEEDED(dvrs.Open(QString(), m_workCopy)) && SUCCEEDED(dvrs.CountSelected(rows)) && rows > 0) {
            // The body runs once on the row the table is on before the first MoveNext, and the
            // loop ends when MoveNext stops returning S_OK.
            for (HRESULT hr = S_OK; hr == S_OK; hr = dvrs.MoveNext()) {
                // The item id carries the INDEX in its high word, below the
                // words the other commands take.
                if (dvrs.m_Index < 0 || dvrs.m_Index >= int(kLinkIconCommand))
                    continue;
                QMenu* dvrMenu = sensorMenu->addMenu(FieldText(dvrs.m_DvrName));
                // Sensors are numbered from 1 to m_Sensor. DVR index 3, sensor 2 gives the id
                // 0x00030002. A DVR whose sensors are all on the map gets a disabled submenu.
                for (int n = 1; n <= dvrs.m_Sensor; ++n) {
                    const bool onMap = std::any_of(m_points.begin(), m_points.end(), [&](const EMapPoint& p) {
                        return p.slot == kEMapSensorSlot && p.dvrIndex == dvrs.m_Index && p.channel == n;
                    });
                    if (!onMap)
                        AddItem(dvrMenu, (quint32(dvrs.m_Index) << 16) | quint32(n),
                                QStringLiteral("%1 %2").arg(LoadLangString(kStrSensor)).arg(n));
                }
                dvrMenu->setEnabled(!dvrMenu->isEmpty());
            }
        }
        // Add E-Map: links to the maps not yet linked.
        QMenu* linkMenu = menu->addMenu(LoadLangString(kStrAddEMap));
        CFavoriteTable favorites;
        rows = 0;
        if (SUCCEEDED(favorites.Open(QString(), m_workCopy)) && SUCCEEDED(favorites.CountSelected(rows)) && rows > 0) {
            for (HRESULT hr = S_OK; hr == S_OK; hr = favorites.MoveNext()) {
                const int index = favorites.m_Index;
                // The map itself and indexes that do not fit in the low word are not offered.
                if (index < 0 || index > 0xFFFF || index == m_favIndex)
                    continue;
                const bool linked = std::any_of(m_points.begin(), m_points.end(),
                                                [&](const EMapPoint& p) { return p.slot == kEMapLinkSlot && p.channel == index; });
                if (!linked)
                    AddItem(linkMenu, (kAddLinkCommand << 16) | quint32(index), FieldText(favorites.m_FavName));
            }
        }
        linkMenu->setEnabled(!linkMenu->isEmpty());
        return menu.release();
    }

    // Menu 130: Move E-Map, separator, Delete, Rename.
    QAction* move = AddItem(menu.get(), kCmdMoveEMap, QStringLiteral("Move E-Map"));
    menu->addSeparator();
    QAction* remove = AddItem(menu.get(), kCmdDelete, QStringLiteral("Delete"));
    QAction* rename = AddItem(menu.get(), kCmdRename, QStringLiteral("Rename"));
    TranslateMenu(int(kRightMenu), menu.get());
    if (m_mode == kViewer) {
        remove->setEnabled(false);
        rename->setEnabled(false);
        return menu.release();
    }
    // count is above zero here, since an editor with no selection returned above, so selected is a
    // valid index.
    const EMapPoint& reference = m_points[size_t(selected)];
    // Move only when the last selected point is a link, Delete unless every selected point is a
    // camera, and Rename only for a single point.
    move->setEnabled(reference.kind == EMAP_LINK);
    remove->setEnabled(cameras != count);
    rename->setEnabled(count == 1);
    // The icon submenu appears only when every selected point has the reference point's kind.
    const bool oneKind = (reference.kind == EMAP_CAMERA && cameras == count) || (reference.kind == EMAP_LINK && links == count) ||
                         (reference.kind == EMAP_SENSOR && sensors == count);
    if (oneKind)
        IconMenu(menu.get(), reference.kind, reference.iconCell);
    return menu.release();
}

void CEMapCanvas::OnCommand(quint32 id)
{
    // Move E-Map works in both modes; in viewer mode every other id goes to the owner in lParam.
    if (id == kCmdMoveEMap) {
        LoadMap(-1);
        return;
    }
    if (m_mode == kViewer) {
        SendOwner(UM_EMAP_OPEN_CAMERAS, 0, LPARAM(id));
        return;
    }
    if (id == kCmdDelete) {
        DeleteSelected();
        return;
    }
    if (id == kCmdRename) {
        RenameSelected();
        return;
    }
    // Editor ids carry a command or a DVR index in the high word and a cell, favourite or sensor
    // number in the low word. Any high word that is not an icon or add-link command is taken as a
    // DVR index.
    const quint32 high = id >> 16;
    const int low = int(id & 0xFFFF);
    if (high == kLinkIconCommand || high == kSensorIconCommand || high == kCameraIconCommand) {
        // The chosen cell goes to every selected point; the menu offers it only when they share
        // one kind.
        for (EMapPoint& point : m_points)
            if (point.selected)
                point.iconCell = low;
        update();
    } else if (high == kAddLinkCommand) {
        AddLinkPoint(low);
    } else {
        AddSensorPoint(int(high), low);
    }
}

void CEMapCanvas::AddLinkPoint(int favIndex)
{
    CFavoriteTable favorites;
    if (!OpenRowByIndex(favorites, favIndex, m_workCopy))
        return;
    EMapPoint point;
    // Both channel and dvrIndex hold the favourite index; LoadMap follows a link through its
    // channel.
    point.channel = favIndex;
    point.dvrIndex = favIndex;
    point.dvrMac = QStringLiteral("  ");
    point.kind = EMAP_LINK;
    point.label = FieldText(favorites.m_FavName);
    point.slot = kEMapLinkSlot;
    AppendNewPoint(point);
}

void CEMapCanvas::AddSensorPoint(int dvrIndex, int sensor)
{
    CDvrTable dvrs;
    if (!OpenRowByIndex(dvrs, dvrIndex, m_workCopy))
        return;
    EMapPoint point;
    point.channel = sensor;
    point.dvrIndex = dvrIndex;
    point.dvrMac = FieldText(dvrs.m_DvrMac);
    point.kind = EMAP_SENSOR;
    point.slot = kEMapSensorSlot;
    // The label joins the DVR name, the sensor text and the sensor number.
    point.label = FieldText(dvrs.m_DvrName) + LoadLangString(kStrSensorNumber) + QString::number(sensor);
    // One point per sensor: the older one goes.
    for (int i = int(m_points.size()) - 1; i >= 0; --i) {
        const EMapPoint& old = m_points[size_t(i)];
        // Matches by MAC rather than by DVR index, and adjusts m_current as DeleteSelected does.
        if (old.kind == EMAP_SENSOR && old.channel == sensor && old.dvrMac == point.dvrMac) {
            m_points.erase(m_points.begin() + i);
            if (m_current >= i)
                m_current = m_current == i ? -1 : m_current - 1;
        }
    }
    AppendNewPoint(point);
}

void CEMapCanvas::AppendNewPoint(EMapPoint point)
{
    // The menu click is converted to picture coordinates: at scale 1 with scroll -50, x 200
    // becomes 250.
    point.x = int(float(m_menuPoint.x()) / m_scaleX - float(m_scroll.x()));
    point.y = int(float(m_menuPoint.y()) / m_scaleY - float(m_scroll.y()));
    point.iconCell = 0;
    // A new point starts on cell 0 and blinks; the timer is restarted even when it is already
    // running.
    point.blinkCounter = 100;
    m_points.push_back(point);
    update();
    SetTimer(kBlinkTimer, kBlinkTimerMs);
    m_blinkTimerRunning = true;
}
