// The language file: every text the program shows can be replaced from one
// INI file, chosen on the option page.
//   [StringTable]       <string id>=text           (LoadLangString)
//   [Dialog(<dialog>)]  Caption=text, <control id>=text   (TranslateDialog)
//   [MenuString]        <menu>_<item>=text, <menu>_<item>_<sub item>=text (TranslateMenu)
// The file is read and parsed once and kept while its path, size and
// modification time stay the same, so a new choice, or the file changed on
// disk, counts for every text read afterwards. A missing, empty, binary or
// oversized file leaves the built-in texts everywhere.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

class QMenu;
class QMenuBar;
class QWidget;

// The full path of the language file; empty (built-in texts) at start. Set
// from the LANGUAGE option when the options are loaded and when the option
// page applies a new choice. Both are safe from any thread.
QString LanguageFile();
void SetLanguageFile(const QString& path);
// The same from the LANGUAGE option's bytes (a zero-terminated path field,
// at most `size` bytes: see ReadPathField).
void SetLanguageFileFromOption(const char* bytes, int size);

// True when the language file is set and can be used (an existing regular,
// non-empty, text file within the size limit).
bool LanguageFilePresent();

// How many times a language file has been read and parsed in the process.
long LanguageFileReads();

// The string-table text of the id, replaced by a non-empty StringTable entry
// of the language file; with a language file present, every backslash
// followed by n in the result becomes a line feed. Any thread.
QString LoadLangString(UINT id);

// True for the window classes whose texts a dialog translation replaces:
// "Button" and "Static" (exact, with case).
bool IsTranslatableClass(const QString& windowClass);

// Replaces the dialog's caption (key Caption) and the texts of its Button and
// Static controls, at any depth, by control id, from section
// "Dialog(<dialogId>)". An entry with an empty value empties the text; a
// control without an entry keeps its text; other controls (combo boxes,
// edits, ...) and widgets without a control id are never touched, nor are
// windows of their own inside the dialog. No backslash-n conversion. Nothing
// happens without a language file. UI thread.
void TranslateDialog(int dialogId, QWidget* dialog);

// Replaces the texts of the menu's items (key "<menuId>_<position>") and of
// the items of their pop-ups (key "<menuId>_<position>_<position>") from
// section MenuString. Positions count from 0 and include separators; deeper
// pop-ups are not translated; an empty value keeps the text. UI thread.
void TranslateMenu(int menuId, QMenu* menu);
void TranslateMenu(int menuId, QMenuBar* menuBar);
