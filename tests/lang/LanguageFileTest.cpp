/*
 * Tests of language files: the parsing and lookup rules of CLanguageIni, the string lookups
 * LoadLangString and LoadResString, and TranslateDialog and TranslateMenu, which rewrite Qt
 * dialogs and menus from the chosen file. The file set with SetLanguageFile is state for the whole
 * process that every lookup consults. The file is read again only when it changes, which the tests
 * count with LanguageFileReads. Dialog controls are matched by the ids that SetControlId stores
 * and by the class that RealWindowClass reports, and menu entries by their position. Each test
 * writes its files into its own data folder through LangTest.
 */
#include "lang/CLanguageIni.h"
#include "lang/ControlIds.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "lang/StringTable.h"

#include "LangTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr UINT kStartText = 61388;  // "ZELMO start"
constexpr UINT kExitText = 61387;   // "ZELMO exit"

// Adds nothing to LangTest; it gives these tests their own data folder and resets the language
// file and the log user around each test.
class LanguageFileTest : public LangTest {};

QString Repeat(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

}  // namespace

TEST(LanguageIniTest, LookupRules)
{
    CLanguageIni ini;
    // Lines before the first section belong to no section and are dropped. The [StringTable]
    // section appears twice: its entries merge, and for key 1 the first value, "spaced value",
    // wins over the later duplicate.
    ASSERT_TRUE(ini.LoadData(QByteArray("before=ignored\r\n"
                                        "[StringTable]\r\n"
                                        "  1 =  spaced value \t\r\n"
                                        "2=\"quoted  \"\r\n"
                                        "3='single'\r\n"
                                        "4=\"open only\r\n"
                                        "5=a=b\r\n"
                                        "6=\r\n"
                                        "no equals sign\r\n"
                                        "; 7=comment\r\n"
                                        "[ dialog(5618) ]\n"
                                        "CAPTION=Title\n"
                                        "[StringTable]\n"
                                        "1=later duplicate\n"
                                        "8=from the second section\n"
                                        "[Long]\n"
                                        "600=") +
                             Repeat('x', 600).toUtf8() + "\n" + "pair=" + Repeat('y', 448).toUtf8() + "\xF0\x9F\x98\x80z\n"));
    // Section names and keys match regardless of case and surrounding spaces. Values lose
    // surrounding spaces and tabs and one pair of matching quotes, while a lone quote stays. A
    // value runs from the first '=' to the end of the line, so "5=a=b" gives "a=b". An empty value
    // is still an entry. Lines without '=' and lines starting with ';' are not entries.
    const struct {
        const char* section;
        const char* key;
        const char* expected;  // null: no entry
    } cases[] = {
        {"StringTable", "1", "spaced value"},
        {"stringtable", " 1 ", "spaced value"},
        {"StringTable", "2", "quoted  "},
        {"StringTable", "3", "single"},
        {"StringTable", "4", "\"open only"},
        {"StringTable", "5", "a=b"},
        {"StringTable", "6", ""},
        {"StringTable", "7", nullptr},
        {"StringTable", "no equals sign", nullptr},
        {"StringTable", "8", "from the second section"},
        {"Dialog(5618)", "Caption", "Title"},
        {"Dialog(5619)", "Caption", nullptr},
        {"", "before", nullptr},
    };
    for (const auto& c : cases) {
        // Value gives no value at all when there is no entry, which the null expectations check
        // apart from an empty value.
        const std::optional<QString> v = ini.Value(QLatin1String(c.section), QLatin1String(c.key));
        if (!c.expected)
            EXPECT_FALSE(v.has_value()) << c.section << "/" << c.key;
        else
            EXPECT_EQ(v.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.expected)) << c.section << "/" << c.key;
    }
    // GetString gives its third argument when the key has no entry.
    EXPECT_EQ(ini.GetString(QStringLiteral("StringTable"), QStringLiteral("9"), QStringLiteral("default")), QStringLiteral("default"));
    // At most 449 characters, never half a surrogate pair.
    EXPECT_EQ(ini.Value(QStringLiteral("Long"), QStringLiteral("600")).value(), Repeat('x', 449));
    // The value is 448 y, then an emoji that takes two UTF-16 units, then z. Cutting at 449 would
    // split the pair, so the cut falls back to 448 and the emoji and z are dropped.
    EXPECT_EQ(ini.Value(QStringLiteral("Long"), QStringLiteral("pair")).value(), Repeat('y', 448));
}

TEST(LanguageIniTest, UnusableDataAndEncodings)
{
    CLanguageIni ini;
    // Empty data and data containing a NUL byte are refused, and after refused loads nothing
    // counts as loaded.
    EXPECT_FALSE(ini.LoadData(QByteArray()));
    EXPECT_FALSE(ini.LoadData(QByteArray("[StringTable]\n1=a\0b\n", 20)));
    EXPECT_FALSE(ini.IsLoaded());

    const struct {
        const char* what;
        QByteArray bytes;
    } encodings[] = {
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF[S]\n1=caf\xC3\xA9\n")},
        {"UTF-8", QByteArray("[S]\n1=caf\xC3\xA9\n")},
        {"code page", QByteArray("[S]\n1=caf\xE9\n")},
        {"UTF-16LE", QByteArray("\xFF\xFE[\0S\0]\0\n\0" "1\0=\0c\0a\0f\0\xE9\0\n\0", 24)},
    };
    // The same "1=café" comes in four encodings: UTF-8 with and without a byte order mark, one
    // byte per character in the code page, and UTF-16LE with its mark. Each must decode to café.
    // The explicit size 24 keeps the NUL bytes of the UTF-16 data.
    for (const auto& e : encodings) {
        ASSERT_TRUE(ini.LoadData(e.bytes)) << e.what;
        EXPECT_EQ(ini.Value(QStringLiteral("S"), QStringLiteral("1")).value_or(QString()), QStringLiteral("caf\u00E9")) << e.what;
    }
}

TEST_F(LanguageFileTest, LoadLangStringTakesNonEmptyEntriesAndFallsBack)
{
    // With no language file, LoadLangString gives the built-in text.
    EXPECT_EQ(LoadLangString(kStartText), QStringLiteral("ZELMO start"));  // no language file
    SetLanguageFile(WriteLanguage("[StringTable]\n"
                                  "61388=\n"
                                  "61387=Fin de ZELMO\\nAu revoir\n"
                                  "5=only here\n"));
    EXPECT_TRUE(LanguageFilePresent());
    EXPECT_EQ(LoadLangString(kStartText), QStringLiteral("ZELMO start"));  // empty entry keeps the built-in text
    // In strings, the file's two characters \n become a line break.
    EXPECT_EQ(LoadLangString(kExitText), QStringLiteral("Fin de ZELMO\nAu revoir"));
    // An entry with no built-in text is still used, and an id with neither gives an empty string.
    EXPECT_EQ(LoadLangString(5), QStringLiteral("only here"));
    EXPECT_EQ(LoadLangString(6), QString());
    // LoadResString gives the built-in text whatever the language file holds.
    EXPECT_EQ(LoadResString(kExitText), QStringLiteral("ZELMO exit"));

    // A changed file counts at once.
    WriteLanguage("[StringTable]\n61388=D\xC3\xA9marrage\n");
    // The same path is rewritten without calling SetLanguageFile again, and the next lookup
    // already sees it. The exit text is no longer in the file, so it falls back to the built-in
    // one.
    EXPECT_EQ(LoadLangString(kStartText), QStringLiteral("D\u00E9marrage"));
    EXPECT_EQ(LoadLangString(kExitText), QStringLiteral("ZELMO exit"));
}

// The texts this program adds keep their English and their own range, and a
// language file replaces them like every other text.
TEST_F(LanguageFileTest, OwnTextsKeepTheirRangeAndALanguageFileReplacesThem)
{
    const struct {
        UINT id;
        const char* english;
    } own[] = {
        {OwnStrings::kDvrInOtherSession, "This DVR is already connected in another session"},
        {OwnStrings::kLoginFailed, "Login failed"},
        {OwnStrings::kSetupNotSaved,
         "The setup changes could not be saved: %1. The previous settings stay in use.\nRetry tries to save them again (free "
         "disk space first if the disk is full); Cancel discards the changes made in this setup."},
        {OwnStrings::kWrongLogin, "Wrong user ID or password."},
        {OwnStrings::kIdNotUnique, "This user ID belongs to more than one user; ask a Manager."},
        {OwnStrings::kLoginHeldOff, "Too many failed logins: wait %1 s."},
        {OwnStrings::kLoginCheckPending, "Your login is checked in %1 s."},
        {OwnStrings::kChangesNotLogged, "Some setup changes could not be written to the operation log."},
        {OwnStrings::kAssignTableNotMade, "The assignment table of the user could not be made; nothing was assigned."},
        {OwnStrings::kLogNotSaved, "The log could not be saved."},
        {OwnStrings::kReportNotWritten, "The configuration report could not be written."},
        {OwnStrings::kOptionsNotSaved, "The options could not be saved; they stay in force until the program ends."},
        {OwnStrings::kListenerUnavailable,
         "Events that DVRs push cannot be received: this program cannot listen on port %1, which another program on this "
         "computer, such as the client of another user, may be using. Live view, playback and the event texts of logged-in "
         "DVRs work as usual."},
        {OwnStrings::kNoRotationScreen,
         "No rotation is set for a monitor of this computer.\nChoose a Rotation Screen for a monitor on the Multi-Monitor page "
         "of the setup (the rotation must be assigned to the user first)."},
        {OwnStrings::kNotAClip, "The playback is not a clip file: there is nothing to check."},
        {OwnStrings::kPictureNotCopied, "The picture cannot be copied into the E-Map folder:\n%1"},
        {OwnStrings::kPictureNotReadable, "%1 is not a file that can be read"},
        {OwnStrings::kFileNotDeleted, "File could not be deleted"},
        {OwnStrings::kWorkCopyMainInUse, "the main database is in use by another task of the program"},
        {OwnStrings::kWorkCopyDiskFull, "the disk is full"},
        {OwnStrings::kWorkCopyUnreadable, "the work copy cannot be read"},
        {OwnStrings::kWorkCopyFailed, "error 0x%1"},
        {OwnStrings::kPushesDropped, "Pushed events dropped"},
        {OwnStrings::kPushesDroppedRemark, "%1 events pushed over the DVR's limit of %2 a second were not stored"},
        {OwnStrings::kLogNotExported, "The log could not be written to %1."},
        {OwnStrings::kSetupChangesDiscarded, "Setup changes discarded"},
        {OwnStrings::kLiveRefused, "Live video refused by the DVR"},
    };
    QList<UINT> listed;
    QByteArray language = "[StringTable]\n";
    // For each own text, the id lies in the range and the built-in English matches. The loop also
    // builds a language file that should give "Texte <id>" for every id.
    for (const auto& o : own) {
        SCOPED_TRACE(o.id);
        EXPECT_GE(o.id, OwnStrings::kFirst);
        EXPECT_LE(o.id, OwnStrings::kLast);
        EXPECT_EQ(LoadLangString(o.id), QString::fromUtf8(o.english));
        listed << o.id;
        language += QByteArray::number(o.id) + "=Texte " + QByteArray::number(o.id) + "\n";
    }
    // Every built-in text of the range is one of them.
    QList<UINT> inRange;
    // Sorted lists of the built-in ids within the range and of the ids listed here must be equal.
    // The check fails on any built-in text missing from the table above and on any listed id that
    // has no built-in text.
    for (UINT id : ResStringIds())
        if (id >= OwnStrings::kFirst && id <= OwnStrings::kLast)
            inRange << id;
    std::sort(listed.begin(), listed.end());
    std::sort(inRange.begin(), inRange.end());
    EXPECT_EQ(inRange, listed);

    SetLanguageFile(WriteLanguage(language));
    for (const auto& o : own)
        EXPECT_EQ(LoadLangString(o.id), QStringLiteral("Texte %1").arg(o.id));
}

TEST_F(LanguageFileTest, TheFileIsParsedOnceWhileItStaysAsItWas)
{
    // One file holds a string, a dialog caption and a menu entry, so string lookups, dialogs and
    // menus all use the same parse.
    const QString first = WriteLanguage("[StringTable]\n61388=Start\n[Dialog(7)]\nCaption=Seven\n[MenuString]\n7_0=Menu\n");
    SetLanguageFile(first);
    const long before = LanguageFileReads();
    QDialog dialog;
    QMenu menu;
    menu.addAction(QStringLiteral("m"));
    // Fifty rounds of all four lookups may read the file only once.
    for (int n = 0; n < 50; ++n) {
        EXPECT_EQ(LoadLangString(kStartText), QStringLiteral("Start"));
        EXPECT_TRUE(LanguageFilePresent());
        TranslateDialog(7, &dialog);
        TranslateMenu(7, &menu);
    }
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Seven"));
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Menu"));
    EXPECT_EQ(LanguageFileReads() - before, 1);

    // Another file, the file changed on disk, and back to the built-in texts.
    const QString second = WriteLanguage("[StringTable]\n61388=Second\n", QStringLiteral("second.ini"));
    // Switching files reads the new one, which makes 2 reads. The rewrite with different content
    // is read again at the next lookup, making 3, and the lookup after that does not read.
    SetLanguageFile(second);
    EXPECT_EQ(LoadLangString(kStartText), QStringLiteral("Second"));
    WriteLanguage("[StringTable]\n61388=Second, longer now\n", QStringLiteral("second.ini"));
    EXPECT_EQ(LoadLangString(kStartText), QStringLiteral("Second, longer now"));
    EXPECT_EQ(LoadLangString(kStartText), QStringLiteral("Second, longer now"));
    EXPECT_EQ(LanguageFileReads() - before, 3);
    SetLanguageFile(QString());
    // With no file chosen, and then with a file that was removed, the built-in text comes back
    // without any read, so the count stays at 3.
    EXPECT_EQ(LoadLangString(kStartText), QStringLiteral("ZELMO start"));
    QFile::remove(second);
    SetLanguageFile(second);
    EXPECT_EQ(LoadLangString(kStartText), QStringLiteral("ZELMO start")) << "a file gone is no language file";
    EXPECT_EQ(LanguageFileReads() - before, 3);
}

TEST_F(LanguageFileTest, UnusableLanguageFilesLeaveTheBuiltInTexts)
{
    QByteArray oversized = "[StringTable]\n61388=big\n";
    // kMaxFileBytes bytes of ';' after a valid entry push the file past the limit, while the first
    // entry on its own would parse.
    oversized.append(QByteArray(CLanguageIni::kMaxFileBytes, ';'));
    QByteArray option(256, 'a');  // a LANGUAGE value without terminator: 256 bytes are used
    QByteArray longValue = "[StringTable]\n61388=" + Repeat('v', 600).toUtf8() + "\n";
    const struct {
        const char* what;
        QString path;
        const char* expected;
    } cases[] = {
        {"missing file", Path(QStringLiteral("none.ini")), "ZELMO start"},
        {"a folder", GetAppFolder(), "ZELMO start"},
        {"empty file", WriteLanguage("", QStringLiteral("empty.ini")), "ZELMO start"},
        {"binary file", WriteLanguage(QByteArray("[StringTable]\n61388=bin\0\x01\x02", 25), QStringLiteral("bin.ini")), "ZELMO start"},
        {"oversized file", WriteLanguage(oversized, QStringLiteral("big.ini")), "ZELMO start"},
    };
    // Each unusable path makes LanguageFilePresent false and leaves the built-in text in place.
    for (const auto& c : cases) {
        SetLanguageFile(c.path);
        EXPECT_FALSE(LanguageFilePresent()) << c.what;
        EXPECT_EQ(LoadLangString(kStartText), QLatin1String(c.expected)) << c.what;
    }

    SetLanguageFile(WriteLanguage(longValue, QStringLiteral("long.ini")));
    // A 600-character value is cut to 449 characters, as CLanguageIni cuts it.
    EXPECT_EQ(LoadLangString(kStartText), Repeat('v', 449));

    SetLanguageFileFromOption(option.constData(), option.size());
    // No NUL occurs within the 256 bytes, so all of them become the path.
    EXPECT_EQ(LanguageFile(), QString(256, QLatin1Char('a')));
    const QByteArray path = Path(QStringLiteral("long.ini")).toUtf8();
    // This length includes the terminating NUL, which is not taken into the path.
    SetLanguageFileFromOption(path.constData(), path.size() + 1);
    EXPECT_EQ(LoadLangString(kStartText), Repeat('v', 449));
    // A path outside the code page, kept as UTF-8.
    const QString far = WriteLanguage("[StringTable]\n61388=Start\n", QString::fromUtf8("\u8a00\u8a9e.ini"));
    const QByteArray farOption = far.toUtf8();
    SetLanguageFileFromOption(farOption.constData(), farOption.size() + 1);
    // The UTF-8 path comes back unchanged and the file it names is loaded.
    EXPECT_EQ(LanguageFile(), far);
    EXPECT_EQ(LoadLangString(kStartText), QStringLiteral("Start"));
}

TEST_F(LanguageFileTest, LanguageFileIsSafeToSwitchWhileWorkersRead)
{
    const QString english = WriteLanguage("[StringTable]\n61388=Start\n", QStringLiteral("en.ini"));
    const QString german = WriteLanguage("[StringTable]\n61388=Anfang\n", QStringLiteral("de.ini"));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        // Four readers call LoadLangString in a loop while the main thread switches between two
        // files and a path of 200 slashes that is no usable file. Each text read must be one of
        // the two entries or the built-in text.
        workers.emplace_back([&] {
            while (!stop) {
                const QString text = LoadLangString(kStartText);
                if (text != QLatin1String("Start") && text != QLatin1String("Anfang") && text != QLatin1String("ZELMO start"))
                    ++wrong;
                ++reads;
            }
        });
    }
    // There are at least 300 switches, and switching goes on until the readers have done 100
    // lookups, so the reads happen while the file keeps changing.
    for (int i = 0; i < 300 || reads < 100; ++i)
        SetLanguageFile(i % 3 == 0 ? english : i % 3 == 1 ? german : QString(200, QLatin1Char('/')));
    stop = true;
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(wrong, 0);
}

TEST(LanguageTranslateTest, TranslatableClasses)
{
    const struct {
        const char* windowClass;
        bool translatable;
    } cases[] = {{"Button", true}, {"Static", true}, {"button", false}, {"STATIC", false}, {"ComboBox", false}, {"Edit", false}, {"", false}};
    // Only "Button" and "Static" are translatable, and only with exactly that case.
    for (const auto& c : cases)
        EXPECT_EQ(IsTranslatableClass(QLatin1String(c.windowClass)), c.translatable) << c.windowClass;

    QPushButton button;
    QGroupBox group;
    QLabel label;
    QComboBox combo;
    QLineEdit edit;
    QWidget plain;
    // Buttons and group boxes report Button, labels report Static, and combo boxes and line edits
    // report their own names. A plain widget reports nothing until SetControlClass gives it a
    // class.
    EXPECT_EQ(RealWindowClass(&button), QStringLiteral("Button"));
    EXPECT_EQ(RealWindowClass(&group), QStringLiteral("Button"));
    EXPECT_EQ(RealWindowClass(&label), QStringLiteral("Static"));
    EXPECT_EQ(RealWindowClass(&combo), QStringLiteral("ComboBox"));
    EXPECT_EQ(RealWindowClass(&edit), QStringLiteral("Edit"));
    EXPECT_EQ(RealWindowClass(&plain), QString());
    SetControlClass(&plain, QStringLiteral("Button"));
    EXPECT_EQ(RealWindowClass(&plain), QStringLiteral("Button"));
}

namespace {

// A dialog as the program builds one: every control carries its id.
struct TestDialog {
    // Declared first, so it exists before the widgets below are parented to it. Qt deletes those
    // children when it is destroyed.
    QDialog dialog;
    QPushButton* update = new QPushButton(QStringLiteral("&Update"), &dialog);
    QPushButton* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    QCheckBox* check = new QCheckBox(QStringLiteral("Auto Login"), &dialog);
    QGroupBox* group = new QGroupBox(QStringLiteral("Version"), &dialog);
    QRadioButton* radio = new QRadioButton(QStringLiteral("Daily"), group);
    // The panel puts deepLabel two levels below the dialog, under the group and then the panel.
    QWidget* panel = new QWidget(group);
    QLabel* deepLabel = new QLabel(QStringLiteral("New Version:"), panel);
    // A label that shows a pixmap; it gets an id and an entry in the file.
    QLabel* picture = new QLabel(&dialog);
    // Has no id, so no entry can reach it.
    QLabel* noId = new QLabel(QStringLiteral("no id"), &dialog);
    QComboBox* combo = new QComboBox(&dialog);
    QLineEdit* edit = new QLineEdit(QStringLiteral("typed"), &dialog);
    // A plain widget marked as Button, whose text lives only in its "text" property.
    QWidget* skinned = new QWidget(&dialog);
    // A dialog of its own inside the dialog. Its label reuses id 1116 to check that lookups stay
    // within the outer window.
    QDialog* popup = new QDialog(&dialog);
    QLabel* popupLabel = new QLabel(QStringLiteral("popup"), popup);

    TestDialog()
    {
        dialog.setWindowTitle(QStringLiteral("New updates are available!"));
        SetControlId(update, 1123);
        SetControlId(cancel, 2);
        SetControlId(check, 1200);
        SetControlId(group, 1125);
        SetControlId(radio, 1201);
        SetControlId(deepLabel, 1116);
        SetControlId(picture, 1300);
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::red);
        picture->setPixmap(pixmap);
        combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
        combo->setEditable(true);
        combo->setEditText(QStringLiteral("one"));
        SetControlId(combo, 1400);
        SetControlId(edit, 1401);
        SetControlId(skinned, 1500);
        SetControlClass(skinned, QStringLiteral("Button"));
        skinned->setProperty("text", QStringLiteral("skin"));
        SetControlId(popupLabel, 1116);
        auto* layout = new QVBoxLayout(&dialog);
        // The popup is left out of the layout.
        for (QWidget* w : std::initializer_list<QWidget*>{update, cancel, check, group, picture, noId, combo, edit, skinned})
            layout->addWidget(w);
    }
};

}  // namespace

TEST_F(LanguageFileTest, TranslateDialogReplacesButtonAndStaticTextsById)
{
    SetLanguageFile(WriteLanguage("[Dialog(5618)]\n"
                                  "Caption=Neue Version!\n"
                                  "1123=&Aktualisieren\n"
                                  "1200=Auto-Anmeldung\\nzweite Zeile\n"
                                  "1125=\n"
                                  "1201=T\xC3\xA4glich\n"
                                  "1116=Neue Version:\n"
                                  "1300=not a picture\n"
                                  "0=no id\n"
                                  "1400=combo\n"
                                  "1401=edit\n"
                                  "1500=Haut\n"
                                  "[Dialog(1000)]\n"
                                  "2=Abbrechen\n"));
    TestDialog d;
    const QPixmap before = d.picture->pixmap();
    TranslateDialog(5618, &d.dialog);

    EXPECT_EQ(d.dialog.windowTitle(), QStringLiteral("Neue Version!"));
    EXPECT_EQ(d.update->text(), QStringLiteral("&Aktualisieren"));
    EXPECT_EQ(d.cancel->text(), QStringLiteral("Cancel"));  // entry of another dialog
    // Dialog texts keep the two characters \n, unlike LoadLangString.
    EXPECT_EQ(d.check->text(), QStringLiteral("Auto-Anmeldung\\nzweite Zeile"));  // no line break here
    EXPECT_EQ(d.group->title(), QString());                                     // empty entry empties
    EXPECT_EQ(d.radio->text(), QStringLiteral("T\u00E4glich"));
    EXPECT_EQ(d.deepLabel->text(), QStringLiteral("Neue Version:"));
    // The label showing a pixmap keeps it, although id 1300 has an entry.
    EXPECT_FALSE(d.picture->pixmap().isNull());
    // The entry "0" does not reach the label without an id.
    EXPECT_EQ(d.noId->text(), QStringLiteral("no id"));
    // The combo box and the line edit are not translatable classes, so their text and items stay.
    EXPECT_EQ(d.combo->currentText(), QStringLiteral("one"));
    EXPECT_EQ(d.combo->count(), 2);
    EXPECT_EQ(d.edit->text(), QStringLiteral("typed"));
    // The marked widget is translated through its "text" property because its class is Button.
    EXPECT_EQ(d.skinned->property("text").toString(), QStringLiteral("Haut"));
    EXPECT_EQ(d.popupLabel->text(), QStringLiteral("popup"));  // a window of its own

    // An empty caption entry empties the caption; no entry keeps it.
    SetLanguageFile(WriteLanguage("[Dialog(5618)]\nCaption=\n", QStringLiteral("empty-caption.ini")));
    TranslateDialog(5618, &d.dialog);
    EXPECT_EQ(d.dialog.windowTitle(), QString());
    d.dialog.setWindowTitle(QStringLiteral("kept"));
    // Dialog 4000 has no section, so the caption and the earlier translations stay.
    TranslateDialog(4000, &d.dialog);
    EXPECT_EQ(d.dialog.windowTitle(), QStringLiteral("kept"));
    EXPECT_EQ(d.update->text(), QStringLiteral("&Aktualisieren"));
}

TEST_F(LanguageFileTest, TranslateDialogWithoutLanguageFileChangesNothing)
{
    SetLanguageFile(Path(QStringLiteral("missing.ini")));
    TestDialog d;
    // With a missing file, every text and the caption stay as built.
    TranslateDialog(5618, &d.dialog);
    EXPECT_EQ(d.dialog.windowTitle(), QStringLiteral("New updates are available!"));
    EXPECT_EQ(d.update->text(), QStringLiteral("&Update"));
    EXPECT_EQ(d.group->title(), QStringLiteral("Version"));
}

TEST_F(LanguageFileTest, FindControlAndControlIds)
{
    TestDialog d;
    EXPECT_EQ(FindControl(&d.dialog, 1123), d.update);
    EXPECT_EQ(FindControl(&d.dialog, 1116), d.deepLabel);  // the dialog's own, not the popup's
    // The search goes down through nested widgets but gives nullptr for an id that no control
    // carries.
    EXPECT_EQ(FindControl(&d.dialog, 9999), nullptr);
    EXPECT_TRUE(HasControlId(d.update));
    EXPECT_FALSE(HasControlId(d.noId));
    // A control without an id reports 0, and a negative id is stored and returned as it is.
    EXPECT_EQ(GetControlId(d.noId), 0);
    SetControlId(d.noId, -1);
    EXPECT_EQ(GetControlId(d.noId), -1);
    EXPECT_EQ(d.update->property("kuvControlId").value<unsigned int>(), 1123u);  // the control library's property
}

TEST_F(LanguageFileTest, TranslateMenuByPositionWithSeparatorsTwoLevels)
{
    // Keys are the menu id followed by each position, joined by '_'. Positions count separators:
    // in the top menu Open is 0, the separator 1, View 2 and Exit 3.
    SetLanguageFile(WriteLanguage("[MenuString]\n"
                                  "200_0=&Ouvrir\n"
                                  "200_2=&Affichage\n"
                                  "200_3=\n"
                                  "200_2_0=Plein \xC3\xA9" "cran\tF11\n"
                                  "200_2_2=Grille\n"
                                  "200_2_3=Plus\n"
                                  "200_2_3_0=too deep\n"
                                  "200_0_0=Ouvrir un fichier\n"
                                  "201_0=other menu\n"));
    QMenu menu;
    QAction* open = menu.addAction(QStringLiteral("&Open"));
    menu.addSeparator();
    QMenu* view = menu.addMenu(QStringLiteral("&View"));
    QAction* exit = menu.addAction(QStringLiteral("E&xit"));
    QAction* full = view->addAction(QStringLiteral("Full screen"));
    QAction* sep = view->addSeparator();
    QAction* grid = view->addAction(QStringLiteral("Grid"));
    QMenu* more = view->addMenu(QStringLiteral("More"));
    QAction* deep = more->addAction(QStringLiteral("Deep"));

    TranslateMenu(200, &menu);
    EXPECT_EQ(open->text(), QStringLiteral("&Ouvrir"));
    EXPECT_EQ(view->menuAction()->text(), QStringLiteral("&Affichage"));
    EXPECT_EQ(exit->text(), QStringLiteral("E&xit"));  // empty entry keeps the text
    EXPECT_EQ(full->text(), QStringLiteral("Plein \u00E9cran\tF11"));
    EXPECT_TRUE(sep->isSeparator());
    EXPECT_EQ(grid->text(), QStringLiteral("Grille"));
    EXPECT_EQ(more->menuAction()->text(), QStringLiteral("Plus"));
    // "200_2_3_0" would be a third level and is not applied.
    EXPECT_EQ(deep->text(), QStringLiteral("Deep"));

    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("&File"));
    QAction* item = file->addAction(QStringLiteral("&Open"));
    // In a menu bar the top-level menus take the first position, so 200_0 names File and 200_0_0
    // its first item. In the QMenu above, 200_0 was a plain action, so 200_0_0 had nothing to
    // apply to.
    TranslateMenu(200, &bar);
    EXPECT_EQ(file->menuAction()->text(), QStringLiteral("&Ouvrir"));
    EXPECT_EQ(item->text(), QStringLiteral("Ouvrir un fichier"));

    SetLanguageFile(QString());
    QMenu plain;
    QAction* untouched = plain.addAction(QStringLiteral("&Open"));
    // With no language file the menu stays untouched.
    TranslateMenu(200, &plain);
    EXPECT_EQ(untouched->text(), QStringLiteral("&Open"));
}
