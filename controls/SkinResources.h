// The skin: bitmaps, cursors and icons of the skinned windows, by resource id.
// They are drawn by the skin generator at build time and embedded in the
// program; a bitmap may be replaced for the process (another skin, or a
// test's own strip).
#pragma once

#include "platform/WinTypes.h"

#include <QCursor>
#include <QIcon>
#include <QImage>

// The bitmap of an id as a 32-bit picture; null (and a warning) when the skin
// has none.
QImage LoadSkinBitmap(UINT id);
bool SkinBitmapExists(UINT id);

// Replaces (or adds) the bitmap of an id for this process; a null image
// removes the replacement.
void RegisterSkinBitmap(UINT id, const QImage& bitmap);

// The cursor of an id with its hot spot; the arrow when the skin has none.
QCursor LoadSkinCursor(UINT id);

// The icon of an id; a null icon when the skin has none.
QIcon LoadSkinIcon(UINT id);
