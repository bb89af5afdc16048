// The Local File tab: the path of a clip file or self-playing file, a
// browse button and the recent local files (kept in the profile). A click
// on a recent file puts it into the path; a double click takes it. It is
// the only tab without a DVR. Enter and Escape go to the dialog.
#pragma once

#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class COpenFileDialog;
class LocalFileListModel;
class QLineEdit;
class QPushButton;
class QTableView;

class CLocalFilePage : public QWidget {
public:
    static constexpr UINT kTemplateId = 5421;

    CLocalFilePage(COpenFileDialog* owner, QWidget* parent);

    // The path typed or chosen; a non-empty one moves to the front of the
    // recent files, which go back to the profile.
    QString GetLocalFilePath();
    void SetPath(const QString& path);
    QString Path() const;
    // "...": the system's file chooser for clip files and self-playing files.
    void OnBrowse();

    const QStringList& RecentFiles() const { return m_recent; }
    QTableView* List() const { return m_list; }

    // The chooser's filter: clip files and the self-playing files (whose
    // names hold an at sign), then every file.
    static QString FileFilter();
    static QStringList ClipFilePatterns();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_recent;
    COpenFileDialog* m_owner;
    QPushButton* m_browse = nullptr;
    QTableView* m_list = nullptr;
    LocalFileListModel* m_model = nullptr;
    QLineEdit* m_path = nullptr;
};
