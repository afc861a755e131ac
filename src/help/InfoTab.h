#pragma once

#include "workspace/tree/WorkspaceTab.h"

#include <QWidget>
#include <cstdint>

class CHelpIndexLoader;
class CFolderTreeView;
class CInfoTabContentsPane;
class CInfoTabFavoritesPane;
class CInfoTabIndexView;
class CInfoTabSearchPane;
class QComboBox;
class QTabWidget;
namespace platform {
class Profile;
}

// The "Info" tab of the workspace panel: the subset box of the help index
// over the Documents, Contents, Index, Search and Favorites panes. It fills them once the loader's
// index has loaded and hands them the view again when the subset changes.
class CInfoTab final : public QWidget, public IWorkspaceTab {
    Q_OBJECT

public:
    // The profile (may be null) keeps the active subset between runs.
    CInfoTab(CHelpIndexLoader& loader, platform::Profile* profile, QWidget* parent = nullptr);
    ~CInfoTab() override;

    // The workspace panel's tab: this widget, its panes by name, the Documents
    // pane's folder builders stopped at shut-down.
    QWidget* Widget() override { return this; }
    void SelectPane(const QString& name) override { SelectPaneByName(name); }
    // "Documents" and "Contents" lead to those panes' trees; any other path to the tab itself.
    IWorkspaceTab* TreeForPath(const QStringList& parts) override;
    void StopWork() override;

    // Shows the pane of a name ("Documents", "Contents", "Index", "Search", "Favorites"; case aside);
    // false for other names.
    bool SelectPaneByName(const QString& name);
    // Makes a box item (0: the entire collection) the active subset.
    void SelectSubset(int subset);
    // Collects an entry's targets and hands them to the target-list script.
    void ShowEntry(std::uint32_t word);

    QComboBox& SubsetBox() const noexcept { return *m_subsets; }
    QTabWidget& Panes() const noexcept { return *m_panes; }
    CInfoTabIndexView& IndexPane() const noexcept { return *m_indexPane; }
    CInfoTabSearchPane& SearchPane() const noexcept { return *m_searchPane; }
    CInfoTabContentsPane& ContentsPane() const noexcept { return *m_contentsPane; }
    CInfoTabFavoritesPane& FavoritesPane() const noexcept { return *m_favoritesPane; }

private:
    void OnIndexLoaded();
    static void FocusPaneInput(QWidget& pane);

    CHelpIndexLoader& m_loader;
    platform::Profile* m_profile;
    QComboBox* m_subsets;
    QTabWidget* m_panes;
    CFolderTreeView* m_documentsPane;
    CInfoTabContentsPane* m_contentsPane;
    CInfoTabIndexView* m_indexPane;
    CInfoTabSearchPane* m_searchPane;
    CInfoTabFavoritesPane* m_favoritesPane;
};
