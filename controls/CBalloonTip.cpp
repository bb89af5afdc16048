/*
 * Shows a shaped, top-most balloon for registered controls by filtering mouse events of the whole
 * application. Moves and presses over the relay windows reach RelayEvent, which finds the control
 * under the pointer, lets the notify window revise its record and arms the show timer. When that
 * fires, ShowNow measures the text, asks ComputeLayout for size, stem and position on the
 * control's monitor, masks the window to that shape and starts a poll timer. At most one of the
 * two timers runs, tracked in m_timer.
 */
#include "controls/CBalloonTip.h"

#include "controls/ControlStrings.h"
#include "controls/ControlWindows.h"
#include "controls/DrawTransparentBitmap.h"
#include "controls/WinDrawText.h"

#include "platform/MonitorList.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kStem = 15;          // height of the stem
constexpr int kMarginX = 12;       // text margin left and right
constexpr int kMarginY = 10;       // text margin top and bottom
constexpr int kImageGap = 5;

// The QRegion is built from the path's fill polygon; radii 6 and 5 make the 12 by 10 corner
// ellipse.
QRegion RoundedRectRegion(const QRect& rect)
{
    // Corner ellipse 12 by 10.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), 6, 5);
    return QRegion(path.toFillPolygon().toPolygon());
}

bool IsButtonPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
        || type == QEvent::NonClientAreaMouseButtonPress || type == QEvent::NonClientAreaMouseButtonDblClick;
}

}  // namespace

CBalloonTip::CBalloonTip()
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CBalloonTip::~CBalloonTip()
{
    StopTimer();
}

BOOL CBalloonTip::Create(QWidget* owner)
{
    setParent(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                         | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    resize(0, 0);
    m_font = QApplication::font();
    if (owner)
        m_relayWindows << owner;
    // The filter sees events of every object in the application; eventFilter narrows them to the
    // relay windows.
    qApp->installEventFilter(this);
    return TRUE;
}

void CBalloonTip::AddRelayWindow(QWidget* window)
{
    if (window)
        m_relayWindows << window;
}

void CBalloonTip::AddTool(QWidget* control, const QString& text, UINT stringId, const QPixmap& icon,
                          const QImage& bitmap)
{
    if (!control)
        return;
    BalloonToolInfo info;
    info.stringId = stringId;
    info.control = control;
    info.controlId = GetDlgCtrlID(control);
    info.text = stringId != 0 ? LoadControlString(stringId) : text;
    info.icon = icon;
    info.bitmap = bitmap;
    // The destroyed connection is made only at the first registration, so registering again
    // replaces the record without a second connection; a deleted control drops out of m_tools.
    if (!m_tools.contains(control))
        connect(control, &QObject::destroyed, this, [this, control] { m_tools.remove(control); });
    m_tools.insert(control, info);
    // The tip follows the pointer over the control.
    control->setMouseTracking(true);
}

void CBalloonTip::SetTipFont(const QFont& font)
{
    m_font = font;
    if (isVisible())
        update();
}

bool CBalloonTip::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only widgets that are a relay window or lie inside one are relayed; returning false lets
    // every event reach its target unchanged.
    if ((type == QEvent::MouseMove || IsButtonPress(type)) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        for (const QPointer<QWidget>& root : m_relayWindows) {
            if (root && (root == widget || root->isAncestorOf(widget))) {
                RelayEvent(type);
                break;
            }
        }
    }
    return false;
}

void CBalloonTip::RelayEvent(QEvent::Type type)
{
    if (IsButtonPress(type)) {
        StopTimer();
        HideTip();
        return;
    }
    if (type != QEvent::MouseMove)
        return;

    const QPoint p = QCursor::pos();
    // A move with the pointer still on the anchor changes nothing, so a showing or pending tip
    // stays.
    if (p == m_anchor)
        return;
    // The window under the pointer; a disabled window lets its parent answer.
    QWidget* under = QApplication::widgetAt(p);
    while (under && !under->isEnabled())
        under = under->parentWidget();
    auto it = under ? m_tools.find(under) : m_tools.end();
    if (it != m_tools.end()) {
        // A copy: the notify window edits m_current through request.tool while the registered
        // record keeps its own text and images.
        m_current = *it;
        if (m_current.stringId != 0)
            m_current.text = LoadControlString(m_current.stringId);
        if (m_notify) {
            BalloonTextRequest request;
            request.header.hwndFrom = GetSafeHwnd();
            request.header.idFrom = m_current.controlId;
            request.header.code = UMN_BALLOON_TEXT;
            request.control = m_current.control;
            request.pointer = &p;
            request.tool = &m_current;
            ::SendMessage(m_notify, WM_NOTIFY, m_current.controlId, reinterpret_cast<LPARAM>(&request));
        }
        if (!m_current.text.isEmpty()) {
            m_anchor = p;
            SetImages(m_current.icon, m_current.bitmap);
            ShowTip(m_current.text, &p);
        }
    }
    // Any move that did not just set the anchor, such as one off every tool or onto a tool with
    // empty text, cancels a pending tip and hides a shown one.
    if (m_anchor != p) {
        StopTimer();
        HideTip();
    }
}

void CBalloonTip::ShowTip(const QString& text, const QPoint* point)
{
    m_anchor = point ? *point : QCursor::pos();
    if (isVisible()) {
        HideTip();
        StopTimer();
        return;
    }
    m_text = text;
    // The show timer replaces any running poll or show timer; the text is measured only when it
    // fires.
    StartTimer(kShowTimer, kShowDelayMs);
}

void CBalloonTip::ShowTipWithImage(const QString& text, const QPixmap& icon, const QImage& bitmap)
{
    SetImages(icon, bitmap);
    ShowTip(text, nullptr);
}

void CBalloonTip::SetImages(const QPixmap& icon, const QImage& bitmap)
{
    m_icon = icon;
    m_bitmap = bitmap;
    if (isVisible())
        update();
}

void CBalloonTip::HideTip()
{
    hide();
}

void CBalloonTip::StopTimer()
{
    if (m_timer)
        KillTimer(m_timer);
    m_timer = 0;
}

void CBalloonTip::StartTimer(UINT id, UINT ms)
{
    StopTimer();
    SetTimer(id, ms);
    m_timer = id;
}

LRESULT CBalloonTip::OnMessage(UINT msg, WPARAM wParam, LPARAM)
{
    if (msg != WM_TIMER)
        return 0;
    if (wParam == kShowTimer) {
        StopTimer();
        // The control may have gone meanwhile; a tip shown without one (by
        // the owner) stands on the monitor of its anchor.
        if (!m_current.control || m_current.control->isVisible())
            ShowNow();
    } else if (wParam == kPollTimer) {
        // Polling also catches pointer moves outside the watched windows, which never reach
        // eventFilter.
        if (QCursor::pos() != m_anchor) {
            StopTimer();
            HideTip();
        }
    }
    return 0;
}

QRect CBalloonTip::MonitorOf(const QWidget* control) const
{
    const QList<QRect> monitors = GetMonitorRects();
    if (monitors.isEmpty())
        return QRect(0, 0, 1024, 768);
    // The monitor holding most of the control (the anchor's without one).
    const QRect area = control ? QRect(control->mapToGlobal(QPoint(0, 0)), control->size()) : QRect(m_anchor, QSize(1, 1));
    int best = -1;
    long long bestArea = -1;
    // Picks the monitor with the largest overlap in pixels; the strict comparison keeps the first
    // of equal ones, so 300 px on monitor 0 and 500 px on monitor 1 chooses monitor 1.
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect common = monitors[i] & area;
        const long long size = common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
        if (size > bestArea) {
            best = i;
            bestArea = size;
        }
    }
    // Without any overlap the primary monitor is used; value() falls back to the first monitor if
    // that index is out of range.
    if (bestArea <= 0)
        best = GetPrimaryMonitorIndex();
    return monitors.value(best, monitors.first());
}

BalloonLayout CBalloonTip::ComputeLayout(QPoint anchor, QSize textSize, QSize iconSize, QSize bitmapSize,
                                         const QRect& monitor)
{
    BalloonLayout layout;
    // With text 100 by 16 and an icon 32 by 32: w = 100 + 24 + 32 + 5 = 161, and h = 16 + 20 = 36
    // is not below 32, so h becomes 41.
    int w = textSize.width() + 2 * kMarginX;
    int h = textSize.height() + 2 * kMarginY;
    if (!iconSize.isEmpty())
        w += iconSize.width() + kImageGap;
    if (!bitmapSize.isEmpty())
        w += bitmapSize.width() + kImageGap;
    for (const QSize& image : {iconSize, bitmapSize}) {
        if (image.isEmpty())
            continue;
        // An image taller than the body sets the height with no margin; otherwise each image adds
        // a 5 px gap.
        if (h < image.height())
            h = image.height();
        else
            h += kImageGap;
    }
    const int monitorRight = monitor.x() + monitor.width();
    // With anchor y 40 and h 36, 40 - 36 - 15 = -11 lies above a monitor top of 0, so the balloon
    // hangs below.
    layout.below = anchor.y() - h - kStem < monitor.top();
    // The stem moves to the right end when the body plus 12 px would pass the monitor's right
    // edge.
    layout.placement = anchor.x() + w + 12 > monitorRight ? 2 : 0;

    const int t = h - 2;
    if (!layout.below)
        layout.stem = layout.placement == 0 ? QPolygon({QPoint(12, t), QPoint(12, t + 15), QPoint(24, t)})
                                            : QPolygon({QPoint(w - 24, t), QPoint(w - 24, t + 15), QPoint(w - 36, t)});
    else
        layout.stem = layout.placement == 0 ? QPolygon({QPoint(12, 0), QPoint(12, 15), QPoint(24, 15)})
                                            : QPolygon({QPoint(w - 24, 0), QPoint(w - 24, 15), QPoint(w - 12, 15)});

    const int top = layout.below ? kStem : 0;
    layout.body = QSize(w, h);
    layout.window = QSize(w, h + kStem);
    layout.region = RoundedRectRegion(QRect(0, top, w, h)) | QRegion(layout.stem, Qt::OddEvenFill);
    // Above with placement 0, x is anchor x minus 12, putting the stem tip at x 12 on the anchor's
    // column, and the window ends at the anchor's row; below, the 12 is added back.
    layout.position = QPoint(anchor.x() - layout.stem.point(0).x() + (layout.below ? 12 : 0),
                             layout.below ? anchor.y() : anchor.y() - h - kStem);
    return layout;
}

void CBalloonTip::SetShownText(const QString& text)
{
    if (!isVisible() || text == m_text)
        return;
    m_text = text;
    m_current.text = text;
    // ShowNow recomputes size and shape for the new text and restarts the poll timer.
    ShowNow();
    update();
}

void CBalloonTip::ShowNow()
{
    const QSize text = MeasureWinText(QFontMetrics(m_font), m_text);
    m_layout = ComputeLayout(m_anchor, text, m_icon.size(), m_bitmap.size(), MonitorOf(m_current.control));
    setGeometry(QRect(m_layout.position, m_layout.window));
    setMask(m_layout.region);
    // 255 / 5 = 51, times 100 is 5100, whose low byte 236 gives an opacity of 236/255, about 0.93.
    setWindowOpacity(((255 / kTransparencyDivisor) * 100 & 0xFF) / 255.0);
    show();
    raise();
    StartTimer(kPollTimer, kPollMs);
}

void CBalloonTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRegion region = m_layout.region;
    const QColor background = palette().color(QPalette::ToolTipBase);
    // Filled, then framed with one pixel of the window frame colour.
    const QRegion inner = region & region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1)
        & region.translated(0, -1);
    for (const QRect& r : region)
        painter.fillRect(r, Qt::black);
    for (const QRect& r : inner)
        painter.fillRect(r, background);

    // Text starts after the margins, after each image and its gap, and below the stem when the
    // balloon hangs below.
    QRect textRect = rect().adjusted(kMarginX, kMarginY, 0, 0);
    if (!m_icon.isNull())
        textRect.setLeft(textRect.left() + m_icon.width() + kImageGap);
    if (!m_bitmap.isNull())
        textRect.setLeft(textRect.left() + m_bitmap.width() + kImageGap);
    if (m_layout.below)
        textRect.setTop(textRect.top() + kStem);
    painter.setFont(m_font);
    painter.setPen(palette().color(QPalette::ToolTipText));
    DrawWinText(painter, m_text, textRect, 0);

    const int imageY = m_layout.below ? 25 : 10;
    if (!m_icon.isNull())
        painter.drawPixmap(QPoint(kMarginX, imageY), m_icon);
    if (!m_bitmap.isNull())
        DrawTransparentBitmap(painter, m_bitmap, kMarginX, imageY, RGB(255, 0, 0));
}
