// The remote-setup page Record Setup: the selected camera's live picture
// with its motion area (CMotionAreaEditor), a "Camera Information" panel with
// that camera's record settings in words, and the record grid, whose edits
// go straight into the view's configuration block (Config Apply sends it).
// Selecting a camera row shows that camera live in the editor (the setup
// session's channels are lent to the setup pages' consumer) and moves the
// view's audio to it.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

#include <QFont>
#include <QString>

class CMotionAreaEditor;
class CRecordSettingsGrid;
class QLabel;

class CRecordSetupPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 1;
    static constexpr int kTemplateId = 4501;
    static constexpr int kGridId = 4025;
    static constexpr COLORREF kEditorBackground = 0x8E7154;

    CRecordSetupPage();
    ~CRecordSetupPage() override;

    CRecordSettingsGrid* Grid() const { return m_grid; }
    CMotionAreaEditor* Editor() const { return m_editor; }
    // The selected camera, -1 for none.
    int SelectedCamera() const;
    // The text of a panel value (control 4004, 4006, ... 4022).
    QString PanelText(int id) const;

protected:
    void OnPageFill() override;
    void OnConfigBlockChanged() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void RefreshPanel();
    void OnSettingChanged(int row, int column);
    // Lets the setup pages' consumer go: audio none, editor unbound and
    // hidden, no selected pane, editors destroyed. Once.
    void Shutdown();

    QFont m_font;
    QString m_caption;
    CMotionAreaEditor* m_editor = nullptr;
    CRecordSettingsGrid* m_grid = nullptr;
    bool m_filled = false;
    bool m_shutDown = false;
};
