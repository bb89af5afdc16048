// The save chooser's file-type hook and the scripted answer of the chooser
// that starts with a name.
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "platform/FileDialogTypeHook.h"

#include <gtest/gtest.h>

namespace {

// Rule shown by the cases: the pattern's extension replaces the name's suffix, "*" and "*.*" keep
// it, a dot in a folder ("a.b/") is not a suffix, and a filter with no pattern leaves the name
// unchanged.
TEST(FileDialogTypeHook, ReplacesTheExtensionByTheChosenFilters)
{
    const struct { const char* name; const char* filter; const char* expected; } cases[] = {
        {"Gate@DVR_21_NTSC.cfg", "HTML Files(.htm) (*.htm)", "Gate@DVR_21_NTSC.htm"},
        {"report.htm", "Config Files(.cfg) (*.cfg)", "report.cfg"},
        {"report.htm", "All Files (*)", "report.htm"},
        {"report.htm", "All Files (*.*)", "report.htm"},
        {"report", "Config Files(.cfg) (*.cfg)", "report.cfg"},
        {"a.b/report", "*.htm", "a.b/report.htm"},
        {"name.jpeg", "Bitmap (*.bmp)", "name.bmp"},
        {"", "Config Files(.cfg) (*.cfg)", ".cfg"},
        {"x.cfg", "No dot here", "x.cfg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileDialogTypeHook(c.name, c.filter), QString::fromUtf8(c.expected)) << c.name << " / " << c.filter;
}

TEST(FileDialogTypeHook, ScriptedChooserRecordsTheNameAndAnswersTheFilter)
{
    auto prompt = std::make_shared<CScriptedPrompt>();
    CPrompt::SetHandler(prompt);
    // Queued answers are used in call order: the first gives a path and a filter, the second only
    // a path, and the third picks filter index 1 of that call's list.
    prompt->AnswerSaveFileAs("/tmp/a.htm", "HTML Files(.htm) (*.htm)");
    prompt->AnswerSaveFile("/tmp/b.cfg");
    prompt->AnswerSaveFileOfType(1);
    QString filter;
    EXPECT_EQ(CPrompt::ChooseSaveFileAs(nullptr, "Save As", "/tmp", "a.cfg", "Config Files(.cfg) (*.cfg);;HTML Files(.htm) (*.htm)", &filter),
              "/tmp/a.htm");
    EXPECT_EQ(filter, "HTML Files(.htm) (*.htm)");
    EXPECT_EQ(CPrompt::ChooseSaveFileAs(nullptr, "Save As", "/tmp", "b.cfg", "Config Files(.cfg) (*.cfg);;All Files (*)", &filter), "/tmp/b.cfg");
    // With no filter answered, the out-parameter gets the first filter of the offered list.
    EXPECT_EQ(filter, "Config Files(.cfg) (*.cfg)");
    // A type picked in the chooser: the offered name takes its extension.
    EXPECT_EQ(CPrompt::ChooseSaveFileAs(nullptr, "Save As", "/tmp", "c.cfg", "Config Files(.cfg) (*.cfg);;HTML Files(.htm) (*.htm)", &filter),
              "/tmp/c.htm");
    // Index 1 of the third list is the HTML filter, so the offered "c.cfg" comes back in /tmp with
    // .htm.
    EXPECT_EQ(filter, "HTML Files(.htm) (*.htm)");
    // One recorded question per call, with the name and folder each call offered.
    ASSERT_EQ(prompt->Questions().size(), 3);
    EXPECT_EQ(prompt->Questions()[0].initialName, "a.cfg");
    EXPECT_EQ(prompt->Questions()[1].folder, "/tmp");
    // Zero means every call found a queued answer.
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
    // Clears the handler so later tests do not get this scripted prompt.
    CPrompt::SetHandler(nullptr);
}

}  // namespace
