/*
 * Implements the prompt handler over Qt's message box, file, folder and colour dialogs.
 * Win32-style MB_ flags become a list of Qt standard buttons paired with ID answers. The same list
 * both builds the box and maps the click back to an answer. Each call first checks IsHeadless;
 * when it is true, the question goes to stderr with a fixed answer instead of a dialog.
 * CloseMessageBox finds an open box by caption and owner window, then clicks the button for a
 * given answer.
 */
#include "platform/CDialogPrompt.h"

#include "platform/FileDialogTypeHook.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QList>
#include <QAbstractButton>
#include <QMessageBox>

#include <cstdio>
#include <utility>

namespace {
using Button = std::pair<QMessageBox::StandardButton, int>;

// The low nibble of flags picks the button set, and its first pair becomes the default button. Any
// other value, such as MB_OK, yields a lone OK.
QList<Button> ButtonsFor(UINT flags)
{
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

// The ID a button of MessageBox answers with, 0 for other buttons.
int AnswerOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return 0;
    }
}

// The next nibble picks the icon; values other than the four listed show none.
QMessageBox::Icon IconFor(UINT flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The flush makes the line appear even if the process ends right after.
void Report(const char* kind, const QString& caption, const QString& text, const QString& answer)
{
    std::fprintf(stderr, "[prompt, no dialog] %s \"%s\": %s -> %s\n", kind, qUtf8Printable(caption), qUtf8Printable(text),
                 qUtf8Printable(answer));
    std::fflush(stderr);
}

// For example, folder "/tmp" with filter "*.txt" gives "/tmp [*.txt]".
QString ChooserText(const QString& folder, const QString& filter)
{
    return filter.isEmpty() ? folder : folder + " [" + filter + "]";
}
}  // namespace

// Prefers Cancel, then No, then Abort among the box's buttons. So MB_YESNOCANCEL gives IDCANCEL,
// MB_YESNO gives IDNO, MB_ABORTRETRYIGNORE gives IDABORT and MB_OK gives IDOK.
int CDialogPrompt::SafeAnswer(UINT flags)
{
    const QList<Button> buttons = ButtonsFor(flags);
    for (int safe : {IDCANCEL, IDNO, IDABORT}) {
        for (const Button& button : buttons) {
            if (button.second == safe)
                return safe;
        }
    }
    return IDOK;
}

// Headless when the application object is not a QApplication, so no widgets can exist, or when
// either the running platform or the environment names offscreen.
bool CDialogPrompt::IsHeadless()
{
    return !qobject_cast<QApplication*>(QCoreApplication::instance())
        || QGuiApplication::platformName() == QLatin1String("offscreen")
        || qgetenv("QT_QPA_PLATFORM") == "offscreen";
}

int CDialogPrompt::MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT flags)
{
    if (IsHeadless()) {
        const int answer = SafeAnswer(flags);
        Report("message box", caption, text, QString::number(answer));
        return answer;
    }
    // The box gets exactly the buttons from the list used below, so each click maps back to its
    // ID.
    QMessageBox box(IconFor(flags), caption, text, QMessageBox::NoButton, parent);
    const QList<Button> buttons = ButtonsFor(flags);
    for (const Button& button : buttons)
        box.addButton(button.first);
    box.setDefaultButton(buttons.first().first);
    box.exec();
    // When no listed button was clicked, for instance because the window was closed, the headless
    // safe answer is returned.
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const Button& button : buttons) {
        if (button.first == clicked)
            return button.second;
    }
    return SafeAnswer(flags);
}

QString CDialogPrompt::ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (IsHeadless()) {
        Report("open file", caption, ChooserText(folder, filter), "cancelled");
        return QString();
    }
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString CDialogPrompt::ChooseSaveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (IsHeadless()) {
        Report("save file", caption, ChooserText(folder, filter), "cancelled");
        return QString();
    }
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

// This form lets the name box follow the chosen type and reports the chosen filter. Filters are
// split on ";;", and a selectedFilter outside their range is ignored.
QString CDialogPrompt::ChooseSaveFile(QWidget* parent, const SaveFileChoice& choice)
{
    if (IsHeadless()) {
        const QString start = choice.initialName.isEmpty() ? choice.path : QDir(choice.path).filePath(choice.initialName);
        Report("save file", choice.caption, ChooserText(start, choice.filter), "cancelled");
        return QString();
    }
    QFileDialog dialog(parent, choice.caption);
    // Qt's own chooser: its name box can follow the chosen type.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = choice.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    dialog.setNameFilters(filters);
    if (choice.selectedFilter >= 0 && choice.selectedFilter < filters.size())
        dialog.selectNameFilter(filters[choice.selectedFilter]);
    dialog.setDefaultSuffix(choice.defaultSuffix);
    if (!choice.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Without an initial name, path is the file to preselect; with one, path is the folder.
    if (choice.initialName.isEmpty()) {
        dialog.selectFile(choice.path);
    } else {
        dialog.setDirectory(choice.path);
        dialog.selectFile(choice.initialName);
    }
    // On each type change, typeHook gets the current name and the new filter, and its result
    // replaces the text. The box is found by the object name fileNameEdit, and nothing happens if
    // it is absent.
    if (choice.typeHook) {
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
            auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (nameBox)
                nameBox->setText(choice.typeHook(nameBox->text(), filter));
        });
    }
    // Cancel or an empty selection gives an empty string, and chosenFilter is then left untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (choice.chosenFilter)
        *choice.chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

QString CDialogPrompt::ChooseFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    if (IsHeadless()) {
        Report("folder", caption, folder, "cancelled");
        return QString();
    }
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

// An invalid colour from the dialog means it was cancelled; *colour then keeps its value.
bool CDialogPrompt::ChooseColor(QWidget* parent, COLORREF* colour)
{
    if (!colour)
        return false;
    if (IsHeadless()) {
        const QString start = QStringLiteral("RGB(%1, %2, %3)").arg(GetRValue(*colour)).arg(GetGValue(*colour)).arg(GetBValue(*colour));
        Report("colour", QString(), start, "cancelled");
        return false;
    }
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(*colour), GetGValue(*colour), GetBValue(*colour)), parent);
    if (!chosen.isValid())
        return false;
    *colour = RGB(static_cast<BYTE>(chosen.red()), static_cast<BYTE>(chosen.green()), static_cast<BYTE>(chosen.blue()));
    return true;
}

// Only visible boxes with exactly this caption, whose parent's window is owner's window, are
// considered. The first button whose mapped ID equals answer is clicked, which ends the box's exec
// with that answer. Returns false when no such box or button exists.
bool CDialogPrompt::CloseMessageBox(QWidget* owner, const QString& caption, int answer)
{
    QWidget* window = owner ? owner->window() : nullptr;
    if (!window)
        return false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || !box->isVisible() || box->windowTitle() != caption || !box->parentWidget() || box->parentWidget()->window() != window)
            continue;
        // The button that gives this answer, as MessageBox maps them.
        for (QAbstractButton* button : box->buttons())
            if (AnswerOf(box->standardButton(button)) == answer) {
                button->click();
                return true;
            }
    }
    return false;
}
