// The map of one favourite: its picture over a grid, and one point per row
// of its FAV_<n> table (cameras, sensors and links to other favourites'
// maps). Two owners embed it: the E-Map page (viewer mode, main database)
// and the E-Map editor (editor mode, the setup's work copy). The canvas
// keeps the points in memory, draws, hit-tests and selects them, drags
// them (editor), pans the picture (viewer), makes them blink on events,
// follows links, and in editor mode writes the points back when it opens
// another map or goes. It tells its owner (parent) what happened only by
// the messages of EMapMessages.h, all sent.
//
// User-interface thread only.
#pragma once

#include "panels/EMapMessages.h"
#include "panels/EMapPoint.h"

#include "db/DbTables.h"
#include "platform/CMessageTarget.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;
class QScrollBar;

class CEMapCanvas : public QWidget, public CMessageTarget {
public:
    static constexpr int kTemplateId = 4203;
    enum Mode { kViewer = 0, kEditor = 1 };
    // The blink timer forces a repaint twice a second.
    static constexpr UINT kBlinkTimer = 100;
    static constexpr UINT kBlinkTimerMs = 500;
    static constexpr int kCell = 30;
    // Icon strips: normal, selected or blink phase, unavailable.
    static constexpr UINT kCameraStrip = 5612, kCameraSelectedStrip = 5613, kCameraUnavailableStrip = 5614;
    static constexpr UINT kSensorStrip = 5544, kSensorSelectedStrip = 5545, kSensorUnavailableStrip = 5626;
    static constexpr UINT kLinkStrip = 5642, kLinkSelectedStrip = 5643;
    static constexpr int kCameraCells = 9, kSensorCells = 15, kLinkCells = 18;
    // Colours (0x00BBGGRR).
    static constexpr COLORREF kBackground = 0x4A2818;
    static constexpr COLORREF kGridColor = 0x646464;
    static constexpr COLORREF kLabelBack = 0x33180B;
    static constexpr COLORREF kCurrentLabelBack = 0xA65400;
    // Menus and their commands.
    static constexpr UINT kRightMenu = 130;
    static constexpr UINT kFullScreenMenu = 5632;
    static constexpr UINT kCmdMoveEMap = 32699;
    static constexpr UINT kCmdDelete = 32770;
    static constexpr UINT kCmdRename = 32808;
    static constexpr UINT kCmdToViewScreen = 32823;
    static constexpr UINT kCmdRotationMonitor0 = 100;
    // High words of the icon commands and of an added link.
    static constexpr UINT kLinkIconCommand = 0xCCCC, kSensorIconCommand = 0xDDDD, kCameraIconCommand = 0xEEEE;
    static constexpr UINT kAddLinkCommand = 0xFFFF;

    explicit CEMapCanvas(QWidget* parent = nullptr);
    ~CEMapCanvas() override;

    // The window that receives the canvas's messages (the parent when it
    // is a message target).
    void SetOwner(HWND owner) { m_owner = owner; }

    // Keeps the path, loads the picture, saves (editor) and closes the open
    // point table, opens FAV_<favIndex> and reads its points.
    void OpenFavorite(const QString& picturePath, int favIndex);
    // The favourite's row (main file or work copy): its picture and points
    // when there is one; the favourite shown is that INDEX in any case.
    // Returns the favourite's name, empty without the row.
    QString OpenFavoriteRow(int favIndex);
    // A favourite's map by its INDEX, or with -1 the target of the last
    // selected point (a link is followed, a camera or sensor is opened).
    void LoadMap(int favIndex);
    // A step through an owner's history of maps: the shown favourite goes
    // onto `to`, the last of `from` is loaded and becomes the shown one.
    // False when `from` is empty.
    bool StepHistory(std::vector<int>& from, std::vector<int>& to, int& shown);
    void LoadPicture(const QString& path);
    void SetScaling(bool fit);
    void ResetScale();
    void ReloadPoints();
    // Rewrites the open point table with the points (editor only), in one
    // transaction: a failure keeps the rows that were there. FALSE when
    // nothing was written.
    BOOL SavePoints();
    void RefreshAvailability();
    void StartBlink(int point);
    // Removes the selected links and sensors (never cameras).
    void DeleteSelected();
    void RenameSelected();

    // The point under a client position, -1 for none (the last drawn first).
    int HitTest(QPoint position) const;
    // What a press, a move and a release of the left or right button do;
    // multi: Shift or Ctrl is down.
    void OnButtonDown(QPoint position, bool multi);
    void OnMouseMove(QPoint position);
    void OnButtonUp(bool multi);
    // The context menu for the selection (null when there is none); its
    // commands go to OnCommand. The menu belongs to the caller.
    QMenu* BuildContextMenu(QPoint position);
    void OnCommand(quint32 id);

    // The client area: the window without its scroll bars.
    QRect ClientRect() const;
    // The canvas as it paints (one painting step: clamping, blink counters).
    QImage RenderMap();
    bool PictureLoaded() const { return !m_picture.isNull(); }
    QSize PictureSize() const { return m_picture.size(); }
    // The label as drawn and the rectangles of a point (client coordinates).
    QString LabelText(const EMapPoint& point) const;
    QRect LabelRect(const EMapPoint& point) const;
    QRect IconBox(const EMapPoint& point, bool band) const;
    bool TableOpen() const { return m_table != nullptr; }
    // Saves (editor) and closes the point table: the owner closes.
    void CloseTable();
    bool BlinkTimerRunning() const { return m_blinkTimerRunning; }

    // ---- State the owner reads and writes.
    int m_favIndex = -1;
    int m_current = -1;
    int m_mode = kViewer;
    bool m_fit = true;
    bool m_workCopy = false;
    std::vector<EMapPoint> m_points;
    QString m_picturePath;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    QPoint m_scroll;  // 0 or negative: where the picture's top-left corner sits
    // The rubber band: the corner where it started and the cursor's.
    QPoint m_bandFrom;
    QPoint m_bandTo;
    QPoint m_anchor;
    QPoint m_menuPoint;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The strip a point is drawn from now; steps its blink counter.
    const QImage& StripFor(EMapPoint& point);
    void ClampPoints();
    void SendOwner(UINT msg, WPARAM wParam, LPARAM lParam = 0);
    void DeselectAll();
    int LastSelected() const;
    void AddLinkPoint(int favIndex);
    void AddSensorPoint(int dvrIndex, int sensor);
    void AppendNewPoint(EMapPoint point);
    void OnScrollBar(bool horizontal, int value);
    void ReleaseCache();
    QMenu* MakeContextMenu(QPoint position);
    QMenu* IconMenu(QMenu* parent, int kind, int cell);

    HWND m_owner = 0;
    QImage m_picture;
    QImage m_cache;
    bool m_blinkTimerRunning = false;
    bool m_buttonDown = false;
    bool m_pointDrag = false;
    bool m_editDrag = false;
    QImage m_strips[8];
    std::unique_ptr<CFavCameraTable> m_table;
    QFont m_labelFont;
    QScrollBar* m_hScroll = nullptr;
    QScrollBar* m_vScroll = nullptr;
};
