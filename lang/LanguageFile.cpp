/*
 * Holds the chosen language-file path and a cached parse of that file, and uses the parse to
 * replace string-table, dialog and menu texts. Every lookup goes through ReadLanguageFile. It
 * compares the path, size and modification time with the cached ones and reparses on any
 * difference. It returns a shared_ptr, so a caller keeps one consistent parse even if another
 * thread replaces the cache. Separate mutexes guard the path and the cache. ReadLanguageFile reads
 * the path before taking the cache lock, so the two locks are never held together.
 */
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

#include <QDateTime>
#include <QFileInfo>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

std::mutex g_languageMutex;
QString g_languageFile;  // guarded by g_languageMutex

// The parsed language file, kept while the file stays as it was read (the
// same path, size and modification time).
struct ParsedFile {
    QString path;
    // -1 stands for no file (empty path or missing), so a missing file keeps its unloaded parse
    // cached until the file appears.
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<const CLanguageIni> ini;
};
std::mutex g_parsedMutex;
ParsedFile g_parsed;  // guarded by g_parsedMutex
// Counts only real loads; cache hits and missing files do not count.
std::atomic<long> g_reads{0};

// The language file as it is now; not loaded when there is none.
std::shared_ptr<const CLanguageIni> ReadLanguageFile()
{
    const QString path = LanguageFile();
    const QFileInfo info(path);
    // An existing empty file gets size 0, so it is still handed to Load, which refuses it. That
    // attempt is counted as a read.
    const qint64 size = path.isEmpty() || !info.exists() ? -1 : info.size();
    const QDateTime modified = size < 0 ? QDateTime() : info.lastModified();
    std::lock_guard lock(g_parsedMutex);
    // The null check catches the first call: an empty path and a missing file would otherwise
    // match the default path, size -1 and null time.
    if (!g_parsed.ini || g_parsed.path != path || g_parsed.size != size || g_parsed.modified != modified) {
        auto ini = std::make_shared<CLanguageIni>();
        if (size >= 0) {
            ini->Load(path);
            g_reads.fetch_add(1, std::memory_order_relaxed);
        }
        // The old parse is released here, but callers holding its shared_ptr keep it alive.
        g_parsed = ParsedFile{path, size, modified, std::move(ini)};
    }
    return g_parsed.ini;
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
            // Labels showing a pixmap or movie have no text to replace, but their children are
            // still visited below.
            const bool picture = label && (!label->pixmap().isNull() || label->movie());
            if (!picture) {
                const std::optional<QString> text = ini.Value(section, QString::number(GetControlId(child)));
                // Only a differing text is set. A present empty entry still empties the control.
                if (text && *text != ControlText(child))
                    SetControlText(child, *text);
            }
        }
        // Recursion reaches every non-window child, translated or not, so controls inside group
        // boxes and frames are covered.
        TranslateChildren(ini, section, child);
    }
}

void TranslateActions(int menuId, const QList<QAction*>& items)
{
    const std::shared_ptr<const CLanguageIni> parsed = ReadLanguageFile();
    const CLanguageIni& ini = *parsed;
    if (!ini.IsLoaded())
        return;
    const QString section = QStringLiteral("MenuString");
    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction* item = items.at(i);
        // Example: menu 128, third item, gives key "128_2", and the first item of its pop-up gives
        // "128_2_0". The empty default makes a missing entry and an empty one both keep the text.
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
    // Each call checks the file on disk again, so the answer reflects a change or a new choice.
    return ReadLanguageFile()->IsLoaded();
}

long LanguageFileReads()
{
    return g_reads.load(std::memory_order_relaxed);
}

QString LoadLangString(UINT id)
{
    QString text = LoadResString(id);
    const std::shared_ptr<const CLanguageIni> ini = ReadLanguageFile();
    if (!ini->IsLoaded())
        return text;
    const QString read = ini->GetString(QStringLiteral("StringTable"), QString::number(id), text);
    // An empty entry keeps the built-in text. When there is no entry, GetString returns the
    // built-in text as the default, so the \n conversion below applies to it too.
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
    const std::shared_ptr<const CLanguageIni> ini = ReadLanguageFile();
    if (!ini->IsLoaded())
        return;
    const QString section = DialogSection(dialogId);
    // Value tells an empty entry from none, so an empty Caption empties the title.
    if (const std::optional<QString> caption = ini->Value(section, QStringLiteral("Caption")))
        dialog->setWindowTitle(*caption);
    TranslateChildren(*ini, section, dialog);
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
