// A plain owner-painted text label with its own background colour and text
// flags. It paints nothing until SetFormat was called.
#pragma once

#include "platform/CMessageTarget.h"

#include <QColor>
#include <QString>
#include <QWidget>

class CTextStatic : public QWidget, public CMessageTarget {
public:
    CTextStatic();
    ~CTextStatic() override;

    BOOL Create(const QString& text, const QRect& rect, QWidget* parent, UINT id);

    void SetText(const QString& text);
    QString GetText() const { return m_text; }
    // flags: DT_... of ControlDefs.h; colour 0 keeps the background colour.
    // The drawing rectangle becomes the client rectangle.
    void SetFormat(UINT flags, COLORREF background);
    COLORREF GetBackground() const { return m_background; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    UINT m_flags = 0;
    COLORREF m_background;  // the window colour of the palette at construction
    QRect m_drawRect;       // empty until SetFormat
};
