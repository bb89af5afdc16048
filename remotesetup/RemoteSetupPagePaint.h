// The look the remote-setup pages with controls of their own share: the
// page colour behind them and light texts (Enter and Escape are swallowed by
// every page).
#pragma once

#include <QColor>

class QWidget;

// The colour behind every remote-setup page.
QColor RemotePageColor();

// Light text on the page colour for the page and its children.
void SetRemotePagePalette(QWidget* page);
// Fills the page with the page colour (from a paint event of the page).
void PaintRemotePageBackground(QWidget* page);
