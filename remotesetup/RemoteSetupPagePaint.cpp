/*
 * Holds the three page colours and applies them: a palette for texts and window background, and a
 * direct fill for pages that paint themselves.
 */
#include "remotesetup/RemoteSetupPagePaint.h"

#include <QPainter>
#include <QWidget>

namespace {

const QColor kPageColor(36, 44, 58);
const QColor kTextColor(214, 222, 234);
const QColor kDisabledText(120, 128, 140);

}  // namespace

QColor RemotePageColor()
{
    return kPageColor;
}

void SetRemotePagePalette(QWidget* page)
{
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, kPageColor);
    palette.setColor(QPalette::WindowText, kTextColor);
    // setColor without a group sets every group, so the disabled text colour must follow it.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledText);
    page->setPalette(palette);
}

void PaintRemotePageBackground(QWidget* page)
{
    QPainter painter(page);
    painter.fillRect(page->rect(), kPageColor);
}
