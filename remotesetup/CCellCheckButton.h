// The "ALL" button of a setup grid: a push-like check box over the first
// cell of the grid's last row. A click posts UM_GRID_ALL_CHECK (the new
// check state, 0) to its grid.
#pragma once

#include "platform/WinTypes.h"

#include <QPushButton>

class CCellCheckButton : public QPushButton {
public:
    explicit CCellCheckButton(QWidget* parent = nullptr);

    // Makes the button a hidden child of parent with control id and the
    // caption; it reports to the window notify (the parent when 0).
    void Create(const QString& caption, QWidget* parent, UINT id, HWND notify = 0);

    void SetCheck(bool on) { setChecked(on); }
    bool GetCheck() const { return isChecked(); }

private:
    void OnClicked();

    HWND m_notify = 0;
};
