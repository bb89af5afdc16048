// The view's panes (or its E-Map page) on the whole monitor: a borderless
// modal dialog that borrows the view's 25 panes by becoming their parent,
// lays the shown ones out on a square grid over the monitor, passes the
// keys on to the view and gives everything back when it closes. While it
// runs the view's own pane layout is delegated to it. UI thread only.
//
// The panes keep the view's picture header: it takes the cell size of the
// full-screen grid while the dialog runs, and the view sets its own size
// again when it lays its panes out after the dialog.
#pragma once

#include "live/MonitorGrid.h"

#include "platform/WinTypes.h"

#include <QDialog>
#include <QRect>

class CKUVView;

class CFullScreenDialog : public QDialog {
public:
    static constexpr UINT kTemplateId = 5627;
    static constexpr COLORREF kBackground = 0x8E7154;
    // Where the E-Map page goes back to in the view.
    static constexpr QRect kEMapPageRect = QRect(32, 20, 714, 586);

    explicit CFullScreenDialog(CKUVView* view);
    ~CFullScreenDialog() override;

    // Takes the panes (or the E-Map page), runs modally, gives them back.
    int RunModal();
    // The parts of the run: taking the panes and giving them back.
    void OnInitDialog();
    void OnDestroy();

    void LayoutPanes();

    int MonitorIndex() const { return m_monitorIndex; }
    QRect MonitorRect() const { return m_monitorRect; }
    const MonitorGrid& Grid() const { return m_grid; }
    // The grid size of the last layout (0 to 5).
    int GridSize() const { return m_gridSize; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CKUVView* m_view;
    int m_monitorIndex = 0;
    QRect m_monitorRect;
    MonitorGrid m_grid;
    int m_gridSize = 0;
    bool m_holding = false;
};
