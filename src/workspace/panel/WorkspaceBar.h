#pragma once

#include "workspace/project/WorkspaceDoc.h"
#include "workspace/tree/WorkspaceTab.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QMenu;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;
struct CWorkspaceTabDefinition;

// What decides which standard tabs the panel makes at start-up: the
// application's settings and folders (an empty folder means none).
struct CStandardTabOptions {
    bool showDocuments = true; // "ShowLocalDocsTab"
    bool showLibrary = true; // "ShowLocalLibraryTab"
    bool showTools = true; // "ShowLocalToolsTab"
    bool showProjects = true; // "ShowLocalWorkspaceTab" and "Install MyProjects tab"
    bool showLayout = false; // "ShowLocalLayoutTab"
    bool projectSupport = true; // "Install project support": Class, Package, Files
    bool helpIndex = true; // the help index is on (no "nolumen" or "noindex")
    QString documentsFolder;
    QString libraryFolder;
    QString toolsFolder;
    QString myProjectsFolder;
    QString layoutFolder;
};

// The workspace panel: the tab pages of the workspace (the project's files,
// packages and classes, the open windows, the Tools and Documents folders,
// the help index, and the tabs scripts add) in one area, with a strip of
// picture buttons along the bottom that brings a tab to the front, and a
// menu on the right button that shows or hides each tab. Which tabs show
// survives a restart ("WorkspaceTabsVisible" in the settings profile, keyed
// by label). The panel hears the open project's events and passes them to
// every tab. At most 20 tabs exist. One instance, owned by the main window's
// workspace dock; g_workspaceBar points at it while it lives.
// User-interface thread.
class CWorkspaceBar final : public QWidget, public IProjectListener {
    Q_OBJECT

public:
    static constexpr int MaxTabs = 20;

    explicit CWorkspaceBar(QWidget* parent = nullptr);
    ~CWorkspaceBar() override;

    // The standard tabs, once, in their fixed order; the first comes to the front.
    void CreateStandardTabs(const CStandardTabOptions& options);
    // Adds a made tab under a label with its picture; false (and the tab is
    // dropped) when 20 tabs exist.
    bool AddTab(std::unique_ptr<IWorkspaceTab> tab, const QString& label, const QIcon& picture);
    // A tab that a script asks for by kind: 0 folder, 1 class, 2 files, 3
    // package, 4 FTP site, other kinds as registered (RegisterWorkspaceTabKind,
    // which goes first). Whether
    // the tab was made and loaded; the tab in front stays in front.
    bool AddTab(const CWorkspaceTabDefinition& definition);
    void CloseTab(int index);

    int TabCount() const noexcept { return int(m_tabs.size()); }
    int CurrentTab() const noexcept { return m_currentTab; }
    IWorkspaceTab* Tab(int index) const;
    QString TabLabel(int index) const;
    bool IsTabVisible(int index) const;

    void SetTabVisible(int index, bool visible);
    void ToggleTabVisible(int index);
    // Shows a hidden tab and brings it forward; false outside the tabs.
    bool ShowTab(int index);
    void SelectTab(int index);
    void FocusCurrentTab();
    void RefreshTab(int index);
    // The first tree tab of that view name (any case), or -1.
    int FindTabIndexByName(const QString& name) const;
    // A path "Tab/Pane": shows and focuses the tab, the pane forward.
    void ActivateTabByPath(const QString& path);
    // The tab (or pane) that serves item requests for "Tab/…", or null.
    IWorkspaceTab* FindTabTreeByPath(const QString& path) const;
    // Shows a package a script hands over in the Package tab besides the
    // project's own, or drops it again.
    void ShowBrowserPackage(CXPackage& package, bool shown);
    // Writes which tabs show and stops every tab's background work.
    void SaveStateAndStopBuilders();

    QMenu* TabMenu() const noexcept { return m_tabMenu; }

    // ---- IProjectListener ----
    void OnProjectOpened(CWorkspaceDoc& project) override;
    void OnProjectClosing(CWorkspaceDoc& project) override;
    void OnPackageAdded(CXPackage& package) override;
    void OnPackageRemoved(CXPackage& package) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct TabEntry {
        std::unique_ptr<IWorkspaceTab> tab;
        QString label;
        QToolButton* button = nullptr;
        bool visible = true;
    };
    void Relayout();
    void RebuildMenu();
    bool VisibleByProfile(const QString& label, int position) const;
    template <class Call> void ForEachTab(Call call);

    QStackedWidget* m_tabArea;
    QHBoxLayout* m_buttonRow;
    QMenu* m_tabMenu;
    std::vector<TabEntry> m_tabs;
    std::vector<int> m_oldVisibility; // the old positional form, read once; -1 for none
    int m_currentTab = -1;
    QPointer<QWidget> m_focusBeforeTab;
    bool m_standardTabsMade = false;
};

extern CWorkspaceBar* g_workspaceBar;

// "Include empty folders in project views" or "Watch shortcut folders for
// changes" may have changed: every tree of the panel lists its folders again
// and follows them. User-interface thread.
void OnFolderPreferencesChanged();
