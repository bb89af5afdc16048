// The live picture of the Record Setup page with the selected camera's
// motion-detection area over it. The picture (352 x 288) is drawn 2 pixels
// in, inside a white dashed outline; when the camera's area mode is Partial
// the 16 x 16 cells are shown as a grid of inverted lines and the cells
// outside the area are tinted blue. A right drag adds the cells of a
// rectangle to the area, a left drag removes them (only with the DVR's setup
// right and a Partial area); the camera's MotionAreaRecord in the
// configuration block changes at the end of the drag, and the page is sent
// UM_RESTORE_FOCUS.
//
// Threads: the session's decoding thread calls DrawFrame for every picture
// of the camera, the UI thread for UM_PANE_REDRAW and when painting. The
// picture is rendered and marked in the editor's own buffer and copied for
// painting under the pane lock; only the UI thread paints. The area, the
// drag and the selected camera change on the UI thread, under the same lock.
// The configuration block is the UI thread's (the grid and the DVR's
// replies change it without the pane lock): the decoding thread marks the
// picture from a copy of the camera's area that the UI thread takes.
#pragma once

#include "services/CVideoPane.h"

#include "dvrlib/DvrCameraConfig.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

struct DvrConfigBlock;
struct DvrInfoRecord;

class CMotionAreaEditor : public CVideoPane {
public:
    static constexpr WORD kNoCamera = 0xFFFF;
    static constexpr int kWidth = 352;
    static constexpr int kHeight = 288;
    // The window: the picture and its 2-pixel frame.
    static constexpr int kWindowWidth = 356;
    static constexpr int kWindowHeight = 292;

    CMotionAreaEditor();
    ~CMotionAreaEditor() override;

    // Where the editor reads the camera's settings and the setup right: by
    // default the main view's block and setup session.
    void SetContext(DvrConfigBlock* block, const DvrInfoRecord* info);
    // A hidden child of parent; header null: the editor's own 352 x 288.
    BOOL Create(UINT id, QWidget* parent, BITMAPINFOHEADER* header) override;

    // The selected camera (the page's), kNoCamera for none.
    WORD Camera() const { return m_camera; }
    void SetCamera(WORD camera);
    // Places the area for the selected camera's resolution and asks for a
    // redraw (UM_MOTION_AREA_CHANGED does the same).
    void PlaceArea();

    // Renders the camera's picture, marks the area and the drag on it and
    // asks for a repaint. Any thread. FALSE without a source or a picture.
    BOOL DrawFrame() override;
    // The white dashed outline round the picture.
    virtual void DrawOutline(QPainter& painter);

    // State, for the page and for checks.
    QRect Area() const;
    bool IsDragging() const { return m_dragging; }
    bool IsAdding() const { return m_adding; }
    QRect DragRect() const;
    // The last picture made for painting (null before the first).
    QImage Frame() const;
    BITMAPINFOHEADER* Header() { return &m_header; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Renders and marks the picture into the buffer and copies it for
    // painting; with the pane lock held. False when there is no picture.
    bool ComposeLocked();
    // The camera's area is Partial (block and camera checked); UI thread.
    bool PartialLocked() const;
    // On the UI thread: copies the camera's area out of the block for the
    // pictures of any thread.
    void CopyAreaLocked();
    bool SetupGranted() const;
    void EndDrag();

    DvrConfigBlock* m_block = nullptr;
    const DvrInfoRecord* m_info = nullptr;
    BITMAPINFOHEADER m_header;
    std::vector<DWORD> m_pixels;
    QImage m_frame;
    bool m_framed = false;
    int m_layout = -1;
    WORD m_camera = kNoCamera;
    QRect m_area;
    // The camera's area as the pictures show it (the copy of the block's).
    MotionAreaRecord m_motion{};
    bool m_partial = false;
    bool m_dragging = false;
    bool m_adding = false;
    QPoint m_anchor;
    QPoint m_point;
    QRect m_dragRect;
};
