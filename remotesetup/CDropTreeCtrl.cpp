/*
 * Runs the pop-up tree of the preset combo. The tree is built as a frameless pop-up over the
 * combo. Left and right clicks become a choice of camera, preset A and preset B plus the text for
 * the combo's face, and each change repaints the combo. SelectValue restores a stored choice into
 * the tree, and ClearPartialChoice drops an incomplete one. Losing focus or hiding tells the combo
 * to close up.
 */
#include "remotesetup/CDropTreeCtrl.h"

#include "remotesetup/CTreeCombo.h"

#include <QCursor>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

constexpr UINT kTreeId = 1;

}  // namespace

CDropTreeCtrl::CDropTreeCtrl() = default;

void CDropTreeCtrl::Create(CTreeCombo* combo)
{
    m_combo = combo;
    // The tree is created as an ordinary child and hidden, then turned into a frameless Qt::Popup
    // window so it floats above other windows and closes when the user clicks outside it.
    CTreeCtrl::Create(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS, QRect(),
                      combo, kTreeId);
    hide();
    // A window of its own above everything, as a drop-down list is.
    setParent(combo, Qt::Popup | Qt::FramelessWindowHint);
    setFrameShape(QFrame::Box);
    setFont(combo->font());
}

int CDropTreeCtrl::ItemValue(HTREEITEM item) const
{
    // Item data is pointer sized; going through intptr_t keeps a stored -1 (kUnset) negative.
    return static_cast<int>(static_cast<std::intptr_t>(GetItemData(item)));
}

void CDropTreeCtrl::ClearChoice()
{
    m_camera = kUnset;
    m_presetA = kUnset;
    m_presetB = kUnset;
}

void CDropTreeCtrl::ClearPartialChoice()
{
    // If any of the three parts is unset, all three become unset.
    if (m_camera == kUnset || m_presetA == kUnset || m_presetB == kUnset)
        ClearChoice();
}

void CDropTreeCtrl::SetPresetText(HTREEITEM camera)
{
    // Presets are stored 0-based and shown 1-based: camera text "Cam 2" with A = 0 and B = 2 gives
    // "Cam 2 : 1 / 3".
    m_text = QStringLiteral("%1 : %2 / %3").arg(GetItemText(camera)).arg(m_presetA + 1).arg(m_presetB + 1);
}

void CDropTreeCtrl::ScrollToTop(HTREEITEM root)
{
    int row = 0;
    // Counts the visible rows above root and uses the count as the scroll position: a root in the
    // fourth visible row gives 3.
    for (HTREEITEM item = GetRootItem(); item && item != root; item = GetNextVisibleItem(item))
        ++row;
    verticalScrollBar()->setValue(row);
}

void CDropTreeCtrl::SelectValue(int camera, int presetA, int presetB)
{
    ClearChoice();
    HTREEITEM found = nullptr;
    for (HTREEITEM root = GetRootItem(); root; root = GetNextSiblingItem(root)) {
        // Roots after the match, roots of other cameras and cameras without presets are collapsed.
        if (found || ItemValue(root) != camera || !ItemHasChildren(root)) {
            Expand(root, TVE_COLLAPSE);
            continue;
        }
        Expand(root, TVE_EXPAND);
        for (HTREEITEM child = GetChildItem(root); child; child = GetNextSiblingItem(child)) {
            // Only preset B is looked up among the children; preset A is taken as given.
            if (ItemValue(child) == presetB) {
                found = root;
                SelectItem(child);
                ScrollToTop(root);
                break;
            }
        }
        // A matching camera root without the wanted preset is collapsed again, and the search goes
        // on.
        if (!found)
            Expand(root, TVE_COLLAPSE);
    }
    if (found) {
        m_camera = camera;
        m_presetA = presetA;
        m_presetB = presetB;
        SetPresetText(found);
    } else {
        // With no match, the first root is selected and its text shown, and the choice stays
        // cleared.
        const HTREEITEM first = GetRootItem();
        m_text = first ? GetItemText(first) : QString();
        SelectItem(first);
    }
    viewport()->update();
}

void CDropTreeCtrl::ChooseByLeftClick(HTREEITEM item)
{
    if (!IsItem(item))
        return;
    if (HTREEITEM parent = GetParentItem(item)) {
        m_camera = ItemValue(parent);
        m_presetA = ItemValue(item);
        // A left click on a preset also fills B while B is unset, so a first click gives A = B.
        if (m_presetB == kUnset)
            m_presetB = m_presetA;
        SetPresetText(parent);
    } else if (item == GetRootItem()) {
        ClearChoice();
        m_text = GetItemText(item);
    } else {
        // Any other root takes its camera alone; ExpandOnly opens its presets and closes those of
        // the others.
        m_camera = ItemValue(item);
        m_presetA = kUnset;
        m_presetB = kUnset;
        m_text = GetItemText(item) + QStringLiteral(" :");
        ExpandOnly(item);
    }
    ChoiceChanged();
}

void CDropTreeCtrl::ExpandOnly(HTREEITEM root)
{
    for (HTREEITEM other = GetRootItem(); other; other = GetNextSiblingItem(other))
        if (other != root)
            Expand(other, TVE_COLLAPSE);
    Expand(root, TVE_EXPAND);
}

void CDropTreeCtrl::ChooseByRightClick(HTREEITEM item)
{
    // A right click on a root or on empty space changes nothing.
    HTREEITEM parent = IsItem(item) ? GetParentItem(item) : nullptr;
    if (!parent)
        return;
    SelectItem(item);
    m_camera = ItemValue(parent);
    m_presetB = ItemValue(item);
    // As with the left click, A follows B while A is unset.
    if (m_presetA == kUnset)
        m_presetA = m_presetB;
    SetPresetText(parent);
    ChoiceChanged();
}

void CDropTreeCtrl::ChoiceChanged()
{
    viewport()->update();
    // The combo repaints so its face shows the new text.
    if (m_combo)
        m_combo->update();
}

void CDropTreeCtrl::ChooseByClick(const QMouseEvent& event)
{
    // The item is hit-tested at the click point; an empty hit gives an item that IsItem rejects in
    // both handlers.
    HTREEITEM item = HitTest(event.position().toPoint());
    if (event.button() == Qt::LeftButton)
        ChooseByLeftClick(item);
    else if (event.button() == Qt::RightButton)
        ChooseByRightClick(item);
}

void CDropTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    ChooseByClick(*event);
    CTreeCtrl::mousePressEvent(event);
}

void CDropTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click chooses as a single press does, before the tree's own handling.
    ChooseByClick(*event);
    CTreeCtrl::mouseDoubleClickEvent(event);
}

void CDropTreeCtrl::focusOutEvent(QFocusEvent* event)
{
    CTreeCtrl::focusOutEvent(event);
    if (!m_combo || !isVisible())
        return;
    // A click on the combo closes the tree from there.
    if (m_combo->rect().contains(m_combo->mapFromGlobal(QCursor::pos())))
        return;
    // Losing focus to anything but the combo closes the combo up.
    m_combo->CloseUp();
}

void CDropTreeCtrl::hideEvent(QHideEvent* event)
{
    CTreeCtrl::hideEvent(event);
    // A pop-up also goes when the user clicks elsewhere.
    if (m_combo)
        m_combo->CloseUp();
}
