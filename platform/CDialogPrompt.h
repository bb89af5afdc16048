// The program's prompt handler: Qt dialogs on the UI thread. Where no dialog
// can be shown (the offscreen platform, or no QApplication) it never blocks:
// it prints the question on stderr and gives the safe answer (Cancel, No or
// Abort when the box has one, else OK; no path; no colour).
#pragma once

#include "platform/IPromptHandler.h"

class CDialogPrompt : public IPromptHandler {
public:
    int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT flags) override;
    QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    QString ChooseSaveFile(QWidget* parent, const SaveFileChoice& choice) override;
    QString ChooseFolder(QWidget* parent, const QString& caption, const QString& folder) override;
    bool ChooseColor(QWidget* parent, COLORREF* colour) override;
    bool CloseMessageBox(QWidget* owner, const QString& caption, int answer) override;

    // The answer given without a dialog for a box with these flags.
    static int SafeAnswer(UINT flags);
    // True when dialogs cannot be shown here.
    static bool IsHeadless();
};
