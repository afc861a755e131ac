#include "mainframe/BarLayout.h"

#include "FrameTestSupport.h"
#include "base/FolderLayout.h"
#include "mainframe/WindowPlacement.h"
#include "platform/automation/Variant.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"
#include "support/TestSupport.h"
#include "tools/OutputTabPanel.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QStatusBar>
#include <QToolBar>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// A data folder of its own, so the map files of the bar layout live there;
// the map-file store is emptied (and saved) when the test ends.
class DataFolderScope {
public:
    explicit DataFolderScope(const QString& data)
    {
        FreeMapFileStore();
        CFolderLayout layout = CFolderLayout::Current();
        m_previous = layout;
        layout.data = data;
        CFolderLayout::Publish(layout);
    }
    ~DataFolderScope()
    {
        FreeMapFileStore();
        CFolderLayout::Publish(m_previous);
    }

private:
    CFolderLayout m_previous;
};

int MapInt(const QString& mapName, const QString& key)
{
    const std::shared_ptr<CMapFile> map = GetMapFile(false, mapName, false);
    const std::optional<platform::Variant> value = map ? map->Lookup(key) : std::nullopt;
    return value ? value->Resolved().IntValue() : -99;
}

} // namespace

TEST(BarLayout, NamedBarsGetStableIdsFrom59425)
{
    QTemporaryDir data;
    {
        DataFolderScope scope(data.path());
        std::map<QString, int> session;
        EXPECT_EQ(GetControlBarId(u"Output Panel"_s, session), 59425);
        EXPECT_EQ(GetControlBarId(u"Workspace Panel"_s, session), 59426);
        EXPECT_EQ(GetControlBarId(u"Output Panel"_s, session), 59425);
        EXPECT_EQ(MapInt(u"RestoreState.map"_s, u"NextChildWindowID"_s), 59427);
        EXPECT_TRUE(session.empty());
    }
    {
        DataFolderScope scope(data.path());
        std::map<QString, int> session;
        EXPECT_EQ(GetControlBarId(u"My Panel"_s, session), 59427) << "ids are never handed out twice";
        EXPECT_EQ(GetControlBarId(u"Workspace Panel"_s, session), 59426);
    }
    // Without a map file every bar still gets an id of its own.
    DataFolderScope scope(data.filePath(u"file-not-folder/x"_s));
    testsupport::WriteFile(data.filePath(u"file-not-folder"_s), "");
    std::map<QString, int> session;
    EXPECT_EQ(GetControlBarId(u"a"_s, session), 59425);
    EXPECT_EQ(GetControlBarId(u"b"_s, session), 59426);
    EXPECT_EQ(GetControlBarId(u"a"_s, session), 59425);
}

TEST(BarLayout, ADamagedIdMapStillGivesEveryBarAnIdOfItsOwn)
{
    QTemporaryDir data;
    DataFolderScope scope(data.path());
    const std::shared_ptr<CMapFile> map = GetMapFile(false, u"RestoreState.map"_s, true);
    ASSERT_TRUE(map);
    // The next id was lost, another was written over with text, and one name
    // holds a value that is no number.
    map->SetValue(u"Output Panel"_s, platform::Variant(qint32(59425)));
    map->SetValue(u"Workspace Panel"_s, platform::Variant(qint32(59426)));
    map->SetValue(u"Info"_s, platform::Variant(u"not a number"_s));
    std::map<QString, int> session;
    std::set<int> ids { GetControlBarId(u"Output Panel"_s, session),
        GetControlBarId(u"Workspace Panel"_s, session), GetControlBarId(u"Info"_s, session),
        GetControlBarId(u"New Panel"_s, session) };
    EXPECT_EQ(ids.size(), 4u) << "no two bars share an id";
    map->SetValue(u"NextChildWindowID"_s, platform::Variant(u"damaged"_s));
    const int next = GetControlBarId(u"Newer Panel"_s, session);
    EXPECT_FALSE(ids.contains(next));
    EXPECT_GE(next, 59425) << "bar ids stay in the control-bar range";
    EXPECT_EQ(GetControlBarId(u"Info"_s, session), GetControlBarId(u"Info"_s, session)) << "and stay stable";
}

TEST(BarLayout, ValuesAtTheEdgesOfTheNumbersGiveDistinctIdsAndPlacesOnTheScreen)
{
    QTemporaryDir data;
    DataFolderScope scope(data.path());
    const std::shared_ptr<CMapFile> map = GetMapFile(false, u"RestoreState.map"_s, true);
    ASSERT_TRUE(map);
    map->SetValue(u"NextChildWindowID"_s, platform::Variant(qint32(2147483647)));
    std::map<QString, int> session;
    const std::set<int> ids { GetControlBarId(u"a"_s, session), GetControlBarId(u"b"_s, session),
        GetControlBarId(u"c"_s, session) };
    EXPECT_EQ(ids.size(), 3u) << "no two bars share an id";
    EXPECT_GE(*ids.begin(), 59425);

    testsupport::WriteFile(data.filePath(u"Tavelin Prime ToolBarStates.ini"_s),
        "[P-Summary]\nBars=3\nScreenCX=1\nScreenCY=-2147483648\n"
        "[P-Bar0]\nBarName=x\nScaleBar=1\nDocking=1\nMRUDockLeftPos=-2147483648\nMRUDockRightPos=100\n"
        "[P-Bar1]\nBarName=Workspace Panel\nScaleBar=1\nDocking=1\nMRUDockLeftPos=-2147483648\n"
        "MRUDockRightPos=2147483647\n"
        "[P-Bar2]\nBarName=y\nScaleBar=1\nFloating=1\nXPos=2147483647\nYPos=-2147483648\n"
        "MRUFloatWidth=2147483647\nMRUFloatHeight=-2147483648\n");
    CBarStateStore store;
    ASSERT_TRUE(store.Open(u"Tavelin Prime ToolBarStates"_s));
    const CDockState state = LoadDockState(store, u"P"_s, QSize(1000, 800));
    ASSERT_EQ(state.bars.size(), 3u);
    const QRect screen(-1, -1, 1002, 802);
    for (const CBarRecord& record : state.bars) {
        SCOPED_TRACE(record.name.toStdString());
        EXPECT_TRUE(screen.contains(record.position));
        EXPECT_TRUE(screen.contains(record.mruDockRect.topLeft()));
        EXPECT_GE(record.mruDockRect.width(), 0);
        EXPECT_GE(record.floatWidth, 0);
        EXPECT_GE(record.floatHeight, 0);
    }
    EXPECT_GE(state.bars[1].mruDockRect.width(), 50);
}

TEST(BarLayout, RecordsReadTheirDefaultsScaleToTheScreenAndStayOnIt)
{
    QTemporaryDir data;
    DataFolderScope scope(data.path());
    testsupport::WriteFile(data.filePath(u"Tavelin Prime ToolBarStates.ini"_s),
        "[P-Summary]\nBars=3\nScreenCX=2000\nScreenCY=1000\n"
        "[P-Bar0]\nBarID=59425\nBarName=Output Panel\nScaleBar=1\nXPos=1000\nYPos=500\nFloating=1\n"
        "MRUFloatWidth=300\nMRUFloatHeight=200\n"
        "[P-Bar1]\nBarID=59392\nBarName=Main Toolbar\nXPos=1900\nYPos=-5000\nVisible=0\n"
        "[P-Bar2]\nBarID=x\nBarName=Workspace Panel\nScaleBar=1\nDocking=1\nMRUDockLeftPos=10\n"
        "MRUDockRightPos=20\nBars=99999999\n");
    CBarStateStore store;
    ASSERT_TRUE(store.Open(u"Tavelin Prime ToolBarStates"_s));
    EXPECT_FALSE(store.LegacyIniPath().isEmpty()) << "the map did not exist: the older file is read";
    const CDockState state = LoadDockState(store, u"P"_s, QSize(1000, 800));
    ASSERT_EQ(state.bars.size(), 3u);
    EXPECT_TRUE(state.Scaling());
    const CBarRecord& output = state.bars[0];
    EXPECT_EQ(output.position, QPoint(500, 400)) << "scaled by the change of screen size";
    EXPECT_EQ(QSize(output.floatWidth, output.floatHeight), QSize(300, 200));
    EXPECT_TRUE(output.visible);
    EXPECT_TRUE(output.horizontal);
    const CBarRecord& toolBar = state.bars[1];
    EXPECT_EQ(toolBar.position, QPoint(968, -1)) << "toolbars are not scaled, only kept on the screen";
    EXPECT_FALSE(toolBar.visible);
    EXPECT_EQ(toolBar.mruWidth, CBarRecord::DefaultWidth);
    const CBarRecord& workspace = state.bars[2];
    EXPECT_EQ(workspace.barId, 0) << "a value that is no number reads as its default";
    EXPECT_GE(workspace.mruDockRect.width(), 50) << "a workspace panel is never narrower than 50 when docked";
    EXPECT_LE(workspace.containedBars.size(), 4096u);
    EXPECT_EQ(state.FindBarInfoByName(u"Output Panel"_s), &output);
}

TEST(BarLayout, SavedRecordsAreContiguousAndTheOlderFileGoes)
{
    QTemporaryDir data;
    DataFolderScope scope(data.path());
    const QString ini = data.filePath(u"Tavelin Prime ToolBarStates.ini"_s);
    testsupport::WriteFile(ini, "[P-Summary]\nBars=0\n");
    CBarStateStore store;
    ASSERT_TRUE(store.Open(u"Tavelin Prime ToolBarStates"_s));
    CDockState state;
    state.currentScreen = QSize(1280, 1024);
    CBarRecord dockBar;
    dockBar.dockBar = true;
    dockBar.containedBars = { 59425 };
    CBarRecord hidden;
    hidden.barId = 59426;
    hidden.name = u"Workspace Panel"_s;
    hidden.visible = false;
    hidden.position = QPoint(5, 6);
    state.bars = { dockBar, hidden, dockBar };
    store.RemoveAll();
    SaveDockState(store, u"P"_s, state);
    store.DropLegacyIni();
    EXPECT_FALSE(QFileInfo::exists(ini));
    EXPECT_EQ(MapInt(u"Tavelin Prime ToolBarStates.map"_s, u"[P-Summary]Bars"_s), 1);
    EXPECT_EQ(MapInt(u"Tavelin Prime ToolBarStates.map"_s, u"[P-Bar0]BarID"_s), 59426);
    EXPECT_EQ(MapInt(u"Tavelin Prime ToolBarStates.map"_s, u"[P-Bar0]Visible"_s), 0);
    EXPECT_EQ(MapInt(u"Tavelin Prime ToolBarStates.map"_s, u"[P-Bar0]MRUWidth"_s), -99)
        << "a default width is not written";
    EXPECT_EQ(MapInt(u"Tavelin Prime ToolBarStates.map"_s, u"[P-Summary]ScreenCX"_s), 1280);
}

TEST_F(MainFrameFixture, BarLayoutSurvivesANewMainWindow)
{
    QTemporaryDir data;
    DataFolderScope scope(data.path());
    m_frame.reset();
    m_frame = std::make_unique<CMainFrame>(m_profile, m_preferences, m_dir.filePath(u"Output"_s));
    m_frame->LoadBarState();
    m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
    ASSERT_EQ(m_frame->OutputPanel()->property(CMainFrame::ControlBarIdProperty).toInt(), 59425);
    m_frame->OutputPanel()->hide();
    m_frame->WorkspacePanel()->setFloating(true);
    m_frame->WorkspacePanel()->move(120, 130);
    m_frame->WorkspacePanel()->resize(260, 300);
    m_frame->MainToolBar()->hide();
    m_frame->SaveBarState();
    SaveAllMapFiles();
    FreeMapFileStore();
    m_frame.reset();

    m_frame = std::make_unique<CMainFrame>(m_profile, m_preferences, m_dir.filePath(u"Output"_s));
    m_frame->LoadBarState();
    m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
    EXPECT_TRUE(m_frame->OutputPanel()->isHidden());
    EXPECT_FALSE(m_preferences.showOutputPanel);
    EXPECT_TRUE(m_frame->MainToolBar()->isHidden());
    EXPECT_TRUE(m_frame->WorkspacePanel()->isFloating());
    EXPECT_EQ(m_frame->WorkspacePanel()->pos(), QPoint(120, 130));
    EXPECT_EQ(m_frame->WorkspacePanel()->size(), QSize(260, 300));
    const CBarRecord* record = m_frame->DockState().FindBarInfoByName(u"Workspace Panel"_s);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->floating);
    EXPECT_EQ(m_frame->FindControlBarById(59393), m_frame->statusBar());
}
