// The "E-Map Screen" page the main view shows over its pane area in panel
// mode 1: the favourite that is the live target on its map (a canvas in
// viewer mode), under a header with Previous E-Map and Next E-Map over the
// history of visited maps, the Scaling toggle, the favourite's name, three
// lines about the selected camera and a small live preview of it (channel
// consumer 4). Map points blink when the DVRs report events; links lead to
// other maps; the selected cameras can be handed to the view or a rotation
// monitor.
//
// Created and deleted by the view (CKUVView::CreateEMapPage). User-interface
// thread only.
#pragma once

#include "panels/CEMapCanvas.h"

#include "controls/CColorStatic.h"
#include "controls/CSkinButton.h"
#include "platform/CMessageTarget.h"
#include "services/CVideoPane.h"

#include <QString>
#include <QWidget>

#include <vector>

class CAppDvrSession;

class CEMapViewPanel : public QWidget, public CMessageTarget {
public:
    static constexpr int kTemplateId = 4300;
    static constexpr UINT kScalingButton = 5453;
    static constexpr UINT kPreviousButton = 5454;
    static constexpr UINT kNextButton = 5455;
    static constexpr COLORREF kHeaderColor = 0x33180B;
    static constexpr COLORREF kTitleColor = 0xFFC37F;
    static constexpr COLORREF kLineColor = 0xCDCDCD;
    static constexpr COLORREF kPreviewBackground = 0x8E7154;
    static constexpr int kHeaderHeight = 110;
    static constexpr int kMapTop = 100;

    explicit CEMapViewPanel(QWidget* parent);
    ~CEMapViewPanel() override;

    // Before Create.
    void SetFavorite(int favIndex) { m_favIndex = favIndex; }
    // The page at rect of its parent: buttons, canvas, the favourite's map.
    void Create(const QRect& rect);

    void UpdateHistoryButtons();
    // Releases the preview; with reset the title is the favourite's name
    // and the information lines show their captions alone.
    void LoadFavoriteMap(bool reset);
    // The view changed its live target: that favourite's map, no history.
    void ShowFavorite(int favIndex);
    // The shown map again (its DVR dropped, for instance); the point whose
    // camera the preview showed is kept for its DVR's return.
    void ReloadMap();
    // The DVR has logged in again: the kept point's camera in the preview
    // again when it is this DVR's.
    void ShowPointAgainFor(int dvrIndex);
    void RefreshAvailability();
    // A camera event of a DVR: channel 0-based.
    void BlinkCameraPoints(int dvrIndex, int channel);
    // A sensor event of a DVR: sensor number 0-based.
    void BlinkSensorPoints(int dvrIndex, int sensor);
    // The shown favourite becomes the live target in the tree and the view.
    void SelectFavoriteInTree();

    // Handlers.
    void OnPointSelected(int point);
    void OnLink(int favIndex);
    void OnScaleState(bool fit);
    void OnOpenCameras(WPARAM point, LPARAM target);
    void OnSelectCamera(int dvrIndex, int camera);
    void OnPrevious();
    void OnNext();

    CEMapCanvas& Canvas() { return *m_canvas; }
    CVideoPane& Preview() { return m_preview; }
    CSkinButton& Button(UINT id) { return id == kPreviousButton ? m_btnPrevious : id == kNextButton ? m_btnNext : m_btnScaling; }
    int Favorite() const { return m_favIndex; }
    const std::vector<int>& BackList() const { return m_back; }
    const std::vector<int>& ForwardList() const { return m_forward; }
    QString Title() const { return m_title.GetText(); }
    QString Line(int n) const { return m_lines[n].GetText(); }
    // The session whose camera the preview shows, null for none.
    CAppDvrSession* PreviewSession() const;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void HistoryTail();
    void ResetLines();

    CEMapCanvas* m_canvas = nullptr;
    int m_favIndex = -1;
    CSkinButton m_btnPrevious;
    CSkinButton m_btnNext;
    CSkinButton m_btnScaling;
    std::vector<int> m_back;
    std::vector<int> m_forward;
    QString m_captions[3];
    CColorStatic m_title;
    CColorStatic m_lines[3];
    CVideoPane m_preview;
    BITMAPINFOHEADER m_previewHeader{};
    QString m_favName;
    bool m_controlsMade = false;
    // The map point whose camera the preview shows, -1 for none; the one
    // it showed when its DVR went (by its slot, DVR and camera), until the
    // DVR is back or the operator moves on.
    struct AwaitedPoint {
        int slot = -1;
        int dvrIndex = -1;
        int channel = -1;
    };
    int m_previewPoint = -1;
    AwaitedPoint m_awaitedPoint;
};
