/*
 * Draws one camera's live picture with its motion-detection area marked and lets the user change
 * that area by dragging. ComposeLocked renders each picture into m_pixels, marks the area cells
 * and any drag rectangle, and copies the result into m_frame, all under the pane lock. DrawFrame
 * runs it for the decoding thread and for UM_PANE_REDRAW; paintEvent runs it again on the UI
 * thread and paints a deep copy. The mouse handlers keep the drag state: anchor, current point and
 * snapped rectangle. EndDrag writes the result into the camera's MotionAreaRecord, and PlaceArea
 * derives the area rectangle from the camera's recording resolution.
 */
#include "remotesetup/CMotionAreaEditor.h"

#include "remotesetup/MotionArea.h"
#include "remotesetup/RemoteSetupMessages.h"

#include "controls/ControlWindows.h"
#include "dvrlib/CDvrSession.h"
#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrRecords.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/ViewGlobals.h"

#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <cstring>

namespace {

constexpr COLORREF kAddColour = 0x00FFFF;     // yellow
constexpr COLORREF kRemoveColour = 0xFFFF00;  // cyan
// The picture's offset inside the window, used both for drawing and for turning mouse positions
// into picture coordinates.
constexpr int kInset = CVideoPane::kFrame;

}  // namespace

// One DWORD per pixel, 352 x 288 = 101376 of them. The negative biHeight marks a top-down bitmap,
// and 4 bytes a pixel gives biSizeImage = 405504.
CMotionAreaEditor::CMotionAreaEditor() : m_pixels(std::size_t(kWidth) * kHeight, 0)
{
    m_header.biWidth = kWidth;
    m_header.biHeight = -kHeight;
    m_header.biSizeImage = DWORD(kWidth) * kHeight * 4;
    if (MainViewState* view = GlobalViewState) {
        m_block = &view->m_configBlock;
        if (view->m_setupSession)
            m_info = view->m_setupSession->GetDvrInfo();
    }
}

CMotionAreaEditor::~CMotionAreaEditor()
{
    // No decoding thread may draw into a buffer that goes.
    SetSource(nullptr, 0, kLiveBank, false, GetBackground());
}

void CMotionAreaEditor::SetContext(DvrConfigBlock* block, const DvrInfoRecord* info)
{
    // Under the pane lock, so no compose or drag step sees the block and the info half changed.
    CAutoLock lock(PaneLock());
    m_block = block;
    m_info = info;
}

BOOL CMotionAreaEditor::Create(UINT id, QWidget* parent, BITMAPINFOHEADER* header)
{
    return CVideoPane::Create(id, parent, header ? header : &m_header);
}

void CMotionAreaEditor::SetCamera(WORD camera)
{
    CAutoLock lock(PaneLock());
    m_camera = camera;
}

QRect CMotionAreaEditor::Area() const
{
    CAutoLock lock(PaneLock());
    return m_area;
}

QRect CMotionAreaEditor::DragRect() const
{
    CAutoLock lock(PaneLock());
    return m_dragRect;
}

QImage CMotionAreaEditor::Frame() const
{
    CAutoLock lock(PaneLock());
    return m_framed ? m_frame.copy() : QImage();
}

void CMotionAreaEditor::PlaceArea()
{
    {
        CAutoLock lock(PaneLock());
        // kNoCamera or a missing block keeps the old area and asks for no redraw.
        if (m_camera >= DvrCameraConfig::kCameras || !m_block)
            return;
        m_area = MotionArea::AreaRect(CameraConfig(*m_block).record[m_camera].resolution);
    }
    // The redraw is posted, so it runs later through OnMessage with the lock already released.
    PostMessage(UM_PANE_REDRAW, 0, m_camera);
}

bool CMotionAreaEditor::PartialLocked() const
{
    return m_block && m_camera < DvrCameraConfig::kCameras && CameraConfig(*m_block).motion[m_camera].areaMode == 1;
}

bool CMotionAreaEditor::SetupGranted() const
{
    return m_info && (m_info->rights & DVR_RIGHT_CONFIG_WRITE);
}

void CMotionAreaEditor::CopyAreaLocked()
{
    // Off the UI thread nothing is read from the block; the decoding thread marks pictures from
    // whatever m_partial and m_motion the UI thread copied last.
    if (QThread::currentThread() != thread())
        return;
    m_partial = PartialLocked();
    if (m_partial)
        m_motion = CameraConfig(*m_block).motion[m_camera];
}

bool CMotionAreaEditor::ComposeLocked()
{
    CopyAreaLocked();
    CDvrSession* session = GetSession();
    if (!session || m_camera >= DvrCameraConfig::kCameras) {
        m_framed = false;
        return false;
    }
    BYTE* bytes = reinterpret_cast<BYTE*>(m_pixels.data());
    // The previous m_layout goes in and the result replaces it; a negative result means no picture
    // and leaves m_framed false.
    m_layout = session->RenderChannel(m_camera, kWidth, kHeight, bytes, GetBank(), m_layout, nullptr);
    if (m_layout < 0) {
        m_framed = false;
        return false;
    }
    // Cells are marked only for a Partial area that PlaceArea has placed; the drag frame is drawn
    // on top of them.
    if (m_partial && !m_area.isEmpty())
        MotionArea::DrawArea(m_pixels.data(), m_motion, m_area);
    if (m_dragging)
        MotionArea::DrawFrame(m_pixels.data(), m_dragRect, ColorFromRef(m_adding ? kAddColour : kRemoveColour).rgb() & 0xFFFFFF);
    // Allocated once; later pictures overwrite it row by row, 352 * 4 = 1408 bytes a row.
    if (m_frame.size() != QSize(kWidth, kHeight))
        m_frame = QImage(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(m_frame.scanLine(y), bytes + std::size_t(y) * kWidth * 4, std::size_t(kWidth) * 4);
    m_framed = true;
    return true;
}

BOOL CMotionAreaEditor::DrawFrame()
{
    bool drawn;
    {
        CAutoLock lock(PaneLock());
        drawn = ComposeLocked();
    }
    // Only a repaint is requested; the UI thread composes the picture again when it paints.
    PostRepaint();
    return drawn ? TRUE : FALSE;
}

void CMotionAreaEditor::paintEvent(QPaintEvent*)
{
    QImage shown;
    {
        // A deep copy: the decoding thread writes into m_frame again while
        // this one is drawn, and a shared picture would be freed by
        // whichever thread lets go of it last.
        CAutoLock lock(PaneLock());
        if (ComposeLocked())
            shown = m_frame.copy();
    }
    QPainter painter(this);
    // Without a picture the window gets the background colour; the outline is drawn either way.
    if (shown.isNull())
        painter.fillRect(rect(), ColorFromRef(GetBackground()));
    else
        painter.drawImage(QPoint(kInset, kInset), shown);
    DrawOutline(painter);
}

void CMotionAreaEditor::DrawOutline(QPainter& painter)
{
    QPen pen(Qt::white, 2, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The path runs one pixel inside the window: with the picture at 2..353, the right edge is at
    // kWidth + 3 = 355 and the bottom at kHeight + 3 = 291, the last pixels of 356 x 292. It ends
    // at (1, 0) to close the corner.
    const QPoint points[5] = {QPoint(1, 1), QPoint(kWidth + 3, 1), QPoint(kWidth + 3, kHeight + 3), QPoint(1, kHeight + 3),
                              QPoint(1, 0)};
    painter.drawPolyline(points, 5);
}

LRESULT CMotionAreaEditor::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == UM_PANE_REDRAW) {
        DrawFrame();
        return 0;
    }
    if (msg == UM_MOTION_AREA_CHANGED) {
        PlaceArea();
        return 0;
    }
    return CVideoPane::OnMessage(msg, wParam, lParam);
}

void CMotionAreaEditor::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // The right button adds cells and the left removes them; other buttons, or a press during a
    // drag, do nothing.
    const bool add = event->button() == Qt::RightButton;
    if ((!add && event->button() != Qt::LeftButton) || m_dragging)
        return;
    const QPoint point = event->position().toPoint() - QPoint(kInset, kInset);
    {
        CAutoLock lock(PaneLock());
        // A drag starts only inside the placed area, with the setup right and a Partial area; its
        // first rectangle is the single cell under the press.
        if (!m_area.contains(point) || !SetupGranted() || !PartialLocked())
            return;
        m_dragging = true;
        m_adding = add;
        m_anchor = point;
        m_point = point;
        m_dragRect = MotionArea::CellAt(point, m_area);
    }
    // Holding the mouse keeps moves and the release coming here even outside the window.
    grabMouse();
    update();
}

void CMotionAreaEditor::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_dragging)
        return;
    {
        CAutoLock lock(PaneLock());
        // Clamping keeps the drag rectangle inside the area; an unchanged point skips the repaint.
        const QPoint point = MotionArea::ClampToArea(event->position().toPoint() - QPoint(kInset, kInset), m_area);
        if (point == m_point)
            return;
        m_point = point;
        m_dragRect = MotionArea::SnapRect(m_anchor, m_point, m_area);
    }
    update();
}

void CMotionAreaEditor::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Either a left or a right release ends the drag, whichever button started it.
    if (m_dragging && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        EndDrag();
}

void CMotionAreaEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Accepting without calling the base keeps Qt from treating the double click as another press.
    event->accept();
}

void CMotionAreaEditor::EndDrag()
{
    {
        CAutoLock lock(PaneLock());
        m_dragging = false;
        // The block is checked again: if the area stopped being Partial during the drag, nothing
        // is written.
        if (PartialLocked())
            MotionArea::ApplyRect(CameraConfig(*m_block).motion[m_camera], m_dragRect, m_area, m_adding);
    }
    releaseMouse();
    PostMessage(UM_PANE_REDRAW, 0, m_camera);
    if (QWidget* page = parentWidget())
        ::SendMessage(HwndOf(page), UM_RESTORE_FOCUS, 0, 0);
}
