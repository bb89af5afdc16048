/*
 * Shows five address rows taken from five DWORD fields of the block's system part, edited by one
 * CCellIpEditor placed over a row. ClickAt picks the row and opens the editor. The committed
 * address comes back as UM_CELL_COMMIT through OnMessage, and CommitAddressSlot writes it into the
 * fields. Setup must run before ClickAt can open the editor, and SetBlock before any row shows.
 */
#include "remotesetup/CIpAddressList.h"

#include "remotesetup/CCellIpEditor.h"
#include "remotesetup/SetupGridColors.h"

#include "controls/CellEditorMessages.h"
#include "dvrlib/DvrSystemConfig.h"
#include "services/AppGlobals.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kSegmentOverlap = 3;

}  // namespace

CIpAddressList::CIpAddressList(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole widget itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CIpAddressList::~CIpAddressList() = default;

void CIpAddressList::Setup(const QRect& rect, const QFont& font)
{
    setGeometry(rect);
    setFont(font);
    m_editor = new CCellIpEditor;
    m_editor->Create(this, 0);
    m_editor->setFont(font);
}

void CIpAddressList::DestroyEditor()
{
    delete m_editor;
    m_editor = nullptr;
}

IpAddressFields CIpAddressList::Fields() const
{
    // This dereferences m_block; every caller checks it for null first.
    DvrSystemConfig& system = SystemConfig(*m_block);
    return {&system.alarmServer1, &system.alarmServers[0], &system.alarmServers[1], &system.alarmServers[2],
            &system.alarmServers[3]};
}

DWORD CIpAddressList::Address(int row) const
{
    // No block or an out-of-range row reads 0, which paintEvent and ClickAt treat as an empty row.
    if (!m_block || row < 0 || row >= kRows)
        return 0;
    return *Fields()[size_t(row)];
}

void CIpAddressList::Refill()
{
    if (m_block)
        PackAddressSlots(Fields());
    // Packing can move addresses to other rows, so the row being edited is forgotten.
    m_currentRow = -1;
    update();
}

QRect CIpAddressList::OctetRect(int row, int octet) const
{
    // Segments of a quarter of the width plus 3, laid out from the right
    // edge, each overlapping its right neighbour by 3.
    const int segment = width() / 4 + kSegmentOverlap;
    const int fromRight = 3 - octet;
    const int right = width() - fromRight * (segment - kSegmentOverlap);
    return QRect(right - segment, row * kRowHeight, segment, kRowHeight);
}

void CIpAddressList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const CellInk normal = isEnabled() ? NormalCellInk() : GreyedCellInk();
    p.fillRect(rect(), normal.back);
    p.setFont(font());
    for (int row = 0; row < kRows; ++row) {
        // The selected row is highlighted only while the list is enabled.
        const bool selected = row == m_selectedRow && isEnabled();
        const CellInk ink = selected ? SelectedCellInk() : normal;
        const QRect line(0, row * kRowHeight, width(), kRowHeight);
        p.fillRect(line, ink.back);
        p.setPen(GreyedCellInk().back.darker(130));
        p.drawLine(line.bottomLeft(), line.bottomRight());
        const DWORD address = Address(row);
        // A zero address leaves its row blank.
        if (address == 0)
            continue;
        p.setPen(ink.text);
        for (int k = 0; k < 4; ++k) {
            const QRect segment = OctetRect(row, k);
            // A 4-pixel-wide dot is centred on each segment's left edge, between octets.
            if (k > 0)
                p.drawText(QRect(segment.left() - 2, segment.top(), 4, segment.height()), Qt::AlignCenter,
                           QStringLiteral("."));
            // Octet 0 is the most significant byte: 0x0A000001 draws as 10 . 0 . 0 . 1.
            p.drawText(segment, Qt::AlignCenter, QString::number((address >> (8 * (3 - k))) & 0xFF));
        }
    }
}

CCellIpEditor* CIpAddressList::ClickAt(QPoint point)
{
    // Example: y 35 divided by a row height of 16 gives row 2.
    const int row = point.y() / kRowHeight;
    if (row < 0 || row >= kRows || !m_block)
        return nullptr;
    // The selection moves even when locked or without an editor, so the row highlights without
    // opening anything.
    m_selectedRow = row;
    update();
    if (m_locked || !m_editor)
        return nullptr;
    // With the list empty, a click on any row edits row 0, so the addresses stay packed from the
    // top.
    if (Address(0) == 0) {
        // The first address always goes to the top.
        m_selectedRow = 0;
        m_currentRow = 0;
    } else {
        m_currentRow = row;
    }
    // The editor reaches 2 pixels above and below the row.
    const QRect cell(0, m_currentRow * kRowHeight - 2, width(), kRowHeight + 4);
    m_editor->setGeometry(cell);
    m_editor->SetAddress(Address(m_currentRow));
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::MouseFocusReason);
    return m_editor;
}

void CIpAddressList::mousePressEvent(QMouseEvent* event)
{
    // Presses are accepted so they do not reach the parent; double clicks are swallowed the same
    // way.
    event->accept();
    if (event->button() == Qt::LeftButton)
        ClickAt(event->position().toPoint());
}

void CIpAddressList::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void CIpAddressList::OnAddressCommitted(DWORD address)
{
    // A commit with no block, while locked, or with no row opened by ClickAt is ignored.
    if (!m_block || m_locked || m_currentRow < 0)
        return;
    // The list repaints only when CommitAddressSlot returns 0 or more.
    if (CommitAddressSlot(Fields(), m_currentRow, address) >= 0)
        update();
}

LRESULT CIpAddressList::OnMessage(UINT msg, WPARAM wParam, LPARAM)
{
    // The editor sends the address as wParam.
    if (msg == UM_CELL_COMMIT)
        OnAddressCommitted(DWORD(wParam));
    return 0;
}
