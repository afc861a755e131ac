/*
 * Hosts the workspace tabs as pages of one stacked area and keeps a button, a label and a visible
 * flag beside each. AddTab and CloseTab change the list, then rebuild the menu and call Relayout,
 * which settles which page is in front whenever the current one is hidden or gone. Positions in
 * m_tabs serve as tab indexes throughout, so they shift when a tab closes. Project events arrive
 * through the listener set in the constructor and are passed on to the tabs. Visibility is read
 * when a tab is added and written back by SaveStateAndStopBuilders.
 */
#include "workspace/panel/WorkspaceBar.h"

#include "base/PanelRequestRecords.h"
#include "base/SettingsProfile.h"
#include "platform/Profile.h"
#include "workspace/ftp/FtpTreeView.h"
#include "workspace/panel/ClassTreeView.h"
#include "workspace/panel/FilesTreeView.h"
#include "workspace/panel/FolderTreeView.h"
#include "workspace/panel/FtpSiteCommands.h"
#include "workspace/panel/OpenWindowsView.h"
#include "workspace/panel/PackageTreeView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Set by the constructor and null again after the destructor, so code outside the class has to
// test it, as OnFolderPreferencesChanged does.
CWorkspaceBar* g_workspaceBar = nullptr;

namespace {

constexpr QStringView VisibilitySection = u"WorkspaceTabsVisible";

QIcon TabPicture(const QString& themeName, QStyle::StandardPixmap fallback, const QWidget& widget)
{
    // The style's standard icon stands in where the icon theme lacks the name.
    return QIcon::fromTheme(themeName, widget.style()->standardIcon(fallback));
}

bool IsFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The tree tabs scripts add by kind; kinds other parts register go first.
std::unique_ptr<IWorkspaceTab> MakeTabOfKind(const CWorkspaceTabDefinition& definition)
{
    // A registered factory's tab is returned as it comes: the Load call below is for the built-in
    // kinds, so a factory has to fill its own tab.
    if (const WorkspaceTabFactory factory = WorkspaceTabKindFactory(definition.kind))
        return factory(definition);
    std::unique_ptr<CProjectView> view;
    switch (definition.kind) {
    case 0:
        view = std::make_unique<CFolderTreeView>(definition.name);
        break;
    case 1:
        view = std::make_unique<CClassTreeView>(definition.name);
        break;
    case 2:
        view = std::make_unique<CFilesTreeView>(definition.name);
        break;
    case 3:
        view = std::make_unique<CPackageTreeView>(definition.name);
        break;
    case 4:
        view = std::make_unique<CFtpTreeView>(definition.name);
        break;
    default:
        // AddTab turns this null into false, before any button or page is made.
        return nullptr;
    }
    view->Load(definition.name, definition.text, definition.path, definition.number);
    return view;
}

} // namespace

CWorkspaceBar::CWorkspaceBar(QWidget* parent)
    : QWidget(parent)
    , m_tabArea(new QStackedWidget(this))
    , m_buttonRow(new QHBoxLayout)
    , m_tabMenu(new QMenu(this))
{
    setObjectName(u"WorkspaceBar"_s);
    m_tabArea->setObjectName(u"WorkspaceTabArea"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    layout->addWidget(m_tabArea, 1);
    m_buttonRow->setContentsMargins(6, 0, 0, 0);
    m_buttonRow->setSpacing(0);
    // The stretch stays the last item of the row and pushes the buttons to the left; AddTab counts
    // on it being there.
    m_buttonRow->addStretch(1);
    layout->addLayout(m_buttonRow);
    // The old form of the visibility entries was keyed by position; it is read once and removed.
    m_oldVisibility.assign(MaxTabs, -1);
    // An entry named "0" is the sign of the positional form; -1 as the default tells a missing
    // entry from a stored 0.
    if (platform::Profile* profile = SettingsProfile();
        profile && profile->GetInt(VisibilitySection, u"0", -1) != -1) {
        // A missing position counts as visible, so once the old form is found none of the 20 slots
        // stays at -1 and VisibleByProfile does not reach the label entries in this run.
        for (int i = 0; i < MaxTabs; ++i)
            m_oldVisibility[std::size_t(i)] = profile->GetInt(VisibilitySection, QString::number(i), 1) != 0;
        profile->DeleteSection(VisibilitySection);
    }
    g_workspaceBar = this;
    SetProjectListener(this);
}

CWorkspaceBar::~CWorkspaceBar()
{
    // Another listener may have taken the place since; only our own registration is withdrawn.
    if (ProjectListener() == this)
        SetProjectListener(nullptr);
    // Background work stops in every tab before the first one is destroyed, and g_workspaceBar is
    // cleared only after that, so the tabs still find the panel while they go.
    for (TabEntry& entry : m_tabs)
        entry.tab->StopWork();
    m_tabs.clear();
    g_workspaceBar = nullptr;
}

// The positional entry wins over the label's. The position must be below MaxTabs, which AddTab
// ensures by its count check. Without a profile or an entry the tab is visible.
bool CWorkspaceBar::VisibleByProfile(const QString& label, int position) const
{
    if (const int old = m_oldVisibility[std::size_t(position)]; old != -1)
        return old != 0;
    const platform::Profile* profile = SettingsProfile();
    return !profile || profile->GetInt(VisibilitySection, label, 1) != 0;
}

void CWorkspaceBar::CreateStandardTabs(const CStandardTabOptions& options)
{
    // The flag is set by the first call, so a second call adds nothing even if its options differ.
    if (std::exchange(m_standardTabsMade, true))
        return;
    const auto addView = [this](std::unique_ptr<CProjectView> view, const QString& label,
                             const QIcon& picture) { AddTab(std::move(view), label, picture); };
    // The help index's Info tab, or the documents folder while there is no help index.
    if (options.showDocuments && !options.documentsFolder.isEmpty()) {
        // The first pair of parentheses fetches the registered factory, the second runs it. A
        // factory that returns null also leads to the Documents tab below.
        std::unique_ptr<IWorkspaceTab> info
            = options.helpIndex && RegisteredInfoTab() ? RegisteredInfoTab()() : nullptr;
        if (info) {
            AddTab(std::move(info), u"Info"_s,
                TabPicture(u"help-contents"_s, QStyle::SP_DialogHelpButton, *this));
        } else {
            auto documents = std::make_unique<CFolderTreeView>(u"Documents"_s);
            documents->Load(u"Documents"_s, u".pdoc"_s, options.documentsFolder, 0);
            addView(std::move(documents), u"Documents"_s,
                TabPicture(u"folder-documents"_s, QStyle::SP_DirIcon, *this));
        }
    }
    if (options.showLibrary && !options.libraryFolder.isEmpty()) {
        auto library = std::make_unique<CClassTreeView>(u"Library"_s);
        library->Load(u"Library"_s, QString(), options.libraryFolder, 0);
        addView(std::move(library), u"Library"_s, TabPicture(u"folder"_s, QStyle::SP_DirIcon, *this));
    }
    if (options.showTools && !options.toolsFolder.isEmpty()) {
        auto tools = std::make_unique<CFolderTreeView>(u"Tools"_s);
        tools->LoadTools();
        addView(std::move(tools), u"Tools"_s,
            TabPicture(u"applications-utilities"_s, QStyle::SP_FileDialogListView, *this));
    }
    // No option governs this tab, so the panel has at least one tab after start-up, though the
    // user may have hidden it.
    auto windows = std::make_unique<COpenWindowsView>();
    windows->LoadOpenWindows();
    addView(std::move(windows), u"Open Windows"_s,
        TabPicture(u"preferences-system-windows"_s, QStyle::SP_TitleBarNormalButton, *this));
    // This folder must exist on disk, whereas the other folder tabs only need a path that is not
    // empty.
    if (options.showProjects && IsFolder(options.myProjectsFolder)) {
        auto projects = std::make_unique<CClassTreeView>(u"Projects"_s);
        projects->Load(u"Projects"_s, QString(), options.myProjectsFolder, 0);
        addView(
            std::move(projects), u"Projects"_s, TabPicture(u"folder-open"_s, QStyle::SP_DirOpenIcon, *this));
    }
    // These three views get no Load call; what they show of the project reaches them through the
    // project events.
    if (options.projectSupport) {
        addView(std::make_unique<CClassTreeView>(u"Class"_s), u"Class"_s,
            TabPicture(u"code-class"_s, QStyle::SP_FileDialogDetailedView, *this));
        addView(std::make_unique<CPackageTreeView>(u"Package"_s), u"Package"_s,
            TabPicture(u"package-x-generic"_s, QStyle::SP_DriveHDIcon, *this));
        addView(std::make_unique<CFilesTreeView>(u"Files"_s), u"Files"_s,
            TabPicture(u"text-x-generic"_s, QStyle::SP_FileIcon, *this));
    }
    if (options.showLayout && !options.layoutFolder.isEmpty()) {
        auto layout = std::make_unique<CFolderTreeView>(u"Layout"_s);
        layout->Load(u"Layout"_s, u".pdoc"_s, options.layoutFolder, 0);
        addView(std::move(layout), u"Layout"_s, TabPicture(u"folder"_s, QStyle::SP_DirIcon, *this));
    }
    // A project that was opened before these tabs existed has already sent its event, so it is
    // repeated for them here.
    if (g_currentProject)
        OnProjectOpened(*g_currentProject);
    // If the first tab is hidden this does nothing, and the front tab that Relayout chose while
    // the tabs were added remains.
    SelectTab(0);
    Relayout();
}

bool CWorkspaceBar::AddTab(std::unique_ptr<IWorkspaceTab> tab, const QString& label, const QIcon& picture)
{
    if (!tab || TabCount() >= MaxTabs)
        return false;
    // Taken before the entry is appended, so it is the index the new tab will have and the slot of
    // its old visibility entry.
    const int position = TabCount();
    QWidget* widget = tab->Widget();
    m_tabArea->addWidget(widget);
    auto* button = new QToolButton(this);
    button->setObjectName(u"WorkspaceTabButton:"_s + label);
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setToolTip(label);
    button->setIcon(picture);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(22, 24);
    if (picture.isNull())
        button->setText(label.left(2));
    // Inserts before the trailing stretch: with two buttons the row counts three items, and the
    // new button goes in at 2, after both.
    m_buttonRow->insertWidget(m_buttonRow->count() - 1, button);
    // The page is captured instead of the index, because closing an earlier tab shifts the
    // indexes; the click looks up where the page is now.
    connect(button, &QToolButton::clicked, this, [this, widget] {
        for (int i = 0; i < TabCount(); ++i)
            if (m_tabs[std::size_t(i)].tab->Widget() == widget)
                SelectTab(i);
    });
    m_tabs.push_back({ std::move(tab), label, button, VisibleByProfile(label, position) });
    RebuildMenu();
    Relayout();
    return true;
}

bool CWorkspaceBar::AddTab(const CWorkspaceTabDefinition& definition)
{
    if (TabCount() >= MaxTabs)
        return false;
    std::unique_ptr<IWorkspaceTab> tab = MakeTabOfKind(definition);
    if (!tab)
        return false;
    QIcon picture = definition.imagePath.isEmpty() ? QIcon() : QIcon(definition.imagePath);
    if (picture.isNull())
        picture = TabPicture(u"folder"_s, QStyle::SP_DirIcon, *this);
    // If no tab was in front this is -1, and the choice Relayout makes while adding the new tab is
    // left alone.
    const int before = m_currentTab;
    if (!AddTab(std::move(tab), definition.name, picture))
        return false;
    if (before >= 0)
        ShowTab(before);
    return true;
}

void CWorkspaceBar::CloseTab(int index)
{
    if (index < 0 || index >= TabCount())
        return;
    // The entry leaves the list before its work is stopped and it is destroyed, so nothing called
    // meanwhile can find the closing tab by index.
    TabEntry entry = std::move(m_tabs[std::size_t(index)]);
    m_tabs.erase(m_tabs.begin() + index);
    entry.tab->StopWork();
    delete entry.button;
    // Keeps the front on the same tab: with tab 3 in front, closing tab 1 makes it 2. Closing the
    // front tab itself gives -1, and Relayout then brings the first visible tab forward, not the
    // neighbour.
    if (m_currentTab == index)
        m_currentTab = -1;
    else if (m_currentTab > index)
        --m_currentTab;
    entry.tab.reset();
    RebuildMenu();
    Relayout();
}

IWorkspaceTab* CWorkspaceBar::Tab(int index) const
{
    return index >= 0 && index < TabCount() ? m_tabs[std::size_t(index)].tab.get() : nullptr;
}

QString CWorkspaceBar::TabLabel(int index) const
{
    return index >= 0 && index < TabCount() ? m_tabs[std::size_t(index)].label : QString();
}

bool CWorkspaceBar::IsTabVisible(int index) const
{
    return index >= 0 && index < TabCount() && m_tabs[std::size_t(index)].visible;
}

void CWorkspaceBar::SetTabVisible(int index, bool visible)
{
    if (index < 0 || index >= TabCount())
        return;
    m_tabs[std::size_t(index)].visible = visible;
    // The menu's check marks are set only when it is built, so a change made from code needs a
    // rebuild to show there.
    RebuildMenu();
    Relayout();
}

void CWorkspaceBar::ToggleTabVisible(int index)
{
    SetTabVisible(index, !IsTabVisible(index));
}

bool CWorkspaceBar::ShowTab(int index)
{
    if (index < 0 || index >= TabCount())
        return false;
    // The tab must be made visible first, since SelectTab ignores hidden tabs.
    if (!IsTabVisible(index))
        SetTabVisible(index, true);
    SelectTab(index);
    return true;
}

void CWorkspaceBar::SelectTab(int index)
{
    if (index < 0 || index >= TabCount() || !IsTabVisible(index))
        return;
    // Read before the page changes, because hiding a page can move the focus. Only a focus on one
    // of the strip's buttons is passed on to the page below; a selection made from code leaves the
    // focus in the editor, for example.
    QWidget* focus = QApplication::focusWidget();
    const bool focusOnButton = qobject_cast<QToolButton*>(focus) && focus->parentWidget() == this;
    m_currentTab = index;
    m_tabArea->setCurrentWidget(m_tabs[std::size_t(index)].tab->Widget());
    // Also sets the button of the front tab again: the buttons are checkable and not exclusive, so
    // clicking the checked one has just unchecked it.
    for (int i = 0; i < TabCount(); ++i)
        m_tabs[std::size_t(i)].button->setChecked(i == index);
    if (focusOnButton)
        m_tabs[std::size_t(index)].tab->Widget()->setFocus();
}

void CWorkspaceBar::FocusCurrentTab()
{
    IWorkspaceTab* tab = Tab(m_currentTab);
    // The page counts as invisible while the panel around it is hidden, too; the focus then stays
    // where it is.
    if (!tab || !tab->Widget()->isVisible())
        return;
    m_focusBeforeTab = QApplication::focusWidget();
    tab->Widget()->setFocus();
}

void CWorkspaceBar::RefreshTab(int index)
{
    if (IWorkspaceTab* tab = Tab(index))
        tab->Refresh();
}

int CWorkspaceBar::FindTabIndexByName(const QString& name) const
{
    for (int i = 0; i < TabCount(); ++i) {
        // Compares the view's own name, not the label on the button, and passes over tabs that are
        // not trees.
        const IWorkspaceTab& tab = *m_tabs[std::size_t(i)].tab;
        if (tab.IsTreeTab() && tab.TabName().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void CWorkspaceBar::ActivateTabByPath(const QString& path)
{
    const QStringList parts = path.split(u'/');
    int index = FindTabIndexByName(parts.first());
    // The Info tab need not be a tree tab, so the search by name can miss it; its label is tried
    // instead.
    if (index < 0 && parts.first().compare(u"Info"_s, Qt::CaseInsensitive) == 0)
        for (int i = 0; i < TabCount() && index < 0; ++i)
            if (m_tabs[std::size_t(i)].label == u"Info"_s)
                index = i;
    if (index < 0)
        return;
    ShowTab(index);
    FocusCurrentTab();
    // Only the second part is used: "Info/Index/x" brings the pane "Index" forward and ignores the
    // rest.
    if (parts.size() > 1)
        Tab(index)->SelectPane(parts[1]);
}

IWorkspaceTab* CWorkspaceBar::FindTabTreeByPath(const QString& path) const
{
    // A tree tab answers for itself, whatever follows in the path. Another tab is matched by label
    // and gets the remaining parts to choose a pane: for "Info/Contents/a" it receives "Contents"
    // and "a".
    const QStringList parts = path.split(u'/');
    if (const int index = FindTabIndexByName(parts.first()); index >= 0)
        return Tab(index);
    for (const TabEntry& entry : m_tabs)
        if (!entry.tab->IsTreeTab() && entry.label.compare(parts.first(), Qt::CaseInsensitive) == 0)
            return entry.tab->TreeForPath(parts.mid(1));
    return nullptr;
}

void CWorkspaceBar::SaveStateAndStopBuilders()
{
    platform::Profile* profile = SettingsProfile();
    for (const TabEntry& entry : m_tabs) {
        // The label is the key that VisibleByProfile reads at the next start. Tabs with the same
        // label share one entry, and the last one written wins.
        if (profile)
            profile->WriteInt(VisibilitySection, entry.label, entry.visible ? 1 : 0);
        entry.tab->StopWork();
    }
}

// Hidden tabs lose their buttons; the front moves to the next visible tab,
// else to the last visible one, else to none.
void CWorkspaceBar::Relayout()
{
    for (const TabEntry& entry : m_tabs)
        entry.button->setVisible(entry.visible);
    // Of tabs 0 to 4, with 2 in front and just hidden, the search tries 3 and 4. If both are
    // hidden it starts again from 4 downwards and arrives at 1, provided that one is visible.
    if (m_currentTab >= 0 && !IsTabVisible(m_currentTab)) {
        int next = m_currentTab + 1;
        while (next < TabCount() && !IsTabVisible(next))
            ++next;
        if (next >= TabCount()) {
            next = TabCount() - 1;
            while (next >= 0 && !IsTabVisible(next))
                --next;
        }
        // Reset first, so that no hidden tab counts as current when the search finds none.
        m_currentTab = -1;
        if (next >= 0)
            SelectTab(next);
    } else if (m_currentTab < 0) {
        // SelectTab sets m_currentTab, which ends the loop at the first visible tab.
        for (int i = 0; i < TabCount() && m_currentTab < 0; ++i)
            if (IsTabVisible(i))
                SelectTab(i);
    }
    // With no tab in front the whole area is hidden, as the stacked widget would otherwise go on
    // showing a page.
    m_tabArea->setVisible(m_currentTab >= 0);
}

// Each action holds the index its tab has now, so the menu must be rebuilt after every change to
// the list; AddTab and CloseTab do so.
void CWorkspaceBar::RebuildMenu()
{
    m_tabMenu->clear();
    for (int i = 0; i < TabCount(); ++i) {
        QAction* action = m_tabMenu->addAction(m_tabs[std::size_t(i)].label);
        action->setCheckable(true);
        action->setChecked(m_tabs[std::size_t(i)].visible);
        connect(action, &QAction::triggered, this, [this, i] { ToggleTabVisible(i); });
    }
    m_tabMenu->addSeparator();
    connect(m_tabMenu->addAction(u"Open FTP Site..."_s), &QAction::triggered, this,
        [this] { OpenFtpSiteTab(*this, this); });
    connect(
        m_tabMenu->addAction(u"FTP Sites..."_s), &QAction::triggered, this, [this] { ManageFtpSites(this); });
}

void CWorkspaceBar::contextMenuEvent(QContextMenuEvent* event)
{
    // Returns at once, without waiting for a choice; the actions do their work through their own
    // connections.
    m_tabMenu->popup(event->globalPos());
}

// ---- the project's events, passed to every tab ----

template <class Call> void CWorkspaceBar::ForEachTab(Call call)
{
    // Walks the list itself, so a call must not add or close a tab: that would invalidate the
    // iteration.
    for (const TabEntry& entry : m_tabs)
        call(*entry.tab);
}

void CWorkspaceBar::OnProjectOpened(CWorkspaceDoc& project)
{
    ForEachTab([&](IWorkspaceTab& tab) { tab.OnProjectOpened(project); });
}

void CWorkspaceBar::OnProjectClosing(CWorkspaceDoc& project)
{
    ForEachTab([&](IWorkspaceTab& tab) { tab.OnProjectClosing(project); });
}

void CWorkspaceBar::OnPackageAdded(CXPackage& package)
{
    ForEachTab([&](IWorkspaceTab& tab) { tab.OnPackageAdded(package); });
}

void CWorkspaceBar::OnPackageRemoved(CXPackage& package)
{
    ForEachTab([&](IWorkspaceTab& tab) { tab.OnPackageRemoved(package); });
}

void OnFolderPreferencesChanged()
{
    if (!g_workspaceBar)
        return;
    for (int index = 0; index < g_workspaceBar->TabCount(); ++index)
        if (auto* view = dynamic_cast<CProjectView*>(g_workspaceBar->Tab(index)))
            view->RecheckFolders();
}

void CWorkspaceBar::ShowBrowserPackage(CXPackage& package, bool shown)
{
    ForEachTab([&](IWorkspaceTab& tab) {
        // Matches the view name exactly, including case, so a tab added by a script under the same
        // name gets the package as well. Other tabs do not hear of it, since it is not part of the
        // project.
        if (tab.TabName() != u"Package"_s)
            return;
        if (shown)
            tab.OnPackageAdded(package);
        else
            tab.OnPackageRemoved(package);
    });
}
