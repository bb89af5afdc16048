/*
 * Shows a combo-box face whose drop-down is a separate CDropTreeCtrl instead of Qt's own popup. A
 * click or showPopup places the tree under the face; CloseUp hides the tree and the face, then
 * sends the chosen camera and two presets to the parent as UM_CELL_COMMIT. m_closing stops CloseUp
 * from running twice; each DropDown clears it again. The face draws the tree's current text
 * itself.
 */
#include "remotesetup/CTreeCombo.h"

#include "controls/CellEditorMessages.h"
#include "controls/ControlWindows.h"
#include "controls/DrawComboFrame.h"
#include "services/WindowHelpers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

constexpr int kFaceTextIndent = 2;

}  // namespace

CTreeCombo::CTreeCombo(QWidget* parent) : QComboBox(parent) {}

CTreeCombo::~CTreeCombo()
{
    // The tree goes first: its hiding must not commit into a grid that goes.
    m_closing = true;
}

void CTreeCombo::Create(QWidget* parent, UINT id)
{
    setParent(parent);
    SetDlgCtrlID(this, id);
    hide();
    m_tree.Create(this);
}

bool CTreeCombo::IsDropped() const
{
    return m_tree.isVisible();
}

void CTreeCombo::DropDown()
{
    // The tree fills what kDroppedHeight leaves below the face, but never less than three item
    // rows.
    const int height = std::max(kDroppedHeight - this->height(), CDropTreeCtrl::kItemHeight * 3);
    const QPoint below = mapToGlobal(QPoint(0, this->height()));
    m_tree.setGeometry(below.x(), below.y(), width(), height);
    // Re-arms CloseUp for this drop.
    m_closing = false;
    m_tree.show();
    m_tree.raise();
    m_tree.activateWindow();
    m_tree.setFocus(Qt::PopupFocusReason);
}

void CTreeCombo::CloseUp()
{
    if (m_closing)
        return;
    // Set before pumping messages, so a CloseUp reached from them (for example through hidePopup)
    // returns at once and the commit is sent only once.
    m_closing = true;
    PumpMessages();
    m_tree.hide();
    hide();
    m_tree.ClearPartialChoice();
    const int camera = m_tree.Camera();
    // Preset A goes in the high word and B in the low word: A 3, B 5 give 0x00030005. Each preset
    // is cut to 16 bits, so -1 becomes 0xFFFF.
    const DWORD presets = (DWORD(WORD(m_tree.PresetA())) << 16) | WORD(m_tree.PresetB());
    ::SendMessage(HwndOf(parentWidget()), UM_CELL_COMMIT, static_cast<WPARAM>(static_cast<std::intptr_t>(camera)),
                  static_cast<LPARAM>(presets));
}

HTREEITEM CTreeCombo::InsertItem(const QString& text, HTREEITEM parent)
{
    return m_tree.InsertItem(text, parent);
}

void CTreeCombo::SetItemData(HTREEITEM item, int data)
{
    // Widening through intptr_t keeps the sign of negative data.
    m_tree.SetItemData(item, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(data)));
}

void CTreeCombo::DeleteAllItems()
{
    m_tree.DeleteAllItems();
}

void CTreeCombo::showPopup()
{
    DropDown();
}

void CTreeCombo::hidePopup()
{
    // Closing only when dropped means repeated hide requests commit once.
    if (IsDropped())
        CloseUp();
}

void CTreeCombo::mousePressEvent(QMouseEvent* event)
{
    // The base handler is not called, so QComboBox's own popup never opens; each click toggles the
    // tree.
    event->accept();
    if (IsDropped())
        CloseUp();
    else
        DropDown();
}

void CTreeCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = DrawComboFrame(*this, painter, option);
    // The face is highlighted only while it has focus and the tree is closed.
    const bool selected = hasFocus() && !IsDropped();
    painter.fillRect(field, palette().color(selected ? QPalette::Highlight : QPalette::Base));
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.setFont(font());
    painter.drawText(field.adjusted(kFaceTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_tree.Text());
}
