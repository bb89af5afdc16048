/*
 * A number cell drawn as a push-button bevel with its text centred. SetValue stores the id, value,
 * maximum and mode, then calls UpdateText, which wraps the value and rebuilds the text. Clicks and
 * digit keys change m_value and also go through UpdateText. Clicks and the number reported when
 * the mouse leaves are read back from the shown text by ShownNumber, not taken from m_value,
 * because entering the cell zeroes m_value while the old text is still shown.
 */
#include "remotesetup/CDwellStatic.h"
#include "remotesetup/LeadingNumber.h"

#include "controls/ControlWindows.h"
#include "platform/CMessageTarget.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "lang/LanguageFile.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

// Ids of language strings passed to LoadLangString.
constexpr UINT kStrNotAvailable = 20008;
constexpr UINT kStrSec = 20013;
constexpr UINT kStrDwell = 20017;
// UpdateText writes this separator and ShownNumber searches for it, so the two must stay the same.
const QString kDwellSeparator = QStringLiteral(" : ");

}  // namespace

CDwellStatic::CDwellStatic(QWidget* parent) : QWidget(parent)
{
    // Digits reach keyPressEvent only while the cell has focus; enterEvent gives it focus, so
    // hovering is enough to type.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_Hover);
}

void CDwellStatic::SetValue(DWORD id, int value, int maximum, Mode mode)
{
    m_id = id;
    m_value = value;
    m_maximum = maximum;
    m_mode = mode;
    UpdateText();
}

int CDwellStatic::ShownNumber() const
{
    if (m_mode == kDwellMode) {
        // Example: "<dwell label> : 12 <sec label>" yields the separator's position, and the
        // number after it, 12, is read; text without the separator reads 0.
        const qsizetype at = m_text.indexOf(kDwellSeparator);
        return at < 0 ? 0 : LeadingNumber(m_text.mid(at + kDwellSeparator.size()));
    }
    return LeadingNumber(m_text);
}

void CDwellStatic::UpdateText()
{
    // Wrapping, with maximum 16: a left click at 0 gives -1, which becomes 16; a right click at 16
    // gives 17, which becomes 0.
    if (m_value < 0)
        m_value = m_maximum;
    else if (m_value > m_maximum)
        m_value = 0;
    if (m_mode == kDwellMode)
        m_text = QStringLiteral("%1%2%3 %4").arg(LoadLangString(kStrDwell), kDwellSeparator).arg(m_value).arg(LoadLangString(kStrSec));
    else
        m_text = m_value == 0 ? LoadLangString(kStrNotAvailable) : QString::number(m_value);
    update();
}

void CDwellStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    // The bevel is sunken while the mouse rests on an enabled cell.
    option.state |= m_tracking ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

void CDwellStatic::mousePressEvent(QMouseEvent* event)
{
    // Counting from the shown number, not m_value, matters because m_value is 0 right after the
    // mouse enters: a left click on a cell showing 5 gives 4, not -1.
    if (event->button() == Qt::LeftButton)
        m_value = ShownNumber() - 1;
    else if (event->button() == Qt::RightButton)
        m_value = ShownNumber() + 1;
    else
        return QWidget::mousePressEvent(event);
    UpdateText();
    event->accept();
}

void CDwellStatic::enterEvent(QEnterEvent* event)
{
    // Resting on a cell starts typing afresh; a greyed cell stays as it is.
    if (!isEnabled())
        return QWidget::enterEvent(event);
    m_tracking = true;
    // Zeroing only m_value makes the first digit start a new number, while the old text stays
    // until something changes it.
    m_value = 0;
    setFocus(Qt::MouseFocusReason);
    update();
    QWidget::enterEvent(event);
}

void CDwellStatic::leaveEvent(QEvent* event)
{
    if (m_tracking) {
        m_tracking = false;
        if (QWidget* page = parentWidget())
            ::SendMessage(HwndOf(page), UM_SETTING_CHANGED, WPARAM(m_id), LPARAM(ShownNumber()));
        update();
    }
    QWidget::leaveEvent(event);
}

void CDwellStatic::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key < Qt::Key_0 || key > Qt::Key_9)
        return QWidget::keyPressEvent(event);
    const int digit = key - Qt::Key_0;
    // Dwell digits accumulate while the value is at most 9: typing 1 then 2 gives 12, and a third
    // digit 5 restarts at 5. UpdateText then wraps any result above the maximum to 0.
    if (m_mode == kDwellMode)
        m_value = m_value <= 9 ? m_value * 10 + digit : digit;
    else if (m_maximum > 9 && m_value == 1 && digit <= 6)
        m_value = 10 + digit;
    else
        m_value = digit;
    UpdateText();
    event->accept();
}
