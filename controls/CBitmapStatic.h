// A bitmap decoration (the mode panels of the main window). It is created
// hidden; the owner shows it when needed.
#pragma once

#include "platform/CMessageTarget.h"

#include <QImage>
#include <QWidget>

class CBitmapStatic : public QWidget, public CMessageTarget {
public:
    CBitmapStatic();
    ~CBitmapStatic() override;

    // Loads bitmap id and creates the (hidden) window at rect in the parent.
    BOOL Create(const QRect& rect, QWidget* parent, UINT id);
    const QImage& GetBitmap() const { return m_bitmap; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_bitmap;
};
