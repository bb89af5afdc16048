/*
 * Implements the limited cell combo. An owner-draw delegate paints each list row through DrawItem,
 * with a row height of the font height plus 2. paintEvent lets the style draw an empty combo
 * frame, then draws the closed face with DrawItem into the edit field. OnSelChange clamps any
 * choice above m_limit before the base class commits it.
 */
#include "remotesetup/CCellOwnerDrawCombo.h"

#include "remotesetup/SetupGridColors.h"

#include "controls/COwnerDrawDelegate.h"
#include "controls/ControlDefs.h"
#include "controls/WinDrawText.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

CCellOwnerDrawCombo::CCellOwnerDrawCombo(QWidget* parent) : CCellCombo(parent)
{
    setItemDelegate(new COwnerDrawDelegate(
        this, [this](QPainter& p, const QRect& r, int row, int, bool selected) { DrawItem(p, r, row, selected); },
        [this] { return fontMetrics().height() + 2; }));
}

void CCellOwnerDrawCombo::OnSelChange()
{
    // With a limit of 3, choosing item 5 shows item 3 and commits item 3's data. m_lastIndex
    // follows, so a later click on item 3 is ignored.
    if (currentIndex() > m_limit) {
        setCurrentIndex(m_limit);
        m_lastIndex = currentIndex();
    }
    CCellCombo::OnSelChange();
}

void CCellOwnerDrawCombo::DrawItem(QPainter& painter, const QRect& rect, int item, bool selected)
{
    const bool face = item < 0;
    const int index = face ? currentIndex() : item;
    const bool disabled = index > m_limit;
    const CellInk ink = disabled ? GreyedCellInk() : selected ? SelectedCellInk() : NormalCellInk();
    painter.fillRect(rect, ink.back);
    painter.setPen(ink.text);
    if (index >= 0)
        DrawWinText(painter, itemText(index), rect.adjusted(face ? 1 : 2, 0, 0, 0),
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (selected) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CCellOwnerDrawCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws only the frame and the arrow; DrawItem supplies
    // the text.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.setFont(font());
    DrawItem(painter, field, -1, hasFocus() && !view()->isVisible());
}
