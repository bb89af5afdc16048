// The Configuration Load/Save window of the Control mode: loads one of the
// DVR's configuration slots into the view's configuration block or saves the
// block into a slot (upper group), and loads the block from a configuration
// file or saves it as one (lower group). Modeless, owned by the view, shown
// and hidden with the view's Config Load/Save tab; Close, Enter or Escape
// destroy it. While it exists an event window does not open over it on the
// primary display.
#pragma once

#include "platform/CMessageTarget.h"

#include <QDialog>
#include <QFont>
#include <QString>

class MainViewState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CConfigLoadSaveDialog : public QDialog, public CMessageTarget {
public:
    static constexpr int kDialogId = 4507;
    static constexpr int kSlotList = 4003;
    static constexpr int kRemoteLoad = 4004;
    static constexpr int kRemoteSave = 4005;
    static constexpr int kFolderEdit = 4008;
    static constexpr int kFileNameEdit = 4010;
    static constexpr int kFileLoad = 4011;
    static constexpr int kFileSave = 4012;
    static constexpr int kClose = 4013;
    static constexpr int kSlotCount = 11;  // current, #1-#9, default

    explicit CConfigLoadSaveDialog(MainViewState* view);
    ~CConfigLoadSaveDialog() override;

    // Translates the dialog and fills the slot list again, keeping the choice.
    void FillSlotList();
    void OnSlotChanged(int index);
    void OnRemoteLoad();
    void OnRemoteSave();
    void OnFileLoad();
    void OnFileSave();
    // Close, Enter and Escape: the view lets go of the window, which goes.
    void Destroy();

    // The file of the file-name text in the folder text.
    QString FilePath() const;
    bool ReadConfigFile();
    bool WriteConfigFile();
    QString MakeConfigFileName() const;

    QComboBox* m_slotList = nullptr;
    QPushButton* m_remoteSave = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QLineEdit* m_fileNameEdit = nullptr;
    QString m_folder;
    QString m_fileName;
    // The view's event monitor when the dialog opened.
    int m_savedEventMonitor = -1;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void reject() override;
    void accept() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    // Clears the view's pointer, releases the tab and gives the view its
    // event monitor back (once).
    void Release();
    void ShowTexts();
    // The view while it is still the program's view.
    MainViewState* View() const;
    // The HTML report of the block; not part of this window.
    bool WriteSetupReport(const QString& path);

    MainViewState* m_view;
    QFont m_font;
    bool m_released = false;
};
