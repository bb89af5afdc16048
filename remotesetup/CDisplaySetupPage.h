// The remote-setup page Display Setup: the DVR's own monitor outputs. TV
// flicker free, video loss skip, the CRT/TV/LCD output (system part byte
// 587, where the configuration report reads it), the spot-output dwell time
// and, for each split layout, the display groups the DVR's monitor steps
// through: one frame per group with a camera cell per split cell and a dwell
// cell, edited on a drawing of the layout (CDwellStatic). Every change goes
// straight into the view's configuration block.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

#include "dvrlib/DvrCameraConfig.h"

#include <QFont>

class CDwellStatic;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

class CDisplaySetupPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 4;
    static constexpr int kTemplateId = 4504;
    static constexpr int kGroups = 16;
    static constexpr int kCellsPerGroup = 17;  // 16 camera cells, then the dwell cell
    static constexpr QPoint kDrawingOrigin{65, 150};

    static constexpr int kFlickerFreeId = 4002;
    static constexpr int kVideoLossSkipId = 4004;
    static constexpr int kVideoOutputId = 4006;
    static constexpr int kSpotDwellId = 4008;
    static constexpr int kLayoutListId = 4010;

    CDisplaySetupPage();
    ~CDisplaySetupPage() override;

    // A camera cell of a group set to value (camera value - 1; 0 none).
    // Another cell of the group that holds that camera takes this cell's
    // previous byte (the two swap); none clears the cell keeping its camera
    // in the low nibble. The mask of the other cells that changed.
    static DWORD SetGroupCamera(DisplayGroupRecord& group, int cells, int cell, int value);
    // The layouts the list offers a model.
    static QList<int> OfferedLayouts(int model);

    int ShownLayout() const { return m_shownLayout; }
    int DrawingEntry() const { return m_drawingEntry; }
    CDwellStatic* Cell(int group, int cell) const { return m_cells[group][cell]; }
    QGroupBox* Frame(int group) const { return m_frames[group]; }
    QCheckBox* FlickerFreeBox() const { return m_flickerFree; }
    QCheckBox* VideoLossSkipBox() const { return m_videoLossSkip; }
    QComboBox* VideoOutputList() const { return m_videoOutput; }
    QComboBox* SpotDwellList() const { return m_spotDwell; }
    QComboBox* LayoutList() const { return m_layouts; }

    // The control handlers, as the controls call them.
    void OnCheckBoxClicked();
    void OnVideoOutputChanged();
    void OnSpotDwellChanged();
    void OnLayoutChanged();

protected:
    void OnPageFill() override;
    void OnConfigBlockChanged() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Shows layout 0-9 (nothing when it is shown already).
    void ShowLayout(int layout);
    // UM_SETTING_CHANGED from a cell.
    void OnCellChanged(DWORD id, int value);
    void FillSpotDwell();
    void FillLayouts();
    void SelectSpotDwell();
    void SelectVideoOutput();
    void LoadCheckBoxes();
    // The camera cell's value: its byte + 1.
    void ShowCameraCell(int group, int cell, const DisplayGroupRecord& record);

    QFont m_font;
    int m_model = 0;
    int m_variant = 0;
    int m_cameras = 0;
    bool m_setupGranted = false;
    bool m_ntsc = false;
    int m_shownLayout = -1;
    int m_drawingEntry = -1;
    bool m_filling = false;
    QCheckBox* m_flickerFree = nullptr;
    QCheckBox* m_videoLossSkip = nullptr;
    QComboBox* m_videoOutput = nullptr;
    QComboBox* m_spotDwell = nullptr;
    QComboBox* m_layouts = nullptr;
    QLabel* m_layoutNames[kDisplayLayouts] = {};
    QGroupBox* m_frames[kGroups] = {};
    CDwellStatic* m_cells[kGroups][kCellsPerGroup] = {};
};
