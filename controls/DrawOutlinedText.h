// Anti-aliased bold text with an outline and an optional shadow, blended into
// a 32-bit picture (the captions of the text skin buttons).
#pragma once

#include "platform/WinTypes.h"

#include <QImage>
#include <QString>

// Draws text (lines separated by "\n") into target at (x, y) pixels in the
// bold font face of size pixels and character set charSet, through the text
// path engine (coverage on an 8 x 8 subsample grid per pixel, blended at
// 1/8-pixel positions). A target that is not RGB32 is converted to it.
// Horizontal text is centred across extent (the target's width); vertical
// text runs bottom to top, centred along extent (the target's height).
// Transparencies run from 0 (opaque) to 254; 255 leaves that layer out.
// outlineRadius is in eighths of a pixel, shadowOffset in pixels. Layers are
// blended in the order shadow (the whole outlined shape, moved right and down
// by the offset), outline ring, fill.
void DrawOutlinedText(QImage& target, int x, int y, COLORREF fillColor, COLORREF outlineColor, COLORREF shadowColor,
                      const QString& text, const QString& face, int size, int charSet, bool vertical, int extent,
                      int fillTransparency, int outlineTransparency, int shadowTransparency, int outlineRadius,
                      int shadowOffset);

// The opacity (0-255) of a layer of the given transparency; -1 when the layer
// is not drawn (255 or more).
int OutlinedTextOpacity(int transparency);
