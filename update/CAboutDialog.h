// The About dialog: the program's name and version, and for a manager of a
// build with live update the "Check for update" button, whose check runs on
// a thread of its own while the dialog stays responsive.
//
// Tests run the dialog through SetScript: DoModal then calls the script
// instead of showing the window.
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>
#include <QFont>

#include <functional>

class QLabel;
class QPushButton;

class CAboutDialog : public QDialog {
public:
    static constexpr int kDialogId = 1000;
    static constexpr UINT IDS_NO_NEW_UPDATES = 61364;

    // manager: the logged-in user is a manager (nobody logged in: false).
    CAboutDialog(QWidget* parent, bool manager);
    ~CAboutDialog() override;

    int DoModal();
    // "Check for update": 1 when an update was found (the dialog then ends
    // with IDOK and the posted message opens the update dialog).
    UINT OnCheckForUpdate();

    QPushButton* CheckButton() const { return m_checkButton; }
    QLabel* TitleLabel() const { return m_title; }

    using Script = std::function<int(CAboutDialog&)>;
    static void SetScript(Script script);

private:
    void OnInitDialog(bool manager);

    QFont m_font;
    QFont m_boldFont;
    QLabel* m_picture = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hidden = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_checkButton = nullptr;
};
