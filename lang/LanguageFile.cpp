#include "lang/LanguageFile.h"

#include "lang/CLanguageIni.h"
#include "lang/ControlIds.h"
#include "lang/StringTable.h"
#include "platform/CodePage.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <mutex>

namespace {

std::mutex g_languageMutex;
QString g_languageFile;  // guarded by g_languageMutex

// The language file as it is now; not loaded when there is none.
CLanguageIni ReadLanguageFile()
{
    CLanguageIni ini;
    ini.Load(LanguageFile());
    return ini;
}

QString DialogSection(int dialogId)
{
    return QStringLiteral("Dialog(%1)").arg(dialogId);
}

void TranslateChildren(const CLanguageIni& ini, const QString& section, QWidget* parent)
{
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Windows of their own (pop-ups, other dialogs) are not part of this dialog.
        if (!child || child->isWindow())
            continue;
        if (HasControlId(child) && IsTranslatableClass(RealWindowClass(child))) {
            const auto* label = qobject_cast<const QLabel*>(child);
            const bool picture = label && (!label->pixmap().isNull() || label->movie());
            if (!picture) {
                const std::optional<QString> text = ini.Value(section, QString::number(GetControlId(child)));
                if (text && *text != ControlText(child))
                    SetControlText(child, *text);
            }
        }
        TranslateChildren(ini, section, child);
    }
}

void TranslateActions(int menuId, const QList<QAction*>& items)
{
    const CLanguageIni ini = ReadLanguageFile();
    if (!ini.IsLoaded())
        return;
    const QString section = QStringLiteral("MenuString");
    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction* item = items.at(i);
        const QString text = ini.GetString(section, QStringLiteral("%1_%2").arg(menuId).arg(i), QString());
        if (!text.isEmpty())
            item->setText(text);
        QMenu* popup = item->menu();
        if (!popup)
            continue;
        const QList<QAction*> subItems = popup->actions();
        for (qsizetype j = 0; j < subItems.size(); ++j) {
            const QString subText = ini.GetString(section, QStringLiteral("%1_%2_%3").arg(menuId).arg(i).arg(j), QString());
            if (!subText.isEmpty())
                subItems.at(j)->setText(subText);
        }
    }
}

}  // namespace

QString LanguageFile()
{
    std::lock_guard lock(g_languageMutex);
    return g_languageFile;
}

void SetLanguageFile(const QString& path)
{
    std::lock_guard lock(g_languageMutex);
    g_languageFile = path;
}

void SetLanguageFileFromOption(const char* bytes, int size)
{
    SetLanguageFile(ReadPathField(bytes, size));
}

bool LanguageFilePresent()
{
    return ReadLanguageFile().IsLoaded();
}

QString LoadLangString(UINT id)
{
    QString text = LoadResString(id);
    const CLanguageIni ini = ReadLanguageFile();
    if (!ini.IsLoaded())
        return text;
    const QString read = ini.GetString(QStringLiteral("StringTable"), QString::number(id), text);
    if (read.isEmpty())
        return text;
    text = read;
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return text;
}

bool IsTranslatableClass(const QString& windowClass)
{
    return windowClass == QLatin1String("Button") || windowClass == QLatin1String("Static");
}

void TranslateDialog(int dialogId, QWidget* dialog)
{
    if (!dialog)
        return;
    const CLanguageIni ini = ReadLanguageFile();
    if (!ini.IsLoaded())
        return;
    const QString section = DialogSection(dialogId);
    if (const std::optional<QString> caption = ini.Value(section, QStringLiteral("Caption")))
        dialog->setWindowTitle(*caption);
    TranslateChildren(ini, section, dialog);
}

void TranslateMenu(int menuId, QMenu* menu)
{
    if (menu)
        TranslateActions(menuId, menu->actions());
}

void TranslateMenu(int menuId, QMenuBar* menuBar)
{
    if (menuBar)
        TranslateActions(menuId, menuBar->actions());
}
