// The look the remote-setup pages with controls of their own share: the
// page colour behind them, light texts, and Enter and Escape swallowed.
#pragma once

class QKeyEvent;
class QWidget;

// Light text on the page colour for the page and its children.
void SetRemotePagePalette(QWidget* page);
// Fills the page with the page colour (from a paint event of the page).
void PaintRemotePageBackground(QWidget* page);
// Takes Enter and Escape so that they reach nothing behind the page; any
// other key goes on to the parent.
void SwallowPageKeys(QKeyEvent* event);
