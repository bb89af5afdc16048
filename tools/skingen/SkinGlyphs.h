// Vector pictograms of the skin, drawn into a square box in one ink colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>

class QPainter;

namespace skin {

enum class Glyph {
    None,
    Info, Maximize, Minimize, Power, Gear, Printer, Camera, Rotate, Login, Remote,
    SplitX, Split1, Split4, Split9, Split16, Split25,
    Play, Pause, Stop, FastForward, FastBackward, BackPlay, StepForward, StepBackward,
    Folder, Seal, Scissors, Document, Message,
    ArrowUp, ArrowDown, ArrowLeft, ArrowRight, ArrowUpRight, ArrowUpLeft, ArrowDownRight, ArrowDownLeft,
    Disk, Check, List, Pin, Close, ChevronLeft, ChevronRight, Fit, Star, Map, Dvr, CameraSmall, Motion,
    RecordDot, Sensor, Link, Warning, Heartbeat, Picture, PictureDelete, Speaker, Lock, Search, Enter,
};

void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& ink);

// One pictogram of an icon strip and its ink.
struct GlyphCell {
    Glyph glyph;
    QColor ink;
};
// A strip of square cells of size pixels on a back colour (the strip's key),
// each glyph drawn inset by inset pixels and clipped to its cell.
QImage GlyphStrip(const QList<GlyphCell>& cells, int size, int inset, const QColor& back);

}  // namespace skin
