// The drop-down of the sensor grid's preset cell: a pop-up tree of "Off",
// the cameras and, under each camera with a PTZ controller, its presets 1-9.
// It holds the current choice: a camera (-1 for none) and two presets, A
// (moved to when the sensor fires) and B (when it ends), each -1 while unset.
//   - a left click on a preset takes its camera and makes it preset A (and
//     B while B is unset); on "Off" the choice is cleared; on a camera the
//     camera is taken and both presets are cleared;
//   - a right click on a preset makes it preset B (and A while A is unset);
//   - choosing a camera opens its presets and closes those of the others;
//   - the text shown in the combo's face is "<camera> : <A> / <B>" (1-based),
//     "<camera> :" after a camera alone, else the first root's text.
// The tree closes (and its combo commits) when it loses the focus to
// anything but its combo, or when the combo is clicked.
#pragma once

#include "controls/CTreeCtrl.h"

class CTreeCombo;

class CDropTreeCtrl : public CTreeCtrl {
public:
    static constexpr int kUnset = -1;
    static constexpr int kItemHeight = 16;

    CDropTreeCtrl();

    // A pop-up tree of the combo (lines, buttons, no drag and drop), hidden.
    void Create(CTreeCombo* combo);

    // Shows the stored choice: the camera's root expanded and scrolled to the
    // top with preset B current, every other root collapsed. A camera without
    // such a root or preset gives no choice and the first root's text.
    void SelectValue(int camera, int presetA, int presetB);
    // A choice with an unset part becomes no choice at all.
    void ClearPartialChoice();

    int Camera() const { return m_camera; }
    int PresetA() const { return m_presetA; }
    int PresetB() const { return m_presetB; }
    const QString& Text() const { return m_text; }

    // What a left or right click on item does to the choice (the mouse
    // handlers call them before the tree's own handling).
    void ChooseByLeftClick(HTREEITEM item);
    void ChooseByRightClick(HTREEITEM item);

    // The data of a tree item as the signed value it was stored as.
    int ItemValue(HTREEITEM item) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ChooseByClick(const QMouseEvent& event);
    void ClearChoice();
    void SetPresetText(HTREEITEM camera);
    void ScrollToTop(HTREEITEM root);
    // One camera's presets open at a time.
    void ExpandOnly(HTREEITEM root);
    void ChoiceChanged();

    CTreeCombo* m_combo = nullptr;
    QString m_text;
    int m_camera = kUnset;
    int m_presetA = kUnset;
    int m_presetB = kUnset;
};
