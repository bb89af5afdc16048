// The modal "E-MAP Editor" in which a favourite's map is designed, on the
// setup's work copy KUVDVRDBK.MDB: a canvas in editor mode under a toolbar
// (Previous and Next E-Map over the maps visited through links, Load and
// Delete E-Map Image, Scaling, Close) and over a status bar that names the
// selected point. Points are added, restyled, renamed, deleted and dragged
// on the canvas; they are written back into the map's FAV_<n> table when
// the canvas opens another map or the dialog ends. A loaded picture is
// copied into the EMapImg folder of the data folder under a name no file
// there has yet.
//
// The favourite setup page runs it modally after SetFavorite; the result
// is not used. User-interface thread only.
#pragma once

#include "panels/CEMapCanvas.h"

#include "platform/CMessageTarget.h"

#include <QDialog>
#include <QString>

#include <vector>

class QAction;
class QLabel;
class QToolBar;

class CEMapEditorDialog : public QDialog, public CMessageTarget {
public:
    static constexpr int kTemplateId = 4202;
    static constexpr UINT kToolbarBitmap = 5439;
    static constexpr UINT kIcon = 128;
    enum Command : UINT { kPrevious = 1024, kNext = 1025, kLoadImage = 1026, kDeleteImage = 1027, kScaling = 1028, kClose = 1029 };

    explicit CEMapEditorDialog(QWidget* parent = nullptr);
    ~CEMapEditorDialog() override;

    void SetFavorite(int favIndex) { m_favIndex = favIndex; }
    // Builds the dialog's content (run by the first show; tests call it).
    void OnInitDialog();

    void UpdateHistoryButtons();
    // FAV_IMG of the edited favourite in the work copy, and the picture.
    void SetFavoriteImage(const QString& path);
    // A file-open dialog for a picture; empty when cancelled.
    QString BrowseImageFile(int extraFlags);
    // Copies a picture into EMapImg under its own name, or name_0, name_1,
    // ... when that is taken (never over a file); the copy's path, or
    // empty with *error set.
    static QString CopyPictureToMapFolder(const QString& source, QString* error);
    void OnCommand(UINT id);
    // The status bar's text for a point (-1: empty).
    QString PointText(int point) const;

    CEMapCanvas* Canvas() const { return m_canvas; }
    int Favorite() const { return m_favIndex; }
    QAction* ToolbarAction(UINT id) const;
    QString StatusText() const;
    const std::vector<int>& BackList() const { return m_back; }
    const std::vector<int>& ForwardList() const { return m_forward; }

    void done(int result) override;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceChildren();

    CEMapCanvas* m_canvas = nullptr;
    int m_favIndex = -1;
    QToolBar* m_toolbar = nullptr;
    QLabel* m_status = nullptr;
    std::vector<int> m_back;
    std::vector<int> m_forward;
    bool m_initialised = false;
};
