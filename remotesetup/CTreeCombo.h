// The preset cell editor of the sensor grid: a combo box whose face shows the
// choice of its drop-down tree (CDropTreeCtrl). Dropping it down shows the
// tree under the face; closing it hides tree and combo and sends the parent
// (the grid) UM_CELL_COMMIT with wParam the camera (-1 for none) and lParam
// preset A x 65536 + preset B (16 bits each).
#pragma once

#include "remotesetup/CDropTreeCtrl.h"

#include "platform/WinTypes.h"

#include <QComboBox>

class CTreeCombo : public QComboBox {
public:
    static constexpr int kDroppedHeight = 202;

    explicit CTreeCombo(QWidget* parent = nullptr);
    ~CTreeCombo() override;

    // Makes the combo a hidden child of parent with control id, with its tree.
    void Create(QWidget* parent, UINT id);

    // Shows the tree below the face, on top, with the focus.
    void DropDown();
    // Hides tree and combo and commits the choice (once per drop-down).
    void CloseUp();
    bool IsDropped() const;

    void SelectValue(int camera, int presetA, int presetB) { m_tree.SelectValue(camera, presetA, presetB); }
    HTREEITEM InsertItem(const QString& text, HTREEITEM parent = TVI_ROOT);
    void SetItemData(HTREEITEM item, int data);
    void DeleteAllItems();

    CDropTreeCtrl& Tree() { return m_tree; }
    const CDropTreeCtrl& Tree() const { return m_tree; }

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CDropTreeCtrl m_tree;
    bool m_closing = false;
};
