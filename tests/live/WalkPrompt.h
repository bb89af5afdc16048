// The prompts of a walk through the main window: every box and chooser the
// program asks is answered as the script says (the safe answer when it says
// nothing) and kept with whether the console was locked when it was asked,
// and so is every modal dialog of the view the walk runs through its script.
// The program asks nothing of a locked console: what it would ask waits for
// the unlock, so an ask kept as locked is a fault.
#pragma once

#include "platform/CScriptedPrompt.h"

#include <QString>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class WalkPrompt : public CScriptedPrompt {
public:
    struct Ask {
        std::string what;  // "message box", "open file chooser", a dialog's name ...
        std::string caption;
        std::string text;
        bool locked = false;
    };

    // Tells whether the console is locked now (the view's login state).
    explicit WalkPrompt(std::function<bool()> locked) : m_locked(std::move(locked)) {}

    // A modal dialog of the view opened; true when the console is locked.
    bool NoteDialog(const char* name, const QString& caption)
    {
        return Note("dialog " + std::string(name), caption, QString());
    }

    std::vector<Ask> Asks() const
    {
        std::lock_guard lock(m_mutex);
        return m_asks;
    }
    // The asks of a locked console from the index-th ask on, one a line.
    std::string LockedAsksFrom(std::size_t index) const
    {
        std::lock_guard lock(m_mutex);
        std::string text;
        for (std::size_t k = index; k < m_asks.size(); ++k)
            if (m_asks[k].locked)
                text += "\n  " + m_asks[k].what + " \"" + m_asks[k].caption + "\": " + m_asks[k].text;
        return text;
    }
    std::size_t AskCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_asks.size();
    }

    int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT flags) override
    {
        Note("message box", caption, text);
        return CScriptedPrompt::MessageBox(parent, text, caption, flags);
    }
    QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override
    {
        Note("open file chooser", caption, folder);
        return CScriptedPrompt::ChooseOpenFile(parent, caption, folder, filter);
    }
    QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override
    {
        Note("save file chooser", caption, folder);
        return CScriptedPrompt::ChooseSaveFile(parent, caption, folder, filter);
    }
    QString ChooseSaveFile(QWidget* parent, const SaveFileChoice& choice) override
    {
        Note("save file chooser", choice.caption, choice.path);
        return CScriptedPrompt::ChooseSaveFile(parent, choice);
    }
    QString ChooseFolder(QWidget* parent, const QString& caption, const QString& folder) override
    {
        Note("folder chooser", caption, folder);
        return CScriptedPrompt::ChooseFolder(parent, caption, folder);
    }
    bool ChooseColor(QWidget* parent, COLORREF* colour) override
    {
        Note("colour chooser", QString(), QString());
        return CScriptedPrompt::ChooseColor(parent, colour);
    }

private:
    // Kept and told in the walk's log as it comes; true when locked.
    bool Note(const std::string& what, const QString& caption, const QString& text)
    {
        const bool locked = m_locked && m_locked();
        Ask ask{what, caption.toStdString(), text.toStdString(), locked};
        std::printf("walk ask: %s \"%s\"%s: %s\n", ask.what.c_str(), ask.caption.c_str(), locked ? " (locked)" : "",
                    ask.text.c_str());
        std::fflush(stdout);
        std::lock_guard lock(m_mutex);
        m_asks.push_back(std::move(ask));
        return locked;
    }

    std::function<bool()> m_locked;
    mutable std::mutex m_mutex;
    std::vector<Ask> m_asks;
};
