#include "mainframe/MainFrame.h"

#include "base/BrowserModule.h"
#include "base/FileChoosers.h"
#include "base/FolderLayout.h"
#include "base/HelperPreferences.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MessagePumps.h"
#include "base/NamedFolders.h"
#include "base/Product.h"
#include "base/TrackedJob.h"
#include "base/Utilities.h"
#include "documents/DocManager.h"
#include "documents/Document.h"
#include "documents/DocumentArea.h"
#include "documents/EditorsDoc.h"
#include "documents/EditorsView.h"
#include "documents/SessionBackups.h"
#include "editor/EditorTyping.h"
#include "editor/SourceEdit.h"
#include "help/HelpIndexLoader.h"
#include "languages/csharp/DotNetTypeInfo.h"
#include "mainframe/CommandIds.h"
#include "mainframe/FullScreen.h"
#include "mainframe/HotKeyFile.h"
#include "mainframe/KindMenus.h"
#include "mainframe/LockKeyPanes.h"
#include "mainframe/MDITabClient.h"
#include "mainframe/MDITabStrip.h"
#include "mainframe/MainFrameProtocol.h"
#include "mainframe/MainMenus.h"
#include "mainframe/MenuModel.h"
#include "mainframe/ScriptToolBars.h"
#include "mainframe/StatusMessagePane.h"
#include "mainframe/ViewCommands.h"
#include "mainframe/WindowPlacement.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "platform/PathHelpers.h"
#include "platform/Profile.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/application/Command.h"
#include "scripting/ui/Menu.h"
#include "tools/MacroRecorder.h"
#include "tools/OutputEditPanel.h"
#include "tools/OutputTabPanel.h"
#include "workspace/panel/WorkspaceBar.h"
#include "workspace/project/ProjectHolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView SettingsSection = u"Settings";

struct StatusPaneLayout {
    const char16_t* text;
    // The widest texts the pane shows, '|' between them: the pane is as wide
    // as the widest, so that no text is cut or runs into the next pane. A
    // '0' stands for the font's widest digit. Null: the pane stretches.
    const char16_t* widest;
    const char16_t* toolTip;
};

const std::array<StatusPaneLayout, CMainFrame::StatusPaneCount>& StatusPaneLayouts()
{
    static const std::array<StatusPaneLayout, CMainFrame::StatusPaneCount> layouts = { {
        { u"", nullptr, u"" },
        // Lines and columns of up to seven digits (a column of a line of 10^6 characters).
        { u"", u"Ln 0000000, Col 0000000", u"Insertion Caret Line Number and Column" },
        { u"", u"WIN|UNIX|MAC", u"Operating System File Type" },
        { u"CAP", u"CAP", u"Caps Shift Lock Status" },
        { u"NUM", u"NUM", u"Num Shift Lock Status" },
        { u"SCRL", u"SCRL", u"Scroll Lock Status" },
        { u"OVR", u"OVR", u"Overwrite/Insert Key Status" },
        { u"READ", u"READ", u"File Read Only Status" },
        { u"REC", u"REC", u"Record Macro Status" },
    } };
    return layouts;
}

// The width in the label's font of the widest of the texts, with the room
// its frame and margins take.
int PaneWidth(const QLabel& pane, QStringView widest)
{
    const QFontMetrics metrics = pane.fontMetrics();
    QChar widestDigit = u'0';
    for (QChar digit = u'1'; digit <= u'9'; digit = QChar(digit.unicode() + 1)) {
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widestDigit))
            widestDigit = digit;
    }
    int width = 0;
    for (QStringView text : widest.split(u'|')) {
        QString shown = text.toString();
        shown.replace(u'0', widestDigit);
        width = std::max(width, metrics.horizontalAdvance(shown));
    }
    return width + 2 * pane.frameWidth() + 2 * pane.margin() + 8;
}

} // namespace

CMainFrame::CMainFrame(
    platform::Profile& profile, CFramePreferences& preferences, const QString& outputFolder)
    : m_profile(profile)
    , m_preferences(preferences)
{
    // The hot keys of tools load before anything else, so that the menus
    // and bars built next can show them.
    LoadHotKeys();
    setObjectName(u"TavelinPrimeWindow"_s);
    setAcceptDrops(true);
    m_titleParts[0] = ProductName.toString();
    m_protocol = std::make_unique<CMainFrameProtocol>(*this);
    // The document area: editor and browser windows open here.
    m_documentArea = new QMdiArea(this);
    m_documentArea->setObjectName(u"MDIClient"_s);
    setCentralWidget(m_documentArea);
    m_tabClient = new CMDITabClient(*this, *m_documentArea);
    // Only an editor has a caret: any other window coming forward empties the
    // caret pane rather than leaving an editor's old place there.
    connect(m_documentArea, &QMdiArea::subWindowActivated, this, [this] {
        ShowMenusOfActiveKind();
        const CDocumentView* view = ActiveDocumentView();
        if (!view || !view->IsSourceEditor())
            SetStatusPaneText(1, QString());
    });
    if (m_preferences.mdiTabsAttached)
        m_tabClient->Attach(m_preferences.mdiTabStyle);
    m_fullScreenState = std::make_unique<CFullScreenState>(m_profile);
    SetFullScreenLink({ [this] { return m_fullScreenState->IsOn(); },
        [this] {
            if (!m_fullScreenState->IsOn())
                ToggleFullScreen();
        },
        [this] { m_fullScreenState->Leave(); } });
    // A focused toolbar text control is asked first for every command, then the active view.
    ConnectScriptToolBars();
    m_viewCommands = std::make_unique<CActiveViewCommands>(*this);
    m_router.AddTarget(m_viewCommands.get());
    CreateMenus();
    CreateStatusBar();
    setDockNestingEnabled(true);
    CreateMainToolBar();
    ConnectToolBar(m_mainToolBar);
    // The window tabs attach to the document area here when "MDITabsAttached" is on, once they exist.
    m_outputPanel = new COutputTabPanel(outputFolder, this);
    CreatePanels();
    RegisterFrameCommands();
    // Script hot keys reach every window of the program before its own keys do.
    qApp->installEventFilter(new CHotKeyFilter(
        m_scriptCommands, [this](int id) { m_router.Execute(id); }, this));
    // The .NET type information for C# completion; the runtime starts at its first query.
    m_dotNetTypeInfo = CreateDotNetTypeInfo();
    UpdateFrameTitle();
}

CMainFrame::~CMainFrame()
{
    // The windows that close with the frame make no menus come and go.
    m_documentArea->disconnect(this);
    if (ScriptMenuHost() == m_menus.get())
        SetScriptMenuHost(nullptr);
    for (const QString& path : std::as_const(m_deleteAtExit))
        QFile::remove(path);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(u"StatusBar"_s);
    bar->setProperty(ControlBarIdProperty, StatusBarId);
    for (int i = 0; i < StatusPaneCount; ++i) {
        const StatusPaneLayout& layout = StatusPaneLayouts()[i];
        auto* pane = i == 0 ? new CStatusMessagePane(bar) : new QLabel(QString::fromUtf16(layout.text), bar);
        pane->setObjectName(u"StatusPane%1"_s.arg(i));
        pane->setToolTip(QString::fromUtf16(layout.toolTip));
        if (layout.widest)
            pane->setFixedWidth(PaneWidth(*pane, layout.widest));
        if (i == 0)
            bar->addWidget(pane, 1);
        else
            bar->addPermanentWidget(pane);
        m_panes[i] = pane;
    }
    // CAP, NUM and SCRL follow the keyboard; READ follows the active editor.
    m_lockKeyPanes = new CLockKeyPanes({ m_panes[3], m_panes[4], m_panes[5] }, this);
    m_panes[7]->setEnabled(false);
    SetMacroRecordPane(false);
    // The overwrite pane shows the editors' overwrite mode (the editor's links tell it of changes).
    m_panes[6]->setEnabled(CEditorTyping::IsOverwriteMode());
}

void CMainFrame::CreatePanels()
{
    m_outputPanel->setProperty(ControlBarIdProperty, GetControlBarId(u"Output Panel"_s));
    addDockWidget(Qt::BottomDockWidgetArea, m_outputPanel);
    m_workspacePanel = new QDockWidget(u"Workspace Panel"_s, this);
    m_workspacePanel->setObjectName(u"Workspace Panel"_s);
    m_workspacePanel->setProperty(ControlBarIdProperty, GetControlBarId(u"Workspace Panel"_s));
    m_workspaceBar = new CWorkspaceBar(m_workspacePanel);
    m_workspacePanel->setWidget(m_workspaceBar);
    addDockWidget(Qt::LeftDockWidgetArea, m_workspacePanel);
    const int outputWidth = m_profile.GetInt(SettingsSection, u"OutputWindowWidth", 0);
    const int outputHeight = m_profile.GetInt(SettingsSection, u"OutputWindowHeight", 0);
    resizeDocks(
        { m_outputPanel }, { outputWidth > 0 && outputHeight > 0 ? outputHeight : 200 }, Qt::Vertical);
    const int projectWidth = m_profile.GetInt(SettingsSection, u"ProjectWindowWidth", 0);
    const int projectHeight = m_profile.GetInt(SettingsSection, u"ProjectWindowHeight", 0);
    // Without stored sizes the panels take a usual share of the window.
    resizeDocks(
        { m_workspacePanel }, { projectWidth > 0 && projectHeight > 0 ? projectWidth : 240 }, Qt::Horizontal);
    m_outputPanel->setVisible(m_preferences.showOutputPanel);
    m_workspacePanel->setVisible(m_preferences.showProjectPanel);
    for (QDockWidget* panel : { static_cast<QDockWidget*>(m_outputPanel), m_workspacePanel }) {
        connect(panel, &QDockWidget::topLevelChanged, this, [this, panel](bool floating) {
            // Qt places the floated panel after this signal: look once it is there.
            if (floating)
                QTimer::singleShot(0, panel, [this, panel] { KeepWindowTabsUncovered(panel); });
        });
    }
}

void CMainFrame::KeepWindowTabsUncovered(QDockWidget* panel)
{
    const CMDITabStrip* strip = m_tabClient->IsAttached() ? m_tabClient->Strip() : nullptr;
    if (!panel->isFloating() || !strip || !strip->isVisible())
        return;
    const QRect own = strip->TabsRect();
    const QRect tabs(strip->mapToGlobal(own.topLeft()), own.size());
    QRect frame = panel->frameGeometry();
    if (!frame.intersects(tabs))
        return;
    const int highest = geometry().top();
    frame.moveBottom(tabs.top() - 1);
    if (frame.top() < highest)
        frame.setTop(highest);
    const QSize border = panel->frameGeometry().size() - panel->size();
    panel->move(frame.topLeft());
    panel->resize(frame.width() - border.width(), std::max(frame.height() - border.height(), 1));
}

void CMainFrame::SetStateText(const QString& text, int index)
{
    if (index < 0 || index >= int(m_titleParts.size()))
        return;
    m_titleParts[index] = index == 1 ? (text.size() < 3 ? QString() : text.mid(2)) : text;
    UpdateFrameTitle();
}

QString CMainFrame::TitlePart(int index) const
{
    return index >= 0 && index < int(m_titleParts.size()) ? m_titleParts[index] : QString();
}

void CMainFrame::UpdateFrameTitle()
{
    const QString title = m_titleParts[0] + m_titleParts[1] + m_titleParts[2] + m_titleParts[3];
    if (windowTitle() != title)
        setWindowTitle(title);
}

void CMainFrame::SetStatusText(const QString& text)
{
    SetStatusPaneText(0, text);
}

void CMainFrame::SetStatusPaneText(int pane, const QString& text)
{
    if (pane >= 0 && pane < StatusPaneCount)
        m_panes[pane]->setText(text);
}

QString CMainFrame::StatusPaneText(int pane) const
{
    return pane >= 0 && pane < StatusPaneCount ? m_panes[pane]->text() : QString();
}

void CMainFrame::SetStatusPaneEnabled(int pane, bool enabled)
{
    if (pane >= 0 && pane < StatusPaneCount)
        m_panes[pane]->setEnabled(enabled);
}

void CMainFrame::UpdateReadOnlyPane()
{
    const auto* view = dynamic_cast<const CEditorsView*>(ActiveDocumentView());
    m_panes[7]->setEnabled(view && view->IsEditingDisabledForUpdate());
}

void CMainFrame::SetMacroRecordPane(bool on)
{
    m_panes[8]->setEnabled(on);
}

void CMainFrame::ApplyOutputFont(const QFont& font)
{
    for (int i = 0; i < m_outputPanel->PageCount(); ++i)
        m_outputPanel->Page(i)->SetOutputFont(font);
}

void CMainFrame::ShowOutputPanel(bool show)
{
    m_outputPanel->setVisible(show);
    m_preferences.showOutputPanel = show;
}

void CMainFrame::ShowWorkspacePanel(bool show)
{
    if (m_workspacePanel->isVisible() == show)
        return;
    setUpdatesEnabled(false);
    m_workspacePanel->setVisible(show);
    FitWorkspacePanel();
    m_preferences.showProjectPanel = show;
    setUpdatesEnabled(true);
    // Multi-row window tabs lay themselves out again here once they exist.
}

int CMainFrame::GetControlBarId(const QString& name)
{
    return ::GetControlBarId(name, m_sessionBarIds);
}

void CMainFrame::DeleteFileLater(const QString& path)
{
    if (!QFile::remove(path) && QFile::exists(path) && !m_deleteAtExit.contains(path))
        m_deleteAtExit << path;
}

void CMainFrame::RecordShutdownError(const QString& text)
{
    m_shutdownErrors << text;
}

namespace {

// A 16 by 16 toolbar picture that `paint` draws, antialiased, on a
// transparent ground.
QIcon PaintedPicture(const std::function<void(QPainter&)>& paint)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    return QIcon(picture);
}

// The picture of the Run button: a green triangle pointing the way the
// program will run. A theme's "media-playback-start" is drawn so pale that
// the enabled button would look greyed, so it is painted here.
QIcon RunPicture()
{
    return PaintedPicture([](QPainter& painter) {
        painter.setPen(QPen(QColor(0x1e, 0x6b, 0x1e), 1));
        painter.setBrush(QColor(0x3c, 0xb0, 0x3c));
        painter.drawPolygon(QPolygonF({ QPointF(3.5, 2.5), QPointF(13.5, 8), QPointF(3.5, 13.5) }));
    });
}

// The picture of the Debug button where the theme has no "debug-run": a
// small bug, seen from above.
QIcon BugPicture()
{
    return PaintedPicture([](QPainter& painter) {
        const QColor outline(0x3a, 0x2a, 0x22);
        painter.setPen(QPen(outline, 1.2));
        for (const qreal side : { -1.0, 1.0 }) {
            const auto x = [side](qreal offset) { return 8 + side * offset; };
            painter.drawLine(QPointF(x(2.5), 6.5), QPointF(x(6), 4.5)); // legs
            painter.drawLine(QPointF(x(3), 9.5), QPointF(x(6.5), 9.5));
            painter.drawLine(QPointF(x(2.5), 12.5), QPointF(x(6), 14.5));
            painter.drawLine(QPointF(x(1), 2.5), QPointF(x(3), 0.5)); // feelers
        }
        painter.setPen(QPen(outline, 1));
        painter.setBrush(outline);
        painter.drawEllipse(QPointF(8, 3.8), 2.2, 1.8); // head
        painter.setBrush(QColor(0xc8, 0x3a, 0x2a));
        painter.drawEllipse(QPointF(8, 10), 3.6, 4.6); // body
        painter.drawLine(QPointF(8, 5.6), QPointF(8, 14.4));
    });
}

// The pictures of Back and Next: a blue arrow pointing the way the page
// history goes. Themes draw theirs so pale that an enabled button would
// look greyed.
QIcon ArrowPicture(Qt::ArrowType direction)
{
    return PaintedPicture([direction](QPainter& painter) {
        if (direction == Qt::RightArrow) {
            painter.translate(16, 0);
            painter.scale(-1, 1);
        }
        painter.setPen(QPen(QColor(0x1a, 0x4a, 0x8a), 1));
        painter.setBrush(QColor(0x3a, 0x7b, 0xd5));
        painter.drawPolygon(QPolygonF({ QPointF(1.5, 8), QPointF(8, 1.5), QPointF(8, 5.5), QPointF(14.5, 5.5),
            QPointF(14.5, 10.5), QPointF(8, 10.5), QPointF(8, 14.5) }));
    });
}

// The theme's icon of the name; Run, Debug, Back and Next have pictures of
// their own where the theme's are missing or too pale.
QIcon ToolBarIcon(const QString& name)
{
    if (name == u"tavelin-run"_s)
        return RunPicture();
    if (name == u"tavelin-back"_s || name == u"tavelin-next"_s)
        return ArrowPicture(name == u"tavelin-back"_s ? Qt::LeftArrow : Qt::RightArrow);
    if (name == u"debug-run"_s && !QIcon::hasThemeIcon(name))
        return BugPicture();
    return QIcon::fromTheme(name);
}

} // namespace

void CMainFrame::CreateMainToolBar()
{
    struct Item {
        int id; // 0: a separator
        const char16_t* text;
        const char16_t* icon;
    };
    // Back and Next go back and forth in the active browser view (a help
    // page, a page of Tools > Open Web Browser); without the browser library
    // there is none, and they stay out.
    static const Item items[] = {
        { 57600, u"New", u"document-new" },
        { 57601, u"Open", u"document-open" },
        { 57603, u"Save", u"document-save" },
        { 57607, u"Print", u"document-print" },
        { 0, nullptr, nullptr },
        { 57635, u"Cut", u"edit-cut" },
        { 57634, u"Copy", u"edit-copy" },
        { 57637, u"Paste", u"edit-paste" },
        { 0, nullptr, nullptr },
        { 57643, u"Undo", u"edit-undo" },
        { 57644, u"Redo", u"edit-redo" },
        { 0, nullptr, nullptr },
        { 40062, u"Find in files", u"system-search" },
        { 40066, u"Find next", u"go-down" },
        { 40067, u"Find previous", u"go-up" },
        { 57636, u"Find", u"edit-find" },
        { 40180, u"Help", u"help-contents" },
        { 0, nullptr, nullptr },
        { cmd::BrowserBack, u"Back", u"tavelin-back" },
        { cmd::BrowserNext, u"Next", u"tavelin-next" },
        { 0, nullptr, nullptr },
        { 32910, u"Compile - Syntax Check", u"tools-check-spelling" },
        { 32915, u"Run", u"tavelin-run" },
        { 40010, u"Run appletviewer", u"applications-development" },
        { 40091, u"Run browser", u"applications-internet" },
        { 32916, u"Debug", u"debug-run" },
        { 40166, u"Stop", u"process-stop" },
        { 0, nullptr, nullptr },
        { 40254, u"Set/Clear breakpoint", u"media-record" },
        { 0, nullptr, nullptr },
        { 40194, u"Show-hide workspace panel", u"view-restore" },
        { 40195, u"Show-hide output panel", u"utilities-terminal" },
        { 40221, u"Clear output", u"edit-clear" },
        { 40392, u"Full Screen", u"view-fullscreen" },
    };
    m_mainToolBar = addToolBar(u"Main Toolbar"_s);
    m_mainToolBar->setObjectName(u"Main Toolbar"_s);
    m_mainToolBar->setProperty(ControlBarIdProperty, MainToolBarId);
    m_mainToolBar->setIconSize(QSize(16, 16));
    const bool browserViews = BrowserModuleAvailable();
    for (const Item& item : items) {
        if (!browserViews && (item.id == cmd::BrowserBack || item.id == cmd::BrowserNext))
            continue;
        if (item.id == 0) {
            m_mainToolBar->addSeparator();
            continue;
        }
        const QString text = QString::fromUtf16(item.text);
        QAction* action = m_mainToolBar->addAction(ToolBarIcon(QString::fromUtf16(item.icon)), text);
        action->setObjectName(u"Command%1"_s.arg(item.id));
        action->setToolTip(text);
        m_router.Bind(action, item.id);
        if (item.id == 40194 || item.id == 40195)
            action->setCheckable(true);
    }
}

void CMainFrame::ActivateFrame(unsigned showCmd)
{
    // Menus and scripts exist now: the menu-load hook may change the main menu.
    const platform::Variant menu(platform::DispatchPtr(new CXMenu(QString(), u".main"_s, menuBar())));
    RunScriptFileWithArg(
        platform::PathHelpers::Join(GetToolsFolder(), u"EventHandlers/File/onLoadMenu.script"_s), menu);
    UpdateToolBarStates();
    if (const std::optional<CWindowPlacement> placement = CWindowPlacement::Load(m_profile, u"Main"_s)) {
        const unsigned show = showCmd == CWindowPlacement::SW_SHOWNORMAL ? placement->showCmd : showCmd;
        placement->Apply(*this, show);
        FitWorkspacePanel();
        return;
    }
    // The first start takes three quarters of the screen, centred.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect normal(0, 0, area.width() * 3 / 4, area.height() * 3 / 4);
    normal.moveCenter(area.center());
    CWindowPlacement placement;
    placement.left = normal.left();
    placement.top = normal.top();
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    placement.Apply(*this, showCmd);
    FitWorkspacePanel();
}

void CMainFrame::FitWorkspacePanel()
{
    // A panel collapsed to almost nothing comes back with a third of the window.
    if (m_workspacePanel->isHidden())
        return;
    const QSize client = m_workspacePanel->widget() ? m_workspacePanel->widget()->size() : QSize();
    if (client.width() >= 30 && client.height() >= 50)
        return;
    const QSize third(width() / 3, height() / 3);
    if (m_workspacePanel->isFloating())
        m_workspacePanel->resize(third);
    else
        resizeDocks({ m_workspacePanel }, { third.width() }, Qt::Horizontal);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (!m_startupComplete || m_shuttingDown)
        return;
    if (!MayEndMacroRecording() || !RunOnPreCleanupScript() || !MayStopRunningJobs()
        || !MayInterruptCommandScripts() || !MayInterruptHelpIndexBuild() || !MayCloseDocuments()
        || !CProjectHolder::Instance().MayCloseProject())
        return;
    m_fullScreenState->Leave();
    m_shuttingDown = true;
    SetMainFrameShuttingDown(true);
    // The project is saved with the editors it remembers while they are still
    // open; the user was asked above whether it may close unsaved.
    CProjectHolder::Instance().SaveAndCloseProject(CProjectHolder::FailedSave::Close);
    // The script timers are cancelled here once they exist. Documents close
    // now, while their windows and the side-file index still stand.
    if (CLanternDocManager* manager = CLanternDocManager::Instance())
        manager->CloseDocuments(true);
    CMacroRecorder::DeleteAll();
    SaveAtClose();
    SaveBarState();
    // The document templates' settings are saved here once they exist.
    RunOnCleanupAndStopScripting();
    // The pop-ups made for scripts go with the script globals.
    m_menus->DestroyScriptMenus();
    FinalShutdown();
    event->accept();
}

bool CMainFrame::MayEndMacroRecording()
{
    if (!CMacroRecorder::Active())
        return true;
    const QString question = ProductName.toString()
        + u" is recording a macro.\nDo you want to end macro recording and exit now?"_s;
    if (platform::DoMessageBox(question, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return false;
    CMacroRecorder::DeleteAll();
    SetMacroRecordPane(false);
    return true;
}

bool CMainFrame::MayStopRunningJobs()
{
    // Jobs get a moment to end by themselves before the user is asked.
    if (TrackedJobCount() == 0)
        return true;
    WaitPumpingMessages(100);
    if (TrackedJobCount() == 0)
        return true;
    const QString question = ProductName.toString()
        + u" is busy either executing a script or has one or \nmore child processes. If you exit now you "
          u"will "
          u"\ninterrupt the current processing. \n\nDo you want to exit now?"_s;
    if (platform::DoMessageBox(question, platform::MB_YESNO) != platform::IDYES)
        return false;
    while (TrackedJobCount() > 0)
        StopLastJob();
    return true;
}

bool CMainFrame::MayInterruptHelpIndexBuild()
{
    if (!IsHelpIndexBuildRunning())
        return true;
    const QString question = ProductName.toString()
        + u" is busy. If you exit now you will \ninterrupt current processing and will likely cause a "
          u"crash.\nDo "
          u"you want to exit now?"_s;
    return platform::DoMessageBox(question, platform::MB_YESNO) == platform::IDYES;
}

bool CMainFrame::MayCloseDocuments()
{
    // Every template may refuse (a document in the middle of a save); then
    // every modified document asks whether to save, and Cancel keeps the program open.
    CLanternDocManager* manager = CLanternDocManager::Instance();
    return !manager || (manager->QueryCloseAllTemplates() && manager->SaveModifiedDocuments(true));
}

bool CMainFrame::MayInterruptCommandScripts()
{
    if (DoCommandsInProgress() == 0)
        return true;
    const QString question = ProductName.toString()
        + u" is busy executing a script. If you exit now you will \ninterrupt current processing and will "
          u"likely cause a crash.\nUnless the script has stopped responding, we recommend that\nyou let it "
          u"finish. Do you want to exit now?"_s;
    return platform::DoMessageBox(question, platform::MB_YESNO) == platform::IDYES;
}

void CMainFrame::SaveAtClose()
{
    m_preferences.showOutputPanel = m_outputPanel->isVisible();
    m_preferences.showProjectPanel = m_workspacePanel->isVisible();
    m_preferences.mdiTabsAttached = m_tabClient->IsAttached();
    DrainPostedMessages();
    SaveWindowState();
}

void CMainFrame::DrainPostedMessages()
{
    // Their records are freed as the taken messages go out of scope.
    platform::MessageHub& hub = platform::MessageHub::Instance();
    for (const platform::MessageId id : { WM_IDE_POST_APP_EVENT, WM_IDE_OUTPUT_TEXT_POSTED,
             WM_IDE_RUN_EVENT_SCRIPT, WM_IDE_DELETE_FILE_LATER, WM_IDE_RUN_SCRIPT_FUNCTION })
        hub.TakePosted(m_protocol->Handle(), id);
}

void CMainFrame::SaveWindowState()
{
    CWindowPlacement::Of(*this).Save(m_profile, u"Main"_s);
    m_profile.WriteInt(SettingsSection, u"OutputWindowWidth", m_outputPanel->width());
    m_profile.WriteInt(SettingsSection, u"OutputWindowHeight", m_outputPanel->height());
    m_profile.WriteInt(SettingsSection, u"ProjectWindowWidth", m_workspacePanel->width());
    m_profile.WriteInt(SettingsSection, u"ProjectWindowHeight", m_workspacePanel->height());
}

void CMainFrame::FinalShutdown()
{
    if (m_finalShutdownDone)
        return;
    m_finalShutdownDone = true;
    // Saved before the errors are reported, so that a failed save is among them.
    SaveHotKeys();
    for (const QString& message : m_outputPanel->SaveAllPages())
        RecordShutdownError(message);
    CloseInfoPanels();
    // Output texts left open in editor windows open in them again at the next start.
    m_outputPanel->RecordEditorWindows(m_profile);
    // Failures elsewhere (a map file the scripting clean-up could not write
    // back) are in the log already and only raise the flag.
    if ((!m_shutdownErrors.isEmpty() || IsShutdownErrorFlagged()) && !m_endingSession) {
        platform::DoMessageBox(
            u"One or more errors has occurred during shut down. Please\nsend the Brackwater.log "
            u"file to the Brackwater support team."_s,
            platform::MB_OK);
    }
    m_workspaceBar->SaveStateAndStopBuilders();
    platform::MessageHub::PumpPending();
    hide();
}

void CMainFrame::EndSession()
{
    if (m_finalShutdownDone)
        return;
    m_shuttingDown = true;
    m_endingSession = true;
    SetMainFrameShuttingDown(true);
    // The placement and panels saved below must be the ones the user had
    // before full screen stretched the window.
    m_fullScreenState->Leave();
    BackUpChangedDocuments();
    CProjectHolder::Instance().SaveAndCloseProject(CProjectHolder::FailedSave::Close);
    // The script timers are cancelled and the document templates' settings
    // saved here once they exist.
    SaveAtClose();
    // The layout is kept at the end of a session too, which the user did not choose.
    SaveBarState();
    if (m_startupComplete)
        RunOnCleanupAndStopScripting();
    FinalShutdown();
}

void CMainFrame::BackUpChangedDocuments()
{
    // Nobody can be asked about unsaved changes when the session ends: the
    // changed documents are copied where the next start offers them back, and
    // the log says where. The files themselves stay as the user last saved them.
    if (GetDataFolder().isEmpty())
        return;
    const QString folder
        = CSessionBackups::OfDataFolder().BackUpChangedDocuments(CEditorsDoc::LiveDocuments());
    if (folder.isEmpty())
        return;
    WriteLogText(
        u"Warning: The session ended with unsaved changes; the changed documents were backed up in \"%1\"\n"_s
            .arg(folder));
}

void CMainFrame::ToggleFullScreen()
{
    CFullScreenState::Parts parts;
    parts.frame = this;
    parts.area = m_documentArea;
    parts.tabArea = m_tabClient->IsAttached() ? centralWidget() : nullptr;
    parts.workspacePanel = m_workspacePanel;
    parts.menuBar = menuBar();
    CFullScreenState::Preferences preferences;
    preferences.showMenuBar = GetNamedPreference(u"Show menu bar in full screen view"_s, true);
    preferences.showMenuAndToolBars
        = GetNamedPreference(u"Show menu bar and tool bars in full screen view"_s, false);
    preferences.showCloseWindow = GetNamedPreference(u"Show 'close' window in full screen view"_s, true);
    m_fullScreenState->Toggle(parts, preferences);
}

int CMainFrame::CommandTabIndex() const
{
    const CMDITabStrip* strip = m_tabClient->Strip();
    if (!strip)
        return -1;
    return strip->MenuTabIndex() >= 0 ? strip->MenuTabIndex() : strip->CurrentIndex();
}

void CMainFrame::MoveMDITab(int from, int to)
{
    const int last = m_tabClient->TabCount() - 1;
    if (last <= 0 || from == to)
        return;
    m_tabClient->MoveTab(from, to < 0 || to > last ? last : to);
}
