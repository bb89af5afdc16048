/*
 * Keeps a check state per item in a custom item-data role and draws every item, in the open list
 * and in the closed field, through DrawItem. Toggles reach ToggleByUser from three places:
 * keyPressEvent for Space on the closed combo, ClickOnClosedBox for a press on the closed field's
 * box, and eventFilter for the open list's view and viewport. ToggleByUser makes the item current,
 * flips it with SetCheck and then tells the parent. m_swallowNextUp ties a press on a box in the
 * list to its release, so that release is eaten.
 */
#include "controls/CCheckComboBox.h"

#include "controls/COwnerDrawDelegate.h"
#include "controls/CellEditorMessages.h"
#include "controls/ControlWindows.h"
#include "controls/DrawComboFrame.h"

#include "platform/CMessageTarget.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {
// The check state lives in this role as 1 or 0; any other value, or no value at all, reads as
// unchecked.
constexpr int kCheckRole = Qt::UserRole + 1;
}  // namespace

CCheckComboBox::CCheckComboBox(QWidget* parent) : QComboBox(parent)
{
    QAbstractItemView* list = view();
    // The delegate draws each list row with DrawItem, passing its selected flag as both selected
    // and focused, and sizes every row with ItemHeight.
    setItemDelegate(new COwnerDrawDelegate(
        this,
        [this](QPainter& p, const QRect& r, int row, int, bool selected) { DrawItem(p, r, row, selected, selected); },
        [this] { return ItemHeight(); }));
    // Filtering the view catches Space in the open list; filtering its viewport catches the mouse
    // presses and releases on items.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
}

void CCheckComboBox::Create(const QRect& rect, QWidget* parent, UINT id)
{
    setParent(parent);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The height comes from the style's combo size around contents one item high, so only the
    // position and width of rect are kept.
    const QSize field =
        style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(rect.width(), ItemHeight()), this);
    setGeometry(rect.x(), rect.y(), rect.width(), field.height());
    SetDlgCtrlID(this, id);
    show();
}

int CCheckComboBox::SetCheck(int index, bool on)
{
    if (index < 0 || index >= count())
        return -1;
    // old is 0 or 1, so comparing it with int(on) tells whether anything changes; an unchanged
    // state causes no repaint.
    const int old = GetCheck(index);
    if (old != int(on)) {
        setItemData(index, on ? 1 : 0, kCheckRole);
        update();
        // The open list is a separate view, so its viewport is repainted as well.
        if (IsListOpen())
            view()->viewport()->update();
    }
    return old;
}

int CCheckComboBox::GetCheck(int index) const
{
    return index >= 0 && index < count() && itemData(index, kCheckRole).toInt() == 1 ? 1 : 0;
}

void CCheckComboBox::SetCheckAll(bool on)
{
    for (int i = 0; i < count(); ++i)
        SetCheck(i, on);
}

bool CCheckComboBox::IsListOpen() const
{
    return view()->isVisible();
}

int CCheckComboBox::ItemHeight() const
{
    return fontMetrics().lineSpacing() + 2;
}

int CCheckComboBox::CheckBoxWidth() const
{
    // With a line spacing of 15 this strip is 21 wide while an item is 17 high, so the box centred
    // in it is a 15 by 15 square.
    return fontMetrics().lineSpacing() + 6;
}

void CCheckComboBox::DrawItem(QPainter& painter, const QRect& rect, int item, bool selected, bool focused)
{
    const QPalette& p = palette();
    // The check box is a square centred in the left strip and inset one pixel at the top and
    // bottom. The strip always takes the base colour, even for a selected item.
    const QRect boxArea(rect.left(), rect.top(), CheckBoxWidth(), rect.height());
    painter.fillRect(boxArea, p.color(QPalette::Active, QPalette::Base));
    QStyleOptionButton box;
    box.initFrom(this);
    const QRect inner = boxArea.adjusted(0, 1, 0, -1);
    const int side = std::min(inner.width(), inner.height());
    box.rect = QRect(inner.left() + (inner.width() - side) / 2, inner.top() + (inner.height() - side) / 2, side, side);
    box.state = (GetCheck(item) ? QStyle::State_On : QStyle::State_Off) | (isEnabled() ? QStyle::State_Enabled : QStyle::State_None);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);

    // The text part starts right after the strip, and only this part takes the selection or
    // disabled colours.
    const QRect textRect(QPoint(boxArea.right() + 1, rect.top()), rect.bottomRight());
    QColor text, back;
    if (selected) {
        text = p.color(QPalette::Active, QPalette::HighlightedText);
        back = p.color(QPalette::Active, QPalette::Highlight);
    } else if (isEnabled()) {
        text = p.color(QPalette::Active, QPalette::Text);
        back = p.color(QPalette::Active, QPalette::Base);
    } else {
        text = p.color(QPalette::Disabled, QPalette::Text);
        back = p.color(QPalette::Active, QPalette::Button);
    }
    painter.fillRect(textRect, back);
    painter.setPen(text);
    // A leading space keeps the text off the box, and text too wide for the part is cut with an
    // ellipsis at the right.
    const QString shown = fontMetrics().elidedText(QLatin1Char(' ') + itemText(item), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (selected && focused) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = textRect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CCheckComboBox::paintEvent(QPaintEvent*)
{
    // An invalid current index while items exist is replaced by item 0, and this pass returns
    // without drawing anything.
    if (currentIndex() < 0 && count() > 0) {
        setCurrentIndex(0);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // DrawComboFrame returns the field inside the frame; with no current item only the frame is
    // drawn.
    const QRect field = DrawComboFrame(*this, painter, option);
    if (currentIndex() < 0)
        return;
    // The closed field shows highlighted, with a focus rectangle, only while the combo has focus
    // and its list is closed.
    const bool selected = hasFocus() && !IsListOpen();
    DrawItem(painter, field, currentIndex(), selected, selected);
}

void CCheckComboBox::ToggleByUser(int index)
{
    if (index < 0 || index >= count())
        return;
    // The owner reads the toggled item as the current one.
    if (index != currentIndex())
        setCurrentIndex(index);
    SetCheck(index, !GetCheck(index));
    // Code 0 goes out after the state has changed, so a GetCheck by the parent sees the new value.
    Notify(0);
}

void CCheckComboBox::Notify(WORD code)
{
    ::SendMessage(HwndOf(parentWidget()), WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(this)), code), 0);
}

void CCheckComboBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // Space never opens the list here.
    event->accept();
    // An auto-repeated Space is ignored, so holding the key toggles only once; while the list is
    // open, eventFilter handles Space instead.
    if (!event->isAutoRepeat() && !IsListOpen())
        ToggleByUser(currentIndex());
}

bool CCheckComboBox::ClickOnClosedBox(QMouseEvent* event)
{
    // Only a left press on the closed combo that has a current item can toggle.
    if (event->button() != Qt::LeftButton || IsListOpen() || currentIndex() < 0)
        return false;
    // The strip spans the full height at the left edge; a press anywhere else goes on to
    // QComboBox.
    if (!QRect(0, 0, CheckBoxWidth(), height()).contains(event->position().toPoint()))
        return false;
    setFocus(Qt::MouseFocusReason);
    ToggleByUser(currentIndex());
    event->accept();
    return true;
}

void CCheckComboBox::mousePressEvent(QMouseEvent* event)
{
    if (!ClickOnClosedBox(event))
        QComboBox::mousePressEvent(event);
}

// A double click is handled like a press, so two quick clicks on the box toggle twice.
void CCheckComboBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!ClickOnClosedBox(event))
        QComboBox::mouseDoubleClickEvent(event);
}

bool CCheckComboBox::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* list = view();
    if (watched == list->viewport()) {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick &&
            event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A release is eaten only when the press before it toggled a box, which keeps the list
        // open; every left release clears the flag.
        if (event->type() == QEvent::MouseButtonRelease) {
            const bool swallow = m_swallowNextUp;
            m_swallowNextUp = false;
            return swallow;
        }
        // A press that hits no item passes through with no notice.
        const QModelIndex index = list->indexAt(mouse->position().toPoint());
        if (!index.isValid())
            return false;
        Notify(CBN_SELCHANGE);
        // A press within CheckBoxWidth of the viewport's left edge toggles its row now and marks
        // its release to be eaten. The press itself still reaches the view.
        m_swallowNextUp = mouse->position().x() < CheckBoxWidth();
        if (m_swallowNextUp)
            ToggleByUser(index.row());
        return false;
    }
    // Space in the open list toggles the view's current row and is consumed; an auto-repeated
    // Space reaches the view untouched.
    if (watched == list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
            ToggleByUser(list->currentIndex().row());
            return true;
        }
    }
    return false;
}
