/*
 * Runs a one-shot drop-down editor for a property list cell. Enter, Escape, the closing of the
 * list and a loss of focus all lead to End, which m_ended lets run only once. End unregisters the
 * combo from the list, hides it and queues its deletion, then hands the chosen text and item data
 * to the list's OnEndLabelEdit, unless Escape was pressed or nothing is chosen. m_closingList
 * keeps the focus loss that happens while the list closes from ending the combo before the click
 * has chosen an item.
 */
#include "controls/CPropertyCombo.h"

#include "controls/CPropertyListCtrl.h"
#include "controls/ControlWindows.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

CPropertyCombo::CPropertyCombo(CPropertyListCtrl* list, int row, int column, const QStringList& options)
    : QComboBox(list->viewport()), m_list(list), m_row(row), m_column(column), m_options(options)
{
    SetDlgCtrlID(this, IDC_PROPERTY_COMBO);
    setFont(list->font());
    setMaxVisibleItems(30);
    addItems(m_options);
    // No item is current at first, so ending without a choice stores nothing; SelectStartingWith
    // then picks the cell's current value if an option matches.
    setCurrentIndex(-1);
}

void CPropertyCombo::SelectStartingWith(const QString& text)
{
    setCurrentIndex(findText(text, Qt::MatchStartsWith));
}

void CPropertyCombo::End()
{
    if (m_ended)
        return;
    m_ended = true;
    CPropertyListCtrl* list = m_list;
    list->EditorGone(this);
    // Text and data are read before the combo is hidden and queued for deletion.
    const int chosen = currentIndex();
    const QString text = chosen >= 0 ? itemText(chosen) : QString();
    const LPARAM data = chosen >= 0 ? static_cast<LPARAM>(itemData(chosen).toLongLong()) : 0;
    hide();
    deleteLater();
    if (m_escape || chosen < 0)
        return;
    LabelEditEnd end;
    end.hdr.hwndFrom = list->GetSafeHwnd();
    end.hdr.idFrom = IDC_PROPERTY_COMBO;
    end.hdr.code = LVN_ENDLABELEDIT;
    end.mask = LVIF_TEXT | LVIF_PARAM;
    end.item = m_row;
    end.subItem = m_column;
    end.text = &text;
    end.textLength = static_cast<int>(text.size());
    end.param = data;
    list->OnEndLabelEdit(end);
}

void CPropertyCombo::hidePopup()
{
    m_closingList = true;
    QComboBox::hidePopup();
    // Closing the list ends the choice. The list closes before the item
    // clicked or chosen with Enter becomes the current one: the choice is
    // read once that is done.
    QTimer::singleShot(0, this, [this] {
        m_closingList = false;
        if (!m_ended) {
            m_list->setFocus(Qt::OtherFocusReason);
            End();
        }
    });
}

bool CPropertyCombo::event(QEvent* event)
{
    // ShortcutOverride is accepted for Enter and Escape so that no dialog shortcut takes them;
    // only the KeyPress that follows ends the combo.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter || key->key() == Qt::Key_Escape) {
            event->accept();
            if (event->type() == QEvent::KeyPress && !m_ended) {
                m_escape = key->key() == Qt::Key_Escape;
                m_list->setFocus(Qt::OtherFocusReason);
                End();
            }
            return true;
        }
    }
    return QComboBox::event(event);
}

void CPropertyCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The combo's own list takes the focus while it is open; while it closes
    // the choice is not made yet.
    if (event->reason() != Qt::PopupFocusReason && !view()->isVisible() && !m_closingList)
        End();
}
