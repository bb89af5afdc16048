// The page the view prints: title, subject, printing time, source, the
// pictures on screen in grey frames and a memo box, laid out in hundredths
// of an inch.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

// A pane's picture as it was when the Print button was pressed, with the
// pane's rectangle in view coordinates.
struct PrintCopy {
    QImage picture;
    QRect place;
};

struct PrintPageContent {
    QString title;
    QString subject;
    QString printedTime;
    QString source;
    QString memo[5];
    // Every shown pane at its place (all cameras), else one picture only.
    bool allCameras = false;
    // The one picture printed large.
    bool enlarge = false;
    std::vector<PrintCopy> pictures;
};

// The rectangle a page position in hundredths of an inch covers on a
// device of dpiX x dpiY dots per inch.
QRect PrintPageRect(int left, int top, int right, int bottom, int dpiX, int dpiY);

// Draws the page into printable, the device's printable area, with its
// top-left corner the painter's origin.
void DrawPrintPage(QPainter& painter, const QRect& printable, int dpiX, int dpiY, const PrintPageContent& content);
