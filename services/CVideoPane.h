// The child window that shows one channel of one DVR session inside a
// 2-pixel frame. The main view owns 25 of them; the monitor windows, the
// full-screen dialog, the E-Map preview and the setup pages make their own.
//
// Threads: the sessions' decoding threads call DrawFrame for every decoded
// picture of the pane's channel. DrawFrame renders into the pane's own
// buffer under the pane lock and asks for a repaint, which the repaint
// scheduler carries out at the next display refresh; only the
// user-interface thread paints, from that buffer, so a pane always shows
// the newest picture it was given. Every render call into the DVR library
// happens under the pane lock, which also serialises the library's shared
// scratch area. SetSource, Place and GetPicture take the same lock.
//
// Two ways to paint: QPainter from a 32-bit buffer the library renders into,
// or, when the program's video option is on and OpenGL works here, a child
// OpenGL surface that scales the decoder's YV12 planes and lays the
// library's overlay (borders, texts, marks) over them.
#pragma once

#include "platform/CLock.h"
#include "platform/CMessageTarget.h"
#include "platform/WinTypes.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class CDvrSession;
class CVideoPaneGL;
class QPainter;

// The description of a pane picture, owned by the pane's creator and shared
// by its panes (the view's 25 panes share one): biWidth x biHeight 32-bit
// pixels, drawn top-down.
struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 32;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

class CVideoPane : public QWidget, public CMessageTarget {
public:
    // Width of the frame around the picture.
    static constexpr int kFrame = 2;
    static constexpr COLORREF kBorderColor = 0xFFFFFF;
    static constexpr COLORREF kSelectedBorderColor = 0xFFFF00;
    // Bank 0 live pictures, bank 1 playback.
    static constexpr int kLiveBank = 0;
    static constexpr int kPlaybackBank = 1;

    CVideoPane();
    ~CVideoPane() override;

    // The frame: white, cyan for the view's selected clickable pane.
    virtual void DrawBorder(QPainter& painter);
    // Renders the channel's current picture into the pane's buffer (or the
    // OpenGL surface's planes) and asks for a repaint. Any thread. 1 when a
    // picture was rendered, 0 otherwise (no source, hidden, no decoder).
    virtual BOOL DrawFrame();
    // A hidden child of parent with that control id and no source; header
    // gives the picture size (the client area is 4 pixels larger each way).
    virtual BOOL Create(UINT id, QWidget* parent, BITMAPINFOHEADER* header);

    // Binds the pane to a channel of a session (null: none). A clickable pane
    // can be selected and shows the hand cursor.
    void SetSource(CDvrSession* session, int channel, int bank, bool clickable, COLORREF background);
    // Moves the pane to (left, top)-(right, bottom) in its parent and shows
    // it; a bottom of 0 hides it and frees its buffer. Reads the video option.
    void Place(int left, int top, int right, int bottom);
    // Shows the no-video state (the background inside the frame) until the
    // next picture is drawn: the source has stopped sending pictures. A
    // notice is written in the middle (the reason; empty: the fill alone).
    void ShowNoVideo(const QString& notice = QString());
    // The notice the no-video state shows now (empty: none).
    QString Notice() const;
    // Writes a notice in the middle of area, wrapped to its width.
    static void DrawNotice(QPainter& painter, const QRect& area, const QString& notice);
    // A copy of the channel's picture, freshly rendered at the picture size
    // under the pane lock; null without a source.
    QImage GetPicture();
    // A left click on a clickable pane: selects it, or deselects it when it is
    // the view's selected pane, and moves the view's audio along.
    void Select();

    UINT GetID() const { return m_id; }
    CDvrSession* GetSession() const { return m_session; }
    int GetChannel() const { return m_channel; }
    int GetBank() const { return m_bank; }
    bool IsClickable() const { return m_clickable; }
    COLORREF GetBackground() const { return m_background; }
    // The rectangle of the last Place, as (left, top)-(right, bottom).
    QRect GetPlacement() const { return m_placement; }
    bool HasBuffer() const;
    bool UsesOpenGL() const { return m_gl != nullptr; }
    int GetLayoutIndex() const;

    // The lock of every pane of the process (the view's pane lock).
    static CLock& PaneLock();
    // Every pane of the process bound to the session lets go of it (no
    // source, no channel): the session is about to be deleted. UI thread.
    static void ForgetSession(const CDvrSession* session);
    // Whether the panes draw with OpenGL here: a context can be made (checked
    // once, UI thread) and its renderer is a graphics processor. A renderer
    // that draws in software could not keep up with many panes: the panes
    // then draw without OpenGL, which the log says once.
    static bool OpenGLAvailable();
    // The renderer string of the OpenGL context (empty without one).
    static QByteArray OpenGLRenderer();
    // Whether a renderer string names a renderer that draws in software.
    static bool IsSoftwareRenderer(const QByteArray& renderer);
    // Lets a software renderer draw the panes all the same (tests of the
    // OpenGL path on a machine without a graphics processor).
    static void AllowSoftwareOpenGL(bool allow);

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Asks the repaint scheduler for a repaint (any thread): one waits at a
    // time however fast pictures come.
    void PostRepaint();

private:
    friend class CVideoPaneGL;
    friend class CPaneRepaintScheduler;

    // All of these run with the pane lock held.
    QSize PictureSizeLocked() const;
    QSize InnerSizeLocked() const;
    void EnsureBufferLocked();
    void FreeBufferLocked();
    BOOL RenderBufferLocked();
    BOOL DrawOpenGLLocked();
    // The scheduler's pass: the picture or the OpenGL surface is updated.
    void Repaint();

    // Creates or drops the OpenGL surface as the option and the platform allow.
    void InitOpenGL(bool placed);

    UINT m_id = 0;
    BITMAPINFOHEADER* m_header = nullptr;

    // Source (UI thread writes, under the pane lock).
    CDvrSession* m_session = nullptr;
    int m_channel = 0;
    int m_bank = kLiveBank;
    bool m_clickable = false;
    COLORREF m_background = 0;

    // Rendering state, guarded by the pane lock.
    int m_layout = -1;
    int m_lastSecond = -1;
    QRect m_placement;        // (left, top)-(right, bottom) of the last Place
    bool m_openGLEnabled = true;
    std::unique_ptr<BYTE[]> m_buffer;
    size_t m_bufferBytes = 0;
    QSize m_bufferSize;       // picture size the buffer was rendered at
    bool m_bufferCurrent = false;  // the buffer holds a render since the last change
    bool m_bufferPicture = false;  // ... and that render gave a picture
    QString m_notice;              // written over the no-video state
    QImage m_shown;                // what the last paint showed (UI thread)

    // The OpenGL path: the decoder planes copied at each frame (Y, then V
    // and U at half size), the overlay at the inner size and where the
    // picture goes inside it.
    CVideoPaneGL* m_gl = nullptr;
    std::vector<BYTE> m_planeY, m_planeU, m_planeV;
    QSize m_planeSize;
    std::vector<BYTE> m_overlay;
    QSize m_overlaySize;
    QRect m_picturePlace;
    bool m_glPicture = false;
    bool m_planesChanged = false;
    bool m_overlayChanged = false;

    // A repaint is pending at the scheduler (guarded by the scheduler).
    bool m_repaintRequested = false;
};
