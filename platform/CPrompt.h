// The one way to ask the user anything: message boxes, file and folder
// choosers, the colour chooser.
//
// Every question is answered on the UI thread (the QApplication's thread):
// asked from another thread, the call waits there until the UI thread has the
// answer, so the UI thread must never wait on a thread that asks.
//
// Without an installed handler, real Qt dialogs answer; on the offscreen
// platform (tests, CI) they do not open: the safe answer is returned at once
// and the question is printed on stderr.
#pragma once

#include "platform/IPromptHandler.h"

#include <memory>

class CPrompt {
public:
    // nullptr puts the dialogs back.
    static void SetHandler(std::shared_ptr<IPromptHandler> handler);
    static std::shared_ptr<IPromptHandler> Handler();

    // An empty caption becomes the program's title, "ZELMO".
    static int MessageBox(QWidget* parent, const QString& text, const QString& caption = QString(), UINT flags = MB_OK);
    static QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    static QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    static QString ChooseSaveFile(QWidget* parent, const SaveFileChoice& choice);
    // The typed save chooser offering initialName in folder, whose name
    // follows the type picked (FileDialogTypeHook), without an overwrite
    // question; *chosenFilter (optional) receives the type in force.
    static QString ChooseSaveFileAs(QWidget* parent, const QString& caption, const QString& folder, const QString& initialName,
                                    const QString& filter, QString* chosenFilter = nullptr);
    static QString ChooseFolder(QWidget* parent, const QString& caption, const QString& folder);
    static bool ChooseColor(QWidget* parent, COLORREF* colour);
    // An open message box of owner's window with that caption is answered
    // with answer (UI thread only); false when there is none.
    static bool CloseMessageBox(QWidget* owner, const QString& caption, int answer);
};
