/*
 * Shows every camera of a clip in a square split and repaints a camera's cell as each of its
 * pictures arrives. Play must run first: it fills m_places and m_columns, which CellRect,
 * paintEvent and OnPicture rely on. With QuitAfter, each picture also calls CheckQuit, which ends
 * the event loop once enough pictures were decoded, or the single-shot timer ends it with 3.
 */
#include "playback/player/CClipPlayerWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>

#include <cstdio>

namespace {
constexpr int kCellWidth = 352;
constexpr int kCellHeight = 240;
}  // namespace

CClipPlayerWindow::CClipPlayerWindow()
    : m_session([this](int camera) { OnPicture(camera); }, [] {})
{
    std::fill(std::begin(m_places), std::end(m_places), -1);
    setWindowTitle(QStringLiteral("KUV Player"));
    // paintEvent fills the whole window itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [] {
        std::fprintf(stderr, "kuv-player: no pictures\n");
        QCoreApplication::exit(3);
    });
}

bool CClipPlayerWindow::Play(const QString& path)
{
    if (!m_session.Play(path))
        return false;
    int shown = 0;
    // Places follow camera order over the clip's cameras only: mask 0b1011 gives cameras 0, 1 and
    // 3 places 0, 1 and 2.
    for (int camera = 0; camera < CDvrSession::kChannels; ++camera)
        if (m_session.Cameras() & (1u << camera))
            m_places[camera] = shown++;
    // Smallest square that holds them: 1 stays 1 x 1, 2-4 give 2 x 2, 5-9 give 3 x 3, and more
    // give 4 x 4, e.g. 3 cameras make a 704 x 480 window.
    m_columns = shown <= 1 ? 1 : shown <= 4 ? 2 : shown <= 9 ? 3 : 4;
    const QString name = m_session.DvrName();
    setWindowTitle(QStringLiteral("KUV Player - ") + (name.isEmpty() ? QString() : name + QStringLiteral(" - ")) +
                   QFileInfo(path).fileName());
    resize(kCellWidth * m_columns, kCellHeight * m_columns);
    return true;
}

void CClipPlayerWindow::QuitAfter(int pictures, const QString& grabPath, int timeoutMs)
{
    m_quitPictures = pictures;
    m_grabPath = grabPath;
    // A count of 0 or less turns the test switch off: no timer starts, and CheckQuit returns at
    // once.
    if (pictures > 0)
        m_timeout.start(timeoutMs);
}

QRect CClipPlayerWindow::CellRect(int place) const
{
    const int w = width() / m_columns;
    const int h = height() / m_columns;
    // Places fill rows left to right: place 2 of a 2-column split on 704 x 480 is the cell at (0,
    // 240), 352 x 240.
    return QRect((place % m_columns) * w, (place / m_columns) * h, w, h);
}

void CClipPlayerWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    for (int camera = 0; camera < CDvrSession::kChannels; ++camera) {
        if (m_places[camera] < 0)
            continue;
        // Each picture is rendered one pixel inside its cell, leaving a black border between
        // cameras.
        const QRect cell = CellRect(m_places[camera]).adjusted(1, 1, -1, -1);
        painter.drawImage(cell.topLeft(), m_session.Picture(camera, cell.size()));
    }
}

void CClipPlayerWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        m_session.Pause(!m_session.IsPaused());
        return;
    }
    QWidget::keyPressEvent(event);
}

void CClipPlayerWindow::OnPicture(int camera)
{
    if (camera >= 0 && camera < CDvrSession::kChannels && m_places[camera] >= 0)
        update(CellRect(m_places[camera]));
    CheckQuit();
}

void CClipPlayerWindow::CheckQuit()
{
    if (m_quitPictures <= 0 || m_session.DecodedPictures() < m_quitPictures)
        return;
    // Cleared first, so the exit runs only once even when more pictures arrive before the loop
    // ends.
    m_quitPictures = 0;
    m_timeout.stop();
    // Pausing before the grab keeps later pictures from changing the window while it is saved.
    m_session.Pause(true);
    if (!m_grabPath.isEmpty() && !grab().save(m_grabPath, "PNG")) {
        std::fprintf(stderr, "kuv-player: the grab cannot be saved\n");
        // The save failure ends with 4 and skips the success exit below.
        QCoreApplication::exit(4);
        return;
    }
    QCoreApplication::exit(0);
}
