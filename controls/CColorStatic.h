// A label with its own text and background colours and an optional font.
// Without a font of its own it draws with the application's default font.
#pragma once

#include "platform/CMessageTarget.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class CColorStatic : public QWidget, public CMessageTarget {
public:
    CColorStatic();
    ~CColorStatic() override;

    // style: SS_LEFT, SS_CENTER or SS_RIGHT (ControlDefs.h).
    BOOL Create(const QString& text, UINT style, const QRect& rect, QWidget* parent, UINT id);

    // Takes effect at the next repaint.
    void SetColors(COLORREF text, COLORREF background);
    void SetText(const QString& text);
    QString GetText() const { return m_text; }
    // A font of face and height pixels (anti-aliased); an empty face or a
    // height of 0 or less leaves the default font.
    void SetTextFont(const QString& face, int height);
    // The font drawn with (the default font when none was set).
    QFont GetTextFont() const;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_textColor;
    COLORREF m_background;
    QString m_text;
    UINT m_style = 0;
    std::optional<QFont> m_font;
};
