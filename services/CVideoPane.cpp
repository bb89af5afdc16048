/*
 * Shows one channel of a DVR session in a widget, filled by decoding threads and painted on the
 * user-interface thread. DrawFrame runs under one process-wide lock and either renders an RGB
 * picture into a buffer or, with an OpenGL child, copies the YUV planes and composes an overlay.
 * It then asks the repaint scheduler for a repaint. paintEvent copies that buffer under the same
 * lock and paints it with the border and any notice. Create, SetSource, Place and InitOpenGL reset
 * the picture state and buffers. Every pane sits in a process-wide list so ForgetSession can
 * detach a session from all of them. Select keeps the view's selected pane, controls and audio
 * source in step.
 */
#include "services/CVideoPane.h"

#include "services/MainViewState.h"
#include "services/CPaneRepaintScheduler.h"
#include "services/CVideoPaneGL.h"
#include "services/KUVViewLayout.h"
#include "services/LiveLog.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"

#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "dvrlib/CDvrSession.h"
#include "services/AppGlobals.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

CLock& CVideoPane::PaneLock()
{
    // One lock for every pane, shared with the decoding threads that call DrawFrame.
    static CLock lock;
    return lock;
}

namespace {

struct OpenGLProbe {
    bool works = false;
    QByteArray renderer;
};

// Made once, on the user-interface thread.
const OpenGLProbe& ProbeOpenGL()
{
    // The probe runs once and its result holds for the rest of the process.
    static const OpenGLProbe probe = [] {
        OpenGLProbe result;
        // Platforms without windows of their own (offscreen, minimal) can
        // make a context but cannot show an OpenGL widget.
        const QString platform = QGuiApplication::platformName();
        // These platforms are reported as not working, with no renderer name.
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return result;
        QOpenGLContext context;
        if (!context.create())
            return result;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (!surface.isValid() || !context.makeCurrent(&surface))
            return result;
        result.works = true;
        // The renderer name is read while the context is current on the offscreen surface.
        result.renderer = QByteArray(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
        context.doneCurrent();
        return result;
    }();
    return probe;
}

std::atomic<bool> g_softwareOpenGLAllowed{false};

}  // namespace

bool CVideoPane::OpenGLAvailable()
{
    const OpenGLProbe& probe = ProbeOpenGL();
    if (!probe.works)
        return false;
    // The probe is cached, but the allow flag is read on each call, so AllowSoftwareOpenGL takes
    // effect on the next InitOpenGL.
    if (!IsSoftwareRenderer(probe.renderer) || g_softwareOpenGLAllowed.load())
        return true;
    static std::once_flag told;
    // The software-renderer note is logged once per process, however many panes ask.
    std::call_once(told, [&] {
        qCInfo(lcLive, "OpenGL draws in software here (renderer \"%s\"): the video panes draw without OpenGL",
               probe.renderer.constData());
    });
    return false;
}

QByteArray CVideoPane::OpenGLRenderer()
{
    return ProbeOpenGL().renderer;
}

bool CVideoPane::IsSoftwareRenderer(const QByteArray& renderer)
{
    // The match ignores case and looks for substrings, so a name such as "LLVMpipe something"
    // counts as software.
    const QByteArray name = renderer.toLower();
    for (const char* software : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader"})
        if (name.contains(software))
            return true;
    return false;
}

void CVideoPane::AllowSoftwareOpenGL(bool allow)
{
    g_softwareOpenGLAllowed = allow;
}

namespace {

// Every pane of the process; made and deleted on the user-interface thread.
std::vector<CVideoPane*>& AllPanes()
{
    static std::vector<CVideoPane*> panes;
    return panes;
}

}  // namespace

CVideoPane::CVideoPane()
{
    // paintEvent fills the whole rectangle itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Made here, on the user-interface thread, before any picture arrives.
    CPaneRepaintScheduler::Instance();
    AllPanes().push_back(this);
}

void CVideoPane::ForgetSession(const CDvrSession* session)
{
    if (!session)
        return;
    // Each pane showing the session drops it but keeps its own background colour; SetSource also
    // frees its buffer.
    for (CVideoPane* pane : AllPanes())
        if (pane->GetSession() == session)
            pane->SetSource(nullptr, 0, kLiveBank, false, pane->GetBackground());
}

CVideoPane::~CVideoPane()
{
    // Leaving the list and the scheduler first means neither ForgetSession nor a pending pass can
    // reach this pane once it is gone.
    std::erase(AllPanes(), this);
    if (CPaneRepaintScheduler* scheduler = CPaneRepaintScheduler::Instance())
        scheduler->Forget(this);
    // The child is taken out under the lock, so a decoding thread never sees it, and deleted after
    // the lock is released.
    CVideoPaneGL* gl = nullptr;
    {
        CAutoLock lock(PaneLock());
        std::swap(gl, m_gl);
        FreeBufferLocked();
        m_session = nullptr;
    }
    delete gl;
}

BOOL CVideoPane::Create(UINT id, QWidget* parent, BITMAPINFOHEADER* header)
{
    m_id = id;
    setParent(parent);
    SetDlgCtrlID(this, id);
    hide();
    {
        CAutoLock lock(PaneLock());
        // Only the pointer is kept; the picture size is read from the header on each use, so it
        // must outlive the pane.
        m_header = header;
        m_session = nullptr;
        m_channel = 0;
        m_bank = kLiveBank;
        m_clickable = false;
        m_placement = QRect();
        FreeBufferLocked();
    }
    // A new pane starts hidden and without an OpenGL child.
    InitOpenGL(false);
    return TRUE;
}

void CVideoPane::SetSource(CDvrSession* session, int channel, int bank, bool clickable, COLORREF background)
{
    {
        CAutoLock lock(PaneLock());
        m_session = session;
        m_channel = channel;
        m_bank = bank;
        m_clickable = clickable;
        m_background = background;
        // -1 forces the overlay to be composed again for the new source.
        m_lastSecond = -1;
        m_glPicture = false;
        m_notice.clear();
        FreeBufferLocked();
    }
    setCursor(clickable ? LoadSkinCursor(view_layout::kHandCursor) : QCursor(Qt::ArrowCursor));
    update();
}

void CVideoPane::Place(int left, int top, int right, int bottom)
{
    // The option is read again at each placement, so changing it takes effect when the pane is
    // next placed.
    const bool openGL = GlobalOptions.m_DirectX9 != 0;
    // (0, 0, 0, 0), a zero bottom, or right not past left all hide the pane and drop its
    // placement.
    const bool shown = bottom != 0 && right > left && bottom > top;
    {
        CAutoLock lock(PaneLock());
        m_openGLEnabled = openGL;
        m_placement = shown ? QRect(left, top, right - left, bottom - top) : QRect();
        FreeBufferLocked();
        m_lastSecond = -1;
    }
    if (!shown) {
        InitOpenGL(false);
        hide();
        return;
    }
    setGeometry(left, top, right - left, bottom - top);
    // This follows setGeometry because the child is sized from width() and height().
    InitOpenGL(true);
    {
        CAutoLock lock(PaneLock());
        // The RGB buffer is needed only when the pane draws without OpenGL.
        if (!m_gl)
            EnsureBufferLocked();
    }
    show();
    // The selected pane is raised so its border is drawn above its neighbours.
    if (m_clickable && GlobalViewState && GlobalViewState->m_selectedPane == int(m_id))
        raise();
    update();
}

void CVideoPane::InitOpenGL(bool placed)
{
    bool wanted;
    {
        CAutoLock lock(PaneLock());
        wanted = placed && m_openGLEnabled;
        m_layout = -1;
        m_lastSecond = -1;
        m_glPicture = false;
        m_picturePlace = QRect();
    }
    // The probe is checked outside the lock because it may create an OpenGL context.
    wanted = wanted && OpenGLAvailable();
    if (!wanted) {
        CVideoPaneGL* gl = nullptr;
        {
            CAutoLock lock(PaneLock());
            // Without OpenGL the planes and overlay are freed too; the child is deleted outside
            // the lock.
            std::swap(gl, m_gl);
            m_planeY.clear();
            m_planeU.clear();
            m_planeV.clear();
            m_overlay.clear();
            m_overlaySize = QSize();
        }
        delete gl;
        return;
    }
    if (!m_gl) {
        // The child is made outside the lock, then published under it together with freeing the
        // RGB buffer, which the OpenGL path does not use.
        auto* gl = new CVideoPaneGL(this);
        CAutoLock lock(PaneLock());
        m_gl = gl;
        FreeBufferLocked();
    }
    // The child is inset by kFrame on every side so the pane's own border stays visible.
    m_gl->setGeometry(kFrame, kFrame, width() - 2 * kFrame, height() - 2 * kFrame);
    m_gl->show();
}

bool CVideoPane::HasBuffer() const
{
    CAutoLock lock(PaneLock());
    return m_buffer != nullptr;
}

int CVideoPane::GetLayoutIndex() const
{
    CAutoLock lock(PaneLock());
    return m_layout;
}

QSize CVideoPane::PictureSizeLocked() const
{
    // A negative biHeight means a top-down picture, so its absolute value is used: -480 gives 480.
    // Zero height or no positive width gives an empty size.
    if (!m_header || m_header->biWidth <= 0 || m_header->biHeight == 0)
        return QSize();
    return QSize(m_header->biWidth, m_header->biHeight < 0 ? -m_header->biHeight : m_header->biHeight);
}

QSize CVideoPane::InnerSizeLocked() const
{
    // A placement narrower than 2 * kFrame gives a size that is empty, and callers check for that.
    return QSize(m_placement.width() - 2 * kFrame, m_placement.height() - 2 * kFrame);
}

void CVideoPane::EnsureBufferLocked()
{
    const QSize size = PictureSizeLocked();
    if (size.isEmpty()) {
        FreeBufferLocked();
        return;
    }
    // The buffer is reused while the picture size stays the same.
    if (m_buffer && m_bufferSize == size)
        return;
    // One row more than the picture, as the library may write a row ahead.
    m_bufferBytes = size_t(size.width()) * size_t(size.height() + 1) * 4;
    m_buffer.reset(new BYTE[m_bufferBytes]());
    m_bufferSize = size;
    m_bufferCurrent = false;
    m_bufferPicture = false;
}

void CVideoPane::FreeBufferLocked()
{
    m_buffer.reset();
    m_bufferBytes = 0;
    m_bufferSize = QSize();
    m_bufferCurrent = false;
    m_bufferPicture = false;
}

BOOL CVideoPane::RenderBufferLocked()
{
    // The buffer counts as current even if rendering fails early, so paintEvent does not retry on
    // every paint.
    m_bufferCurrent = true;
    m_bufferPicture = false;
    EnsureBufferLocked();
    if (!m_buffer || !m_session)
        return FALSE;
    // The layout index is passed in and returned again; a negative result means no picture.
    m_layout = m_session->RenderChannel(m_channel, m_bufferSize.width(), m_bufferSize.height(), m_buffer.get(), m_bank, m_layout,
                                        AppPictureOptions());
    m_bufferCurrent = true;
    m_bufferPicture = m_layout >= 0;
    return m_bufferPicture ? TRUE : FALSE;
}

BOOL CVideoPane::DrawOpenGLLocked()
{
    const QSize inner = InnerSizeLocked();
    if (!m_session || inner.isEmpty()) {
        m_glPicture = false;
        return FALSE;
    }
    int stride = 0, width = 0, height = 0;
    const BYTE* y = nullptr;
    const BYTE* u = nullptr;
    const BYTE* v = nullptr;
    const int second = m_session->GetChannelFrameInfo(m_channel, &stride, &width, &height, &y, &u, &v, m_bank);
    // A negative second means no frame yet; anything smaller than 2x2, or a stride below the
    // width, is refused before copying.
    if (second < 0 || !y || !u || !v || width < 2 || height < 2 || stride < width) {
        m_glPicture = false;
        return FALSE;
    }

    // The planes as they are now (the decoder goes on writing its own).
    const int chromaWidth = width / 2, chromaHeight = height / 2, chromaStride = stride / 2;
    m_planeY.resize(size_t(width) * height);
    m_planeU.resize(size_t(chromaWidth) * chromaHeight);
    m_planeV.resize(size_t(chromaWidth) * chromaHeight);
    for (int row = 0; row < height; ++row)
        std::memcpy(&m_planeY[size_t(row) * width], y + size_t(row) * stride, size_t(width));
    for (int row = 0; row < chromaHeight; ++row) {
        std::memcpy(&m_planeV[size_t(row) * chromaWidth], v + size_t(row) * chromaStride, size_t(chromaWidth));
        std::memcpy(&m_planeU[size_t(row) * chromaWidth], u + size_t(row) * chromaStride, size_t(chromaWidth));
    }
    m_planeSize = QSize(width, height);
    // These flags tell the OpenGL child to upload new data.
    m_planesChanged = true;

    // Borders, texts and marks: composed again when the picture's second
    // changes (or the inside was resized).
    if (m_overlaySize != inner) {
        m_overlaySize = inner;
        // The overlay holds 4 bytes a pixel of the inner size, cleared; the empty picture place
        // forces it to be composed below.
        m_overlay.assign(size_t(inner.width()) * inner.height() * 4, 0);
        m_picturePlace = QRect();
    }
    if (second != m_lastSecond || m_picturePlace.height() == 0) {
        m_lastSecond = second;
        QRect place;
        m_layout = m_session->RenderChannelOverlay(m_channel, inner.width(), inner.height(), &place, m_overlay.data(), m_bank, m_layout,
                                                   AppPictureOptions());
        m_picturePlace = place;
        m_overlayChanged = true;
    }
    m_glPicture = m_layout >= 0;
    return m_glPicture ? TRUE : FALSE;
}

BOOL CVideoPane::DrawFrame()
{
    BOOL drawn;
    {
        CAutoLock lock(PaneLock());
        // A pane that is not placed draws nothing and asks for no repaint.
        if (m_placement.isEmpty())
            return FALSE;
        drawn = m_gl ? DrawOpenGLLocked() : RenderBufferLocked();
        if (drawn)
            m_notice.clear();
    }
    // A repaint is asked for even when drawing failed, so the background and any notice are shown.
    PostRepaint();
    return drawn;
}

void CVideoPane::PostRepaint()
{
    if (CPaneRepaintScheduler* scheduler = CPaneRepaintScheduler::Instance())
        scheduler->Request(this);
}

void CVideoPane::Repaint()
{
    // Runs on the user-interface thread from a scheduler pass; with OpenGL only the child needs an
    // update.
    if (m_gl)
        m_gl->update();
    else
        update();
}

void CVideoPane::ShowNoVideo(const QString& notice)
{
    {
        CAutoLock lock(PaneLock());
        // Marking the buffer current without a picture stops paintEvent from rendering, so it
        // draws the notice instead.
        m_bufferCurrent = true;
        m_bufferPicture = false;
        m_glPicture = false;
        m_lastSecond = -1;
        m_notice = notice;
    }
    PostRepaint();
}

QString CVideoPane::Notice() const
{
    CAutoLock lock(PaneLock());
    return m_notice;
}

void CVideoPane::DrawNotice(QPainter& painter, const QRect& area, const QString& notice)
{
    if (notice.isEmpty() || area.isEmpty())
        return;
    QFont font = painter.font();
    // An area 120 high gives a 10 px font; 60 gives 5, raised to 9; 300 gives 25, capped at 16.
    font.setPixelSize(std::clamp(area.height() / 12, 9, 16));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ColorFromRef(kBorderColor));
    // Margins are up to 8 px, and a tenth of the width on narrow areas: width 50 gives 5.
    const int margin = std::min(8, area.width() / 10);
    painter.drawText(area.adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap, notice);
}

QImage CVideoPane::GetPicture()
{
    CAutoLock lock(PaneLock());
    const QSize size = PictureSizeLocked();
    if (!m_session || size.isEmpty())
        return QImage();
    std::vector<BYTE> scratch;
    BYTE* buffer;
    if (m_gl) {
        // The OpenGL path keeps no picture buffer.
        scratch.assign(size_t(size.width()) * size_t(size.height() + 1) * 4, 0);
        buffer = scratch.data();
    } else {
        EnsureBufferLocked();
        buffer = m_buffer.get();
    }
    m_layout = m_session->RenderChannel(m_channel, size.width(), size.height(), buffer, m_bank, m_layout, AppPictureOptions());
    // Only the software path records the result, since only it owns the buffer.
    if (!m_gl) {
        m_bufferCurrent = true;
        m_bufferPicture = m_layout >= 0;
    }
    // The renderer leaves the fourth byte of each pixel at 0; a 32-bit RGB
    // picture holds 0xFF there, or printing, preview and picture files that
    // read it take the picture for transparent.
    QImage picture(size, QImage::Format_RGB32);
    const qsizetype rowBytes = qsizetype(size.width()) * 4;
    for (int row = 0; row < size.height(); ++row) {
        auto* line = reinterpret_cast<uint32_t*>(picture.scanLine(row));
        std::memcpy(line, buffer + row * rowBytes, size_t(rowBytes));
        for (int x = 0; x < size.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    return picture;
}

LRESULT CVideoPane::OnMessage(UINT, WPARAM, LPARAM)
{
    // The pane handles no messages of its own.
    return 0;
}

void CVideoPane::paintEvent(QPaintEvent*)
{
    bool drawn = false;
    QString notice;
    if (!m_gl) {
        // A copy taken under the lock; the decoding threads go on meanwhile.
        CAutoLock lock(PaneLock());
        // Renders here when the buffer is stale, for instance after it was reallocated at a new
        // size.
        if (!m_bufferCurrent && !m_placement.isEmpty())
            RenderBufferLocked();
        if (m_bufferPicture && m_buffer) {
            // The shown image is kept between paints and reallocated only when the size changes.
            if (m_shown.size() != m_bufferSize)
                m_shown = QImage(m_bufferSize, QImage::Format_RGB32);
            const qsizetype rowBytes = qsizetype(m_bufferSize.width()) * 4;
            for (int row = 0; row < m_bufferSize.height(); ++row)
                std::memcpy(m_shown.scanLine(row), m_buffer.get() + row * rowBytes, size_t(rowBytes));
            drawn = true;
        }
        if (!drawn)
            notice = m_notice;
    }
    QPainter painter(this);
    // With the OpenGL child, drawn stays false and the notice stays empty, so only the background
    // and border are painted around the child.
    painter.fillRect(rect(), ColorFromRef(m_background));
    if (drawn)
        painter.drawImage(QPoint(kFrame, kFrame), m_shown);
    else
        DrawNotice(painter, rect().adjusted(kFrame, kFrame, -kFrame, -kFrame), notice);
    DrawBorder(painter);
}

void CVideoPane::DrawBorder(QPainter& painter)
{
    const bool selected = m_clickable && GlobalViewState && GlobalViewState->m_selectedPane == int(m_id);
    int width = 0, height = 0;
    {
        CAutoLock lock(PaneLock());
        const QSize size = PictureSizeLocked();
        width = size.width();
        height = size.height();
    }
    // A pen wider than one pixel draws solid.
    QPen pen(ColorFromRef(selected ? kSelectedBorderColor : kBorderColor), 2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The frame follows the picture size, not the widget: 640x480 gives corners (1,1), (643,1),
    // (643,483), (1,483). The path ends at (1,0) so that, with flat caps, the last side reaches
    // the top edge.
    const QPoint points[5] = {QPoint(1, 1), QPoint(width + 3, 1), QPoint(width + 3, height + 3), QPoint(1, height + 3), QPoint(1, 0)};
    painter.drawPolyline(points, 5);
}

void CVideoPane::mousePressEvent(QMouseEvent* event)
{
    // Clicks on a pane never reach the view (no window drag from a pane).
    event->accept();
    // A left click on a clickable pane toggles its selection.
    if (event->button() == Qt::LeftButton && m_clickable)
        Select();
}

void CVideoPane::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CVideoPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // The view switches to showing only this pane's camera.
    if (event->button() == Qt::LeftButton && m_clickable && GlobalViewState)
        GlobalViewState->Navigation().ShowSingleCamera(int(m_id));
}

void CVideoPane::Select()
{
    MainViewState* view = GlobalViewState;
    if (!view)
        return;
    // Clicking the selected pane deselects it; in function mode 0 the controls message goes out
    // and the message button is disabled for a favourite target.
    if (view->m_selectedPane == int(m_id)) {
        view->m_selectedPane = -1;
        if (view->m_functionMode == 0) {
            ::PostMessage(view->ViewTarget(), UM_PTZ_CONTROLS, 0, 0);
            if (view->m_targetIsFavorite)
                view->Navigation().MessageButton().Enable(false);
        }
    } else {
        const int previous = view->m_selectedPane;
        // Select on the previous pane sees its own id as selected, so it runs its deselect steps
        // before this pane takes over.
        if (previous >= 0 && previous < MainViewState::kPaneCount && &view->Panes()[previous] != this &&
            view->Panes()[previous].IsClickable())
            view->Panes()[previous].Select();
        view->m_selectedPane = int(m_id);
        if (view->m_functionMode == 0) {
            if (view->m_targetIsFavorite)
                view->Navigation().MessageButton().Enable(true);
            if (m_session)
                m_session->SelectControlCamera(m_channel);
        }
        raise();
    }
    // Audio follows the selection: this pane's session and channel when it is selected, none and
    // -1 when it is not.
    const bool selectedNow = view->m_selectedPane == int(m_id);
    view->Navigation().SetAudioSource(selectedNow ? m_session : nullptr, selectedNow ? m_channel : -1);
    update();
    // Focus goes back to the view after a click on a pane.
    view->ViewWidget()->setFocus();
}
