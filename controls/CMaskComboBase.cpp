/*
 * Gives the mask combos a QComboBox whose drop list toggles items instead of choosing one. The
 * constructor routes the list's painting to the subclass's DrawItem through a delegate and filters
 * the list's window, viewport and view. A left press on a row becomes OnListClick and a repaint
 * and is swallowed, so the current index never changes and the list stays open. When the list
 * window hides after showPopup has set m_listShown, OnCloseUp is queued, and subclasses answer it
 * with Commit. Ink, DrawItemText, DrawCheckBox, DrawCheckItem and DrawFocus are the drawing pieces
 * the subclasses combine.
 */
#include "controls/CMaskComboBase.h"

#include "controls/COwnerDrawDelegate.h"
#include "controls/CellEditorMessages.h"
#include "controls/ControlWindows.h"
#include "controls/DrawComboFrame.h"
#include "controls/WinDrawText.h"

#include "platform/CMessageTarget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {
constexpr int kItemRole = Qt::UserRole;
}  // namespace

CMaskComboBase::CMaskComboBase(QWidget* parent) : QComboBox(parent)
{
    // view() builds the popup with its own event filters; ours come later
    // and so see the events first.
    QAbstractItemView* list = view();
    // The delegate draws each row by calling DrawItem with the row number and gives every row
    // ItemHeight() as its height.
    setItemDelegate(new COwnerDrawDelegate(
        this, [this](QPainter& p, const QRect& r, int row, int, bool selected) { DrawItem(p, r, row, selected); },
        [this] { return ItemHeight(); }));
    // The view itself is watched for Enter and typed keys, its viewport for clicks, and its
    // top-level window for the hide that ends the choice.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    list->window()->installEventFilter(this);
}

CMaskComboBase::~CMaskComboBase() = default;

void CMaskComboBase::Create(const QRect& rect, QWidget* parent, UINT id)
{
    hide();
    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
}

int CMaskComboBase::AddString(const QString& text)
{
    // Every item starts with data 0 in Qt::UserRole, the role that GetItemData and SetItemData
    // read and write.
    addItem(text, QVariant::fromValue<DWORD>(0));
    return count() - 1;
}

DWORD CMaskComboBase::GetItemData(int index) const
{
    return index >= 0 && index < count() ? itemData(index, kItemRole).value<DWORD>() : 0;
}

bool CMaskComboBase::SetItemData(int index, DWORD data)
{
    if (index < 0 || index >= count())
        return false;
    setItemData(index, QVariant::fromValue(data), kItemRole);
    return true;
}

bool CMaskComboBase::IsListOpen() const
{
    return view()->isVisible();
}

int CMaskComboBase::ItemHeight() const
{
    return fontMetrics().height() + 2;
}

QImage CMaskComboBase::RenderItem(int item, bool selected, QSize size)
{
    // The image is filled black first, so any pixel DrawItem does not paint comes out black and
    // not as uninitialised memory.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(font());
    DrawItem(painter, QRect(QPoint(0, 0), size), item, selected);
    return image;
}

void CMaskComboBase::Commit(WPARAM wParam, LPARAM lParam)
{
    // The combo is hidden before the parent is told, so the parent handling UM_CELL_COMMIT finds
    // the editor already out of view.
    hide();
    ::SendMessage(HwndOf(parentWidget()), UM_CELL_COMMIT, wParam, lParam);
}

void CMaskComboBase::RepaintAll()
{
    update();
    // The open list is a window of its own, so updating the combo alone would leave the list's
    // rows stale.
    if (IsListOpen())
        view()->viewport()->update();
}

CMaskComboBase::ItemInk CMaskComboBase::Ink(bool inactive, bool selected)
{
    // The program's list colours, read from the palette as the application
    // reads them.
    const QPalette p = QApplication::palette();
    // The inactive pair is tested before selected, so an inactive item never shows as selected;
    // Ink(false, true) gives base-coloured text on the highlight, and Ink(false, false) gives text
    // colour on base.
    if (inactive)
        return {p.color(QPalette::Active, QPalette::Dark), p.color(QPalette::Active, QPalette::Button)};
    const QColor base = p.color(QPalette::Active, QPalette::Base);
    if (selected)
        return {base, p.color(QPalette::Active, QPalette::Highlight)};
    return {p.color(QPalette::Active, QPalette::Text), base};
}

void CMaskComboBase::DrawItemText(QPainter& painter, const QRect& rect, const QString& text, const ItemInk& ink)
{
    painter.fillRect(rect, ink.back);
    painter.setPen(ink.text);
    DrawWinText(painter, text, rect.adjusted(2, 0, 0, 0), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void CMaskComboBase::DrawCheckBox(QPainter& painter, const QRect& rect, bool checked, bool inactive)
{
    // The box is a square of the smaller side centred in rect: a 40 by 16 rectangle gets a
    // 16-pixel box that starts 12 pixels in from the left.
    const int side = std::min(rect.width(), rect.height());
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = QRect(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2, side, side);
    option.state = (checked ? QStyle::State_On : QStyle::State_Off) | (inactive ? QStyle::State_None : QStyle::State_Enabled);
    if (inactive)
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
}

void CMaskComboBase::DrawFocus(QPainter& painter, const QRect& rect)
{
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

QRect CMaskComboBase::DrawCheckItem(QPainter& painter, const QRect& rect, const QString& text, bool checked,
                                   bool inactive, const ItemInk& ink)
{
    // For a 16-pixel row the check box column is 20 pixels wide (16 + 4), and the text starts 20
    // pixels in.
    const int boxRight = rect.left() + rect.height() + 4;
    // Only the box column is painted in the normal background; the text part gets the item's own
    // ink, so a selected item is highlighted behind its text alone.
    painter.fillRect(QRect(rect.left(), rect.top(), boxRight - rect.left(), rect.height()), Ink(false, false).back);
    DrawCheckBox(painter, QRect(QPoint(rect.left(), rect.top() + 1), QPoint(boxRight - 1, rect.bottom() - 1)), checked,
                 inactive);
    const QRect textRect(QPoint(boxRight, rect.top()), rect.bottomRight());
    DrawItemText(painter, textRect, text, ink);
    return textRect;
}

void CMaskComboBase::showPopup()
{
    QComboBox::showPopup();
    // This is recorded after the base call, so that only a list which really opened leads to
    // OnCloseUp when its window hides.
    m_listShown = IsListOpen();
}

void CMaskComboBase::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // DrawComboFrame returns the field inside the frame, and the face is drawn there as item -1;
    // it shows as selected only while the combo has the focus and its list is closed.
    const QRect field = DrawComboFrame(*this, painter, option);
    painter.setFont(font());
    DrawItem(painter, field, -1, hasFocus() && !IsListOpen());
}

void CMaskComboBase::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The combo's own list takes the focus while it is open; any other
    // window closes it.
    if (event->reason() == Qt::PopupFocusReason || !IsListOpen() ||
        QApplication::activePopupWidget() == view()->window())
        return;
    hidePopup();
}

bool CMaskComboBase::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* list = view();
    if (watched == list->window()) {
        // m_listShown is cleared here, so each opening gives at most one OnCloseUp, even if the
        // window receives more than one hide.
        if (event->type() == QEvent::Hide && m_listShown) {
            m_listShown = false;
            // The list's own closing finishes first.
            QMetaObject::invokeMethod(this, [this] { OnCloseUp(); }, Qt::QueuedConnection);
        }
        // Events of the list window always go on to it.
        return false;
    }
    if (watched == list->viewport()) {
        switch (event->type()) {
        // A left press on a row toggles that row and is consumed, so QComboBox neither selects the
        // row nor closes the list.
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            const QModelIndex index = list->indexAt(mouse->position().toPoint());
            // A press outside every row, for example below the last one, passes through unchanged.
            if (!index.isValid())
                return false;
            OnListClick(index.row());
            RepaintAll();
            return true;
        }
        // The matching left release and double-click are swallowed too, since either one reaching
        // the view could choose the row and close the list.
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        default:
            return false;
        }
    }
    if (watched == list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter closes the list; the hide of its window then leads to the commit.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            hidePopup();
            return true;
        }
        // Typed characters never choose an item.
        const QString text = key->text();
        // Keys without a printable character, such as the arrows and Escape, still reach the view.
        return !text.isEmpty() && text.front().isPrint();
    }
    return false;
}
