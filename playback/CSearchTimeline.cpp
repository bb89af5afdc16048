/*
 * Draws the timeline for the page's TimeSearchModel and turns mouse and keys into selections. The
 * model holds the period's files, the search mode and the selected index; the widget itself keeps
 * only the last click position. A press records x and resolves it at once against the current
 * geometry, and Draw resolves any click still pending before painting; either way m_clickX then
 * becomes kClickHandled so the same click is not picked twice. Every selection is sent
 * synchronously to the page as UM_TIMELINE_SELECT with the index in both parameters, while a
 * double click posts UM_OPENFILE_ACCEPT to the dialog.
 */
#include "playback/CSearchTimeline.h"

#include "playback/COpenFileDialog.h"
#include "playback/PageControls.h"
#include "playback/OpenFileMessages.h"
#include "playback/TimeSearchModel.h"

#include "controls/VirtualKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kBackground(11, 15, 57);
const QColor kGrid(1, 0, 24);
const QColor kBand(27, 20, 100);
const QColor kText(174, 174, 174);
// Groove and bars: centre line, lines at +-1, lines at +-2.
const QColor kGroove[3] = {QColor(74, 75, 78), QColor(69, 69, 72), QColor(87, 90, 95)};
const QColor kBlueBar[3] = {QColor(103, 166, 255), QColor(83, 152, 255), QColor(62, 140, 255)};
const QColor kRedBar[3] = {QColor(241, 125, 131), QColor(248, 94, 102), QColor(241, 52, 67)};

// A 5-pixel band of lines centred on y from x over width pixels.
void DrawBand(QPainter& p, int x, int y, int width, const QColor (&colours)[3])
{
    // d runs from -2 to 2 and abs(d) picks the colour, so the centre line uses colours[0], the
    // lines at ±1 colours[1] and the lines at ±2 colours[2].
    for (int d = -2; d <= 2; ++d)
        p.fillRect(x, y + d, width, 1, colours[std::abs(d)]);
}

}  // namespace

CSearchTimeline::CSearchTimeline(COpenFileDialog* owner, HWND page, TimeSearchModel* model, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_page(page), m_model(model)
{
    // The object name is the template id as text.
    setObjectName(QStringLiteral("5406"));
    setFocusPolicy(Qt::StrongFocus);
    // Opaque: paintEvent covers every pixel with the rendered picture, whose background Draw fills
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TimelineGeometry CSearchTimeline::Geometry() const
{
    return TimelineGeometry::Make(width(), height(), m_model->Columns());
}

QImage CSearchTimeline::Render()
{
    // At least 1×1 so that a widget of zero size still yields a valid image.
    QImage picture(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    QPainter p(&picture);
    Draw(p);
    p.end();
    return picture;
}

void CSearchTimeline::paintEvent(QPaintEvent*)
{
    // Drawn whole into a picture first and copied in one step.
    const QImage picture = Render();
    QPainter p(this);
    p.drawImage(0, 0, picture);
}

void CSearchTimeline::HandlePendingClick(const TimelineGeometry& g)
{
    // A click left of the grid selects nothing; both markers are negative, so a click already
    // handled is not picked again.
    if (m_clickX < g.left)
        return;
    const bool date = m_model->CurrentMode() == TimeSearchModel::kDateSearch;
    // Whatever PickEntryAt returns for this x and mode becomes the selection.
    m_model->SetSelectedIndex(PickEntryAt(m_model->Period(), date, g, m_clickX));
    m_clickX = kClickHandled;
    ::SendMessage(m_page, UM_TIMELINE_SELECT, WPARAM(m_model->SelectedIndex()), LPARAM(m_model->SelectedIndex()));
}

void CSearchTimeline::Draw(QPainter& p)
{
    const int w = width();
    const int h = height();
    p.fillRect(0, 0, w, h, kBackground);
    const TimelineGeometry g = Geometry();
    const int top = TimelineGeometry::kTop;
    const int E = g.rowHeight;
    const int F = g.columnWidth;
    const int N = g.columns;
    const int m = g.margin;
    const bool date = m_model->CurrentMode() == TimeSearchModel::kDateSearch;

    // QRect from two points includes both corners, hence right - 1 and bottom - 1.
    p.fillRect(QRect(QPoint(g.left, top), QPoint(g.right - 1, g.bottom - 1)), kGrid);
    // A header band E + 4 pixels high above the grid, and a 24-pixel band to its left for the row
    // numbers.
    p.fillRect(QRect(QPoint(g.left - 24, top - (E + 4)), QPoint(g.right - 1, top - 1)), kBand);
    p.fillRect(QRect(QPoint(g.left - 24, top - (E + 4)), QPoint(g.left - 1, g.bottom - 1)), kBand);
    p.setPen(kText);
    p.setBackgroundMode(Qt::TransparentMode);

    // Resolved before the bars and cursor are drawn, so this same paint shows the new selection.
    HandlePendingClick(g);

    for (int row = 0; row < TimelineGeometry::kRows; ++row) {
        const int rowTop = top + row * E;
        p.drawText(QRect(m + 10, rowTop, 24, E), Qt::AlignLeft | Qt::AlignVCenter, QString::asprintf("%2d", row + 1));
        // The width reaches g.right so the groove runs into the right frame line.
        DrawBand(p, g.left, rowTop + E / 2, g.right + 1 - g.left, kGroove);
    }

    // Bit camera of cameraMasks puts a bar in that row, bit camera + 16 makes it red. Example:
    // 0x00010003 draws red in row 1 and blue in row 2.
    for (const FileEntry& entry : m_model->Period()) {
        const TimelineBar bar = BarOf(entry, date, F);
        for (int camera = 0; camera < TimelineGeometry::kRows; ++camera) {
            if (!(entry.cameraMasks & (DWORD(1) << camera)))
                continue;
            const bool alternate = (entry.cameraMasks & (DWORD(1) << (camera + 16))) != 0;
            DrawBand(p, g.left + bar.x0 + 1, top + camera * E + E / 2, bar.width, alternate ? kRedBar : kBlueBar);
        }
    }

    // Column lines are drawn after the bars, so they cut across them.
    for (int k = 0; k <= N; ++k)
        p.fillRect(g.left + k * F, top, 1, g.bottom - top, kGrid);
    p.setPen(kText);
    auto label = [&](int column, int number) {
        // The 24-pixel box starts 20 pixels left of the column and is F + 40 wide, so its centre
        // is the column's centre.
        p.drawText(QRect(g.left + column * F - 20, 18 - 12, F + 40, 24), Qt::AlignHCenter | Qt::AlignVCenter,
                   QString::number(number));
    };
    // Date mode labels day 1 and every fifth day (31 days: 1, 5, 10, 15, 20, 25, 30); time mode
    // labels hours 0, 3, …, 21 and then 23.
    if (date) {
        for (int day = 1; day <= N; ++day)
            if (day == 1 || day % 5 == 0)
                label(day - 1, day);
    } else {
        for (int hour = 0; hour < 24; hour += 3)
            label(hour, hour);
        label(23, 23);
    }

    // The frame starts at the header band's top.
    const int frameTop = top - (E + 4);
    for (int k = 0; k <= TimelineGeometry::kRows; ++k)
        p.fillRect(m + 6, top + k * E, g.right - (m + 6), 1, kText);
    p.fillRect(m + 6, frameTop, 1, g.bottom + 1 - frameTop + 1, kText);
    p.fillRect(g.right, frameTop, 1, g.bottom + 1 - frameTop + 1, kText);
    p.fillRect(m + 6, frameTop, g.right - (m + 6) + 1, 1, kText);
    p.fillRect(g.left, top, 2, g.bottom - top, kText);
    p.fillRect(m + 6, top, g.right - (m + 6), 2, kText);

    if (const FileEntry* selected = m_model->Selected()) {
        const TimelineBar bar = BarOf(*selected, date, F);
        // A 2-pixel white line at the selected bar's left edge, drawn last so it lies over bars
        // and grid.
        p.fillRect(g.left + bar.x0, top + 1, 2, g.bottom - 1 - (top + 1), Qt::white);
    }
}

void CSearchTimeline::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_clickX = int(event->position().x());
    m_clickY = int(event->position().y());
    // Focus moves here so the keys that follow move the selection.
    setFocus();
    // Resolved now rather than at the next paint; update then repaints the cursor.
    HandlePendingClick(Geometry());
    update();
}

void CSearchTimeline::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ::PostMessage(m_owner->GetSafeHwnd(), UM_OPENFILE_ACCEPT, 0, 0);
}

void CSearchTimeline::keyPressEvent(QKeyEvent* event)
{
    if (PassKeyToDialog(event, m_owner))
        return;
    // Any key the dialog does not take is sent to the page, with whatever index KeyIndex gives for
    // it.
    const int index = m_model->KeyIndex(VirtualKeyFromQt(event->key()));
    ::SendMessage(m_page, UM_TIMELINE_SELECT, WPARAM(index), LPARAM(index));
    update();
}
