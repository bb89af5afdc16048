// The clip player's window: the clip's cameras side by side in a square
// split (1, 4, 9 or 16), playing from the start; Space pauses and plays
// on. With a picture count (the test switch) the window ends the program
// with 0 once that many pictures were decoded and shown, after saving a
// grab of itself when asked.
#pragma once

#include "playback/player/CClipPlayerSession.h"

#include <QTimer>
#include <QWidget>

class CClipPlayerWindow : public QWidget {
public:
    CClipPlayerWindow();

    // Starts playing; false when the file holds no playable clip.
    bool Play(const QString& path);
    // Ends the program after pictures decoded pictures (and the grab saved
    // to grabPath unless empty), or with 3 when none come within timeoutMs.
    void QuitAfter(int pictures, const QString& grabPath, int timeoutMs);

    // Cells of the split and the cell of a camera's place in it.
    int Columns() const { return m_columns; }
    QRect CellRect(int place) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnPicture(int camera);
    void CheckQuit();

    CClipPlayerSession m_session;
    int m_places[CDvrSession::kChannels] = {};  // camera -> place, -1 not shown
    int m_columns = 1;
    int m_quitPictures = 0;
    QString m_grabPath;
    QTimer m_timeout;
};
