// A skin button whose caption is drawn over its strip cell as bold outlined
// text (tabs of the main window). Every event is posted to the parent; a
// toggle reports only clicks. A panel tab can blink to announce news; any
// click ends the blinking.
#pragma once

#include "controls/CSkinButtonBase.h"

#include <QString>

// How a caption is drawn for one id and state.
struct CaptionScheme {
    COLORREF fill = 0;
    COLORREF outline = 0;
    COLORREF shadow = 0;
    int x = 0;
    int y = 0;
    int size = 12;
    int fillTransparency = 0;
    int outlineTransparency = 255;
    int shadowTransparency = 255;
    int outlineRadius = 0;
    int shadowOffset = 0;
};

class CTextSkinButton : public CSkinButtonBase {
public:
    static constexpr UINT kBlinkTimer = 10;
    static constexpr UINT kBlinkMs = 500;

    CTextSkinButton();

    // The strip bitmap id is the control id (several buttons may share it);
    // message 0 means the id.
    virtual BOOL Create(const QRect& rect, QWidget* parent, UINT id, UINT message = 0);

    void SetCaption(const QString& caption);
    QString GetCaption() const { return m_caption; }

    void StartBlink();
    void StopBlink();
    bool IsBlinking() const { return m_blinking; }
    bool GetBlinkPhase() const { return m_blinkPhase; }

    // The caption runs bottom to top along the height (set after Create).
    bool Vertical = false;

    // The caption scheme of a strip id in a state (the cell index), with the
    // blink phase on or off; pressed states already draw one size smaller.
    static CaptionScheme GetCaptionScheme(UINT id, UINT state, bool blinkOn, bool vertical);

    static constexpr const char* kFace = "Microsoft Sans Serif";

protected:
    void BeforeRelease() override;
    void PaintCell(QPainter& painter, int cell) override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    QString m_caption = QStringLiteral(" ");
    bool m_blinking = false;
    bool m_blinkPhase = false;
};
