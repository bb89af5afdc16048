// Character set and measures of the on-screen texts drawn over pictures.
#pragma once

#include <QSize>
#include <QString>

// The character set of on-screen text for a locale name such as "ko_KR" or
// "ko_KR.UTF-8": Japanese (ja_JP) 128, Korean (ko_KR) 129, traditional
// Chinese (zh_TW) 136, simplified Chinese (zh_CN) 134, anything else 1.
int OsdCharsetForLocale(const QString& localeName);

// The character set of on-screen text for this system's locale, read once.
int GetOsdCharset();

// Width and height in pixels of a line of text in bold of the given face at
// the given pixel (cell) height, in the on-screen character set. The font is
// made 64 times larger and the result divided by 64.
QSize MeasureText(const QString& text, const QString& face, int height);
