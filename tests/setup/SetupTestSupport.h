// Shared parts of the setup tests: a data folder of its own with a main
// database, filled like a small installation, and its work copy.
#pragma once

#include "db/DatabaseSchema.h"
#include "db/CDbStatement.h"
#include "db/CJetSql.h"
#include "db/DbTables.h"
#include "platform/CMessageTarget.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "services/DatabasePreparation.h"

#include "../db/DbTestSupport.h"
#include "TestUtil.h"

#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <vector>

// A page stand-in that records what its panes send.
struct PageMessage {
    // One call of OnMessage as it arrived; RecordingPage keeps these in arrival order.
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Serves as the parent and message target of panes under test. It answers every message with 0 and
// keeps only what it was sent, so tests read messages afterwards or hook onMessage to react while
// a message is being handled.
class RecordingPage : public QWidget, public CMessageTarget {
public:
    // A fixed size so that, when shown, the page has room for a pane placed inside it.
    RecordingPage() { resize(300, 500); }
    std::vector<PageMessage> messages;
    // An optional hook, run after the message is recorded, so a handler already finds that message
    // at the back of messages.
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;

    // Counts recorded messages with this id, repeats included; it gives 0 when none arrived.
    int Count(UINT msg) const
    {
        int n = 0;
        for (const PageMessage& m : messages)
            n += m.msg == msg;
        return n;
    }

protected:
    // Records first, then calls the hook; the result is 0 whatever the message.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back({msg, wParam, lParam});
        if (onMessage)
            onMessage(msg, wParam, lParam);
        return 0;
    }
};

// Clicks and keys as the window system delivers them to the window of a
// widget: a drop-down list open there takes them first, as it would on the
// screen. Points are in the widget's coordinates.
inline void WindowClick(QWidget* widget, QPoint at)
{
    // The event goes to the top-level window's handle rather than to the widget, so the window
    // system routes it as a real click would. mapTo turns the widget's point into window
    // coordinates.
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, at));
}
inline void WindowClick(QWidget* widget)
{
    // Without a point, the click lands at the widget's centre.
    WindowClick(widget, widget->rect().center());
}
inline void WindowKey(QWidget* anyWidget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Sent to the window, so whichever widget has focus there, or an open popup, receives it, not
    // necessarily anyWidget.
    QTest::keyClick(anyWidget->window()->windowHandle(), key, modifiers);
}
inline void WindowType(QWidget* anyWidget, const QString& text)
{
    // One key click per character, using its Latin-1 code, so only Latin-1 text can be typed this
    // way.
    for (QChar c : text)
        QTest::keyClick(anyWidget->window()->windowHandle(), c.toLatin1());
}

// Rows of a query on the work copy, each as its columns' texts joined by
// "|"; "<no table>" when the query cannot run.
inline QStringList WorkCopyRows(const QString& sql, const DbParams& params = {})
{
    QStringList rows;
    CDbSession s;
    // An unopenable work copy gives the single row "<no file>", distinct from "<no table>", which
    // means the query failed to prepare or bind.
    if (FAILED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s)))
        return {QStringLiteral("<no file>")};
    CDbStatement st;
    // The query is passed through CJetSql::Translate before Prepare, and only its sql member is
    // used; parameters are bound before the first step.
    if (SUCCEEDED(st.Prepare(s, CJetSql::Translate(sql).sql)) && SUCCEEDED(st.Bind(params))) {
        // Reads until Step stops returning S_OK; a step error midway ends the list with the rows
        // read so far and adds no marker.
        while (st.Step() == S_OK) {
            QStringList cells;
            for (int c = 0; c < st.ColumnCount(); ++c)
                cells << st.Text(c);
            rows << cells.join(QLatin1Char('|'));
        }
    } else {
        rows << QStringLiteral("<no table>");
    }
    // The statement is finalized before the session closes, on both branches.
    st.Finalize();
    CloseDatabase(s);
    return rows;
}

// Adds to DbTest a scripted prompt handler for each test and two fixture builders, whose files are
// kept in static temporary folders for the life of the test program.
class SetupTest : public DbTest {
public:
    void SetUp() override
    {
        DbTest::SetUp();
        // A fresh scripted prompt for each test, installed as the global handler so every prompt
        // raised during the test is answered by it and can be inspected through m_prompt.
        m_prompt = std::make_shared<CScriptedPrompt>();
        CPrompt::SetHandler(m_prompt);
    }

    // The operation-log and main databases as the program makes them.
    // Keyed files are slow to make: each kind is made once per test program
    // and copied.
    void PrepareDatabases()
    {
        // A later call in the same program copies the kept files back instead of making them
        // again.
        if (Restore(BaseFiles()))
            return;
        // A failed assertion returns from this function before Keep runs, so nothing is kept and
        // the next caller builds again.
        ASSERT_TRUE(EnsureLogDatabase());
        ASSERT_TRUE(EnsureDvrDatabase());
        // Keep copies every .MDB file of the app folder, so both databases are kept together.
        Keep(BaseFiles());
    }
    void TearDown() override
    {
        // The handler is cleared before the base teardown, so this test's prompt answers nothing
        // after the test.
        CPrompt::SetHandler(nullptr);
        DbTest::TearDown();
    }

    // Inserts one DVR row, into the work copy when workCopy is true. The texts are taken as
    // Latin-1. A failed assertion only returns from here, so the caller goes on.
    static void AddDvr(int index, const char* name, const char* group, const char* mac, bool workCopy = false)
    {
        CDvrTable t;
        ASSERT_TRUE(SUCCEEDED(t.Open(QString(), workCopy)));
        t.m_Index = index;
        SetFieldText(t.m_DvrName, QString::fromLatin1(name));
        SetFieldText(t.m_DvrGroup, QString::fromLatin1(group));
        SetFieldText(t.m_DvrMac, QString::fromLatin1(mac));
        ASSERT_TRUE(SUCCEEDED(t.Insert()));
    }

    // The small installation, in the main file and its work copy.
    void FillInstallation()
    {
        // Restores a kept installation; otherwise it readies the base files, fills them and keeps
        // the result, so later tests in this program skip the build.
        if (Restore(InstallationFiles()))
            return;
        // This may itself restore the base files rather than make them.
        PrepareDatabases();
        BuildInstallation();
        Keep(InstallationFiles());
    }

private:
    // Function-local statics, one folder per fixture kind. Each stays null until its first Keep
    // and then lives until the program ends.
    static std::unique_ptr<QTemporaryDir>& BaseFiles()
    {
        static std::unique_ptr<QTemporaryDir> dir;
        return dir;
    }
    static std::unique_ptr<QTemporaryDir>& InstallationFiles()
    {
        static std::unique_ptr<QTemporaryDir> dir;
        return dir;
    }
    // Copies the kept files into the data folder; false when none are kept.
    static bool Restore(const std::unique_ptr<QTemporaryDir>& kept)
    {
        // False only when nothing was kept; a failed copy is reported but still returns true.
        if (!kept)
            return false;
        for (const QString& name : QDir(kept->path()).entryList(QDir::Files)) {
            // Removed first because QFile::copy does not overwrite an existing file.
            QFile::remove(Path(name));
            EXPECT_TRUE(QFile::copy(kept->path() + QLatin1Char('/') + name, Path(name)));
        }
        return true;
    }
    static void Keep(std::unique_ptr<QTemporaryDir>& kept)
    {
        // Replacing the pointer deletes any earlier folder together with its files.
        kept = std::make_unique<QTemporaryDir>();
        // Files matching *.MDB in the app folder, copied under the same names, which Restore later
        // puts back through Path.
        for (const QString& name : QDir(GetAppFolder()).entryList({QStringLiteral("*.MDB")}, QDir::Files))
            EXPECT_TRUE(QFile::copy(Path(name), kept->path() + QLatin1Char('/') + name));
    }

    // Three DVRs, whose group texts "Building A" and "building a" differ only in case, and one MAC
    // that is all zeros. Per-item tables are created and filled, and the work copy is made from
    // the main file at the end.
    void BuildInstallation()
    {
        AddDvr(0, "Lobby", "Building A", "A1B2C3");
        AddDvr(1, "Gate", "building a", "000000");
        AddDvr(2, "Yard", "Outdoor", "D4E5F6");
        CDbSession s;
        // The per-item tables are made in the main file (false) before the rows below go into
        // them.
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), s), S_OK);
        ASSERT_TRUE(CreateCameraTable(s, QStringLiteral("A1B2C3")));
        ASSERT_TRUE(CreateFavCameraTable(s, 0));
        ASSERT_TRUE(CreateRotationPointTable(s, 0));
        ASSERT_TRUE(CreateUserDvrTable(s, 1));
        ASSERT_TRUE(CreateUserFavTable(s, 1));
        ASSERT_TRUE(CreateUserRotTable(s, 1));
        CloseDatabase(s);
        {
            CCameraTable t;
            ASSERT_TRUE(SUCCEEDED(t.Open(QStringLiteral("A1B2C3"))));
            // Two cameras, indexes 0 and 1, named "Cam 1" and "Cam 2".
            for (int c = 0; c < 2; ++c) {
                t.m_Index = c;
                SetFieldText(t.m_CameraName, QStringLiteral("Cam %1").arg(c + 1));
                ASSERT_TRUE(SUCCEEDED(t.Insert()));
            }
        }
        {
            CFavoriteTable t;
            ASSERT_TRUE(SUCCEEDED(t.Open()));
            t.m_Index = 0;
            SetFieldText(t.m_FavName, QStringLiteral("Entrance"));
            SetFieldText(t.m_FavImg, QStringLiteral("entrance.png"));
            ASSERT_TRUE(SUCCEEDED(t.Insert()));
            t.m_Index = 1;
            SetFieldText(t.m_FavName, QStringLiteral("Parking"));
            // The second favourite has an empty image text.
            SetFieldText(t.m_FavImg, QString());
            ASSERT_TRUE(SUCCEEDED(t.Insert()));
        }
        {
            // 25 slots (slot 6 unassigned), two links and a sensor point.
            CFavCameraTable t;
            // Rows 200, 100 and 101 go in before the slots. Slot 6 gets camera -1, and the others
            // alternate by parity: slot 3 gets camera 3 % 2 = 1.
            ASSERT_TRUE(SUCCEEDED(t.Open(0)));
            for (int index : {200, 100, 101}) {
                t.m_Index = index;
                t.m_DvrIndex = 0;
                t.m_CamId = 0;
                SetFieldText(t.m_CamName, QStringLiteral("extra"));
                ASSERT_TRUE(SUCCEEDED(t.Insert()));
            }
            for (int slot = 0; slot < 25; ++slot) {
                t.m_Index = slot;
                t.m_DvrIndex = 0;
                t.m_CamId = slot == 6 ? -1 : slot % 2;
                SetFieldText(t.m_CamName, QStringLiteral("Slot cam %1").arg(slot));
                ASSERT_TRUE(SUCCEEDED(t.Insert()));
            }
        }
        {
            CRotationTable t;
            ASSERT_TRUE(SUCCEEDED(t.Open()));
            t.m_Index = 0;
            SetFieldText(t.m_PointName, QStringLiteral("Night"));
            ASSERT_TRUE(SUCCEEDED(t.Insert()));
            CRotationPointTable p;
            ASSERT_TRUE(SUCCEEDED(p.Open(0)));
            // Each row holds index, DvrFav, camera, type and time: point 0 has camera -1, type 1
            // and time 15; points 1 and 2 share camera 3 with types 4 and 3.
            const int points[][5] = {{0, 0, -1, 1, 15}, {1, 0, 3, 4, 20}, {2, 0, 3, 3, 30}};
            for (const auto& point : points) {
                p.m_Index = point[0];
                p.m_DvrFav = point[1];
                p.m_CamId = point[2];
                p.m_Type = point[3];
                p.m_Time = point[4];
                ASSERT_TRUE(SUCCEEDED(p.Insert()));
            }
        }
        {
            CUserTable t;
            ASSERT_TRUE(SUCCEEDED(t.Open()));
            t.m_Index = 0;
            SetFieldText(t.m_UserId, QStringLiteral("admin"));
            // admin has level 1 and guard, below, level 0.
            t.m_UserLevel = 1;
            ASSERT_TRUE(SUCCEEDED(t.Insert()));
            t.m_Index = 1;
            SetFieldText(t.m_UserId, QStringLiteral("guard"));
            t.m_UserLevel = 0;
            ASSERT_TRUE(SUCCEEDED(t.Insert()));
            CUserDvrTable d;
            ASSERT_TRUE(SUCCEEDED(d.Open(1)));
            // The table opened with 1, guard's index, gets DVR 2 before DVR 0.
            for (int dvr : {2, 0}) {
                d.m_DvrIndex = dvr;
                ASSERT_TRUE(SUCCEEDED(d.Insert()));
            }
            CUserFavTable f;
            ASSERT_TRUE(SUCCEEDED(f.Open(1)));
            f.m_FavIndex = 0;
            SetFieldText(f.m_FavName, QStringLiteral("Entrance"));
            SetFieldText(f.m_FavImg, QStringLiteral("entrance.png"));
            ASSERT_TRUE(SUCCEEDED(f.Insert()));
            CUserRotTable r;
            ASSERT_TRUE(SUCCEEDED(r.Open(1)));
            r.m_RotIndex = 0;
            SetFieldText(r.m_RotName, QStringLiteral("Night"));
            ASSERT_TRUE(SUCCEEDED(r.Insert()));
        }
        // The work copy is made last, so it holds every row above; a failed assertion earlier
        // means no work copy is made.
        ASSERT_TRUE(MakeWorkCopy());
    }

protected:
    // The current test's scripted prompt, shared with CPrompt until TearDown.
    std::shared_ptr<CScriptedPrompt> m_prompt;
};
