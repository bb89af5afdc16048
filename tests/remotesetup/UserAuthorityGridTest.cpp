// The DVR user grid on a block of an 8-camera DVR: naming a free row, the
// password, rights icons and the columns that follow them, the first
// account, the locked system part, and the alarm-server list's editor.
#include "SetupGridTestSupport.h"

#include "remotesetup/CCellEdit.h"
#include "remotesetup/CCellIpEditor.h"
#include "remotesetup/CIpAddressList.h"
#include "remotesetup/CUserAuthorityGrid.h"
#include "remotesetup/SystemChoiceTables.h"

#include "controls/CellEditorMessages.h"
#include "controls/ControlWindows.h"
#include "dvrlib/DvrSystemConfig.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace DvrUserRights;

class UserAuthorityGridTest : public ::testing::Test {
protected:
    UserAuthorityGridTest() : m_dvr(3, false, true, 1) {}

    void SetUp() override
    {
        DvrSystemConfig& system = System();
        std::memcpy(system.users[0].name, "admin", 5);
        std::memcpy(system.users[0].password, "1234", 4);
        // The page's caption of the long form.
        auto* caption = new QLabel(QStringLiteral("Search Camera :"), &m_page);
        SetDlgCtrlID(caption, 4056);
        caption->hide();
        m_grid = new CUserAuthorityGrid(&m_page);
        m_grid->SetContext({m_dvr.block.get(), &m_dvr.uniformFlags, &m_dvr.info});
        m_grid->setGeometry(0, 0, 620, 340);
        m_grid->Setup();
        m_grid->Relabel();
        m_page.setFixedSize(640, 400);
        m_page.show();
        m_page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_page));
    }
    DvrSystemConfig& System() { return SystemConfig(*m_dvr.block); }
    QString Text(int row, int column) const { return m_grid->CellDisplayText(row, column); }
    // Types text into the cell's edit and ends with Enter.
    void TypeInto(int row, int column, const QString& text)
    {
        QWidget* editor = m_grid->ClickCell(row, column);
        ASSERT_NE(dynamic_cast<CCellEdit*>(editor), nullptr) << row << "/" << column;
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    void Commit(int row, int column, DWORD value)
    {
        ASSERT_NE(m_grid->ClickCell(row, column), nullptr) << row << "/" << column;
        ::SendMessage(m_grid->GetSafeHwnd(), UM_CELL_COMMIT, value, 0);
    }

    GridDvr m_dvr;
    GridRecorder m_page;
    CUserAuthorityGrid* m_grid = nullptr;
};

TEST_F(UserAuthorityGridTest, RowsAndColumns)
{
    ASSERT_EQ(m_grid->rowCount(), 15);
    EXPECT_EQ(Text(0, 0), QStringLiteral("00"));
    EXPECT_EQ(Text(14, 0), QStringLiteral("14"));
    EXPECT_EQ(Text(0, 1), QStringLiteral("admin"));
    EXPECT_EQ(Text(0, 2), QStringLiteral("********"));
    EXPECT_EQ(Text(1, 1), QString());
    EXPECT_EQ(m_grid->horizontalHeaderItem(6)->text(), QStringLiteral("Search Channel"));
    m_grid->ToggleLabels(6);
    EXPECT_EQ(m_grid->horizontalHeaderItem(6)->text(), QStringLiteral("Search Camera"));
    EXPECT_EQ(m_grid->columnWidth(6), 200);
    // Icons fit while their right end stays 22 pixels inside the cell.
    EXPECT_EQ(CUserAuthorityGrid::VisibleIcons(168, 8), 8);
    EXPECT_EQ(CUserAuthorityGrid::VisibleIcons(150, 7), 7);
    EXPECT_EQ(CUserAuthorityGrid::VisibleIcons(100, 8), 4);
}

TEST_F(UserAuthorityGridTest, ANewUserGetsAllHoursAndCamerasButNoPassword)
{
    TypeInto(3, CUserAuthorityGrid::kNameColumn, QStringLiteral("guard"));
    const DvrUserRecord& user = System().users[3];
    EXPECT_EQ(QByteArray(user.name, 5), QByteArray("guard"));
    EXPECT_EQ(user.password[0], 0);
    EXPECT_EQ(System().timeLimits[3], 0xFFFFFFu);
    EXPECT_EQ(user.searchCameras, 0x00FF);
    EXPECT_EQ(user.viewCameras, 0x00FF);
    EXPECT_EQ(Text(3, 1), QStringLiteral("guard"));
    // Without the rights the masks are not shown, nor edited.
    EXPECT_EQ(Text(3, 5), QString());
    EXPECT_EQ(Text(3, 6), QString());
    EXPECT_EQ(Text(3, 7), QString());
    EXPECT_EQ(m_grid->ClickCell(3, CUserAuthorityGrid::kTimeColumn), nullptr);

    // Local Search and Time Limit, network View and Log View.
    Commit(3, CUserAuthorityGrid::kLocalColumn, 0x82);
    Commit(3, CUserAuthorityGrid::kNetworkColumn, 0x14);
    EXPECT_EQ(user.rights, kLocalSearch | kLocalTimeLimit | kNetView | kNetLogView);
    EXPECT_EQ(user.rights & (1u << 19), 0u);
    EXPECT_EQ(Text(3, 5), QStringLiteral("*"));
    EXPECT_EQ(Text(3, 6), QStringLiteral("*"));
    EXPECT_EQ(Text(3, 7), QStringLiteral("*"));
    Commit(3, CUserAuthorityGrid::kViewColumn, 0x0B);
    EXPECT_EQ(user.viewCameras, 0x000B);
    EXPECT_EQ(Text(3, 7), QStringLiteral("1-2,4"));
    Commit(3, CUserAuthorityGrid::kTimeColumn, 0x0000FF);
    EXPECT_EQ(Text(3, 5), QStringLiteral("0-7"));

    // The password: digits only, never the masked text.
    TypeInto(3, CUserAuthorityGrid::kPasswordColumn, QStringLiteral("12ab34"));
    EXPECT_EQ(QByteArray(user.password, 4), QByteArray("1234"));
    EXPECT_EQ(user.password[4], 0);
    // An empty password changes nothing.
    TypeInto(3, CUserAuthorityGrid::kPasswordColumn, QString());
    EXPECT_EQ(QByteArray(user.password, 4), QByteArray("1234"));

    // Emptying the name frees the row; the time limit stays.
    QWidget* editor = m_grid->ClickCell(3, CUserAuthorityGrid::kNameColumn);
    ASSERT_NE(editor, nullptr);
    static_cast<CCellEdit*>(editor)->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(user.IsFree());
    EXPECT_EQ(user.rights, 0u);
    EXPECT_EQ(System().timeLimits[3], 0xFFu);
    EXPECT_EQ(Text(3, 2), QString());
}

TEST_F(UserAuthorityGridTest, EditsThatAreRefused)
{
    // A free row takes only a name.
    for (int column = 2; column < CUserAuthorityGrid::kColumnCount; ++column)
        EXPECT_EQ(m_grid->ClickCell(5, column), nullptr) << column;
    // The first account takes only a password.
    for (int column = 0; column < CUserAuthorityGrid::kColumnCount; ++column)
        EXPECT_EQ(m_grid->ClickCell(0, column) != nullptr, column == CUserAuthorityGrid::kPasswordColumn) << column;
    TypeInto(0, CUserAuthorityGrid::kPasswordColumn, QStringLiteral("5678"));
    EXPECT_EQ(QByteArray(System().users[0].password, 4), QByteArray("5678"));

    // An 8-character name is shown whole and keeps off the password.
    TypeInto(2, CUserAuthorityGrid::kNameColumn, QStringLiteral("operator"));
    EXPECT_EQ(Text(2, 1), QStringLiteral("operator"));
    EXPECT_EQ(System().users[2].password[0], 0);

    // A locked system part opens nothing.
    m_dvr.info.systemLocked = 1;
    EXPECT_EQ(m_grid->ClickCell(2, CUserAuthorityGrid::kNameColumn), nullptr);
    EXPECT_EQ(m_grid->ClickCell(0, CUserAuthorityGrid::kPasswordColumn), nullptr);
}

TEST(IpAddressListTest, FirstAddressGoesToTheTopAndClearingMovesUp)
{
    GridRecorder page;
    DvrConfigBlock block{};
    DvrSystemConfig& system = SystemConfig(block);
    system.alarmServers[1] = 0x0A000003;  // row 3
    system.alarmServers[3] = 0x0A000005;  // row 5
    auto* list = new CIpAddressList(&page);
    list->Setup(QRect(10, 10, 150, 88), page.font());
    list->SetBlock(&block);
    list->Refill();
    EXPECT_EQ(system.alarmServer1, 0x0A000003u);
    EXPECT_EQ(system.alarmServers[0], 0x0A000005u);
    EXPECT_EQ(system.alarmServers[3], 0u);
    // Octets from the left; the last one in the rightmost segment.
    EXPECT_GT(list->OctetRect(0, 1).left(), list->OctetRect(0, 0).left());
    EXPECT_EQ(list->OctetRect(0, 3).right(), 149);

    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // A click on an empty row adds at the first empty row.
    CCellIpEditor* editor = list->ClickAt(QPoint(20, 4 * 16 + 5));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("192.168.0.9"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(system.alarmServers[1], 0xC0A80009u);
    // Clearing row 1 moves rows 2 and 3 up.
    editor = list->ClickAt(QPoint(20, 5));
    ASSERT_NE(editor, nullptr);
    editor->SetAddress(0);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(list->Address(0), 0x0A000005u);
    EXPECT_EQ(list->Address(1), 0xC0A80009u);
    EXPECT_EQ(list->Address(2), 0u);

    // Locked: no editor.
    list->SetLocked(true);
    EXPECT_EQ(list->ClickAt(QPoint(20, 5)), nullptr);
}

TEST(SystemChoiceTablesTest, ValuesAndTexts)
{
    auto values = [](const QList<SystemChoice>& list) {
        std::vector<int> v;
        for (const SystemChoice& c : list)
            v.push_back(c.value);
        return v;
    };
    EXPECT_EQ(values(BroadcastChoices()), (std::vector<int>{0, 25, 50, 150, 200, 1000, 3450, 4500, 10000}));
    EXPECT_EQ(values(FileDeleteChoices()), (std::vector<int>{0, 32767, 8, 15, 22, 31, 183}));
    EXPECT_EQ(values(KeylockChoices()), (std::vector<int>{0, 3, 5, 10, 20, 30, 60}));
    EXPECT_EQ(values(SerialDeviceChoices()), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(values(SensorPortChoices()), (std::vector<int>{0, 1}));
    EXPECT_EQ(values(DstZoneChoices()), (std::vector<int>{0, 1, 2, 3}));
    const QList<SystemChoice> zones = TimeZoneChoices();
    ASSERT_EQ(zones.size(), 33);
    EXPECT_EQ(zones[13].value, 0);
    EXPECT_EQ(zones[13].text, QStringLiteral("GMT-00:00"));
    EXPECT_EQ(zones[22].text, QStringLiteral("GMT+05:45"));
    EXPECT_EQ(zones[0].text, QStringLiteral("GMT-12:00"));
    EXPECT_EQ(FileDeleteChoices()[6].text, QStringLiteral("Automatic (6 Month)"));
    EXPECT_EQ(KeylockChoices()[1].text, QStringLiteral("3 Min"));
    EXPECT_EQ(SerialDeviceChoices()[5].text, QStringLiteral("Ethernet:RS-232"));
    EXPECT_EQ(SensorPortChoices()[0].text, QStringLiteral("Internal"));
    EXPECT_EQ(FormatPortPair(0), QStringLiteral("2710(2711)"));
    EXPECT_EQ(FormatPortPair(5000), QStringLiteral("5000(5001)"));
    EXPECT_EQ(FormatPaddedAddress(0xC0A80009), QStringLiteral("192.168.  0.  9"));
}

}  // namespace
