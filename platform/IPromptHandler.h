// What answers the program's questions to the user: real dialogs in the
// program, a script in tests. Reached only through CPrompt.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

#include <functional>

class QWidget;

// A save chooser whose file type the user picks from the filter.
struct SaveFileChoice {
    QString caption;
    QString path;             // the starting folder and file name
    QString filter;           // in Qt's form, entries split by ";;"
    int selectedFilter = 0;   // the entry chosen at the start
    QString defaultSuffix;    // added to a name typed without one
    // Called when the user picks another entry: from the name typed so far
    // and the entry's text, the name the chooser shows next.
    std::function<QString(const QString& typedName, const QString& filterText)> typeHook;
    // When set, path is the starting folder and this the name offered in it.
    QString initialName;
    // Whether the chooser asks before an existing file is chosen.
    bool confirmOverwrite = true;
    // When given, receives the entry in force at the end.
    QString* chosenFilter = nullptr;
};

enum class PromptKind { MessageBox, OpenFile, SaveFile, Folder, Color };

class IPromptHandler {
public:
    virtual ~IPromptHandler() = default;

    // flags: one MB_ button set and optionally one MB_ICON; returns an ID answer.
    virtual int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT flags) = 0;
    // filter in Qt's form, e.g. "Clip Files (*.zb3);;All Files (*)". An empty
    // path means cancelled.
    virtual QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) = 0;
    // A handler without a chooser of its own answers with the plain one.
    virtual QString ChooseSaveFile(QWidget* parent, const SaveFileChoice& choice)
    {
        return ChooseSaveFile(parent, choice.caption, choice.path, choice.filter);
    }
    virtual QString ChooseFolder(QWidget* parent, const QString& caption, const QString& folder) = 0;
    // *colour holds the starting colour; on true it holds the chosen one.
    virtual bool ChooseColor(QWidget* parent, COLORREF* colour) = 0;
    // Answers an open message box of this handler whose caption is caption
    // and whose parent lies in owner's window, as if the user had pressed the
    // button of answer (an ID); false when no such box is open or it has no
    // such button.
    virtual bool CloseMessageBox(QWidget* owner, const QString& caption, int answer) = 0;
};
