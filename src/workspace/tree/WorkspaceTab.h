#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CWorkspaceDoc;
class CXPackage;
class QWidget;
struct CWorkspaceTabDefinition;

// One page of the workspace panel: a tree of files, packages or classes, the
// help index, a list of FTP sites. The panel shows the page's widget in its
// tab area, gives it a picture button and a line in its tab menu, forwards the
// project's events to it, and at shut-down tells it to stop its background
// work. Every operation but the widget has a harmless default, so a tab that
// shows no project and has no builders implements only Widget().
//
// Adding a kind of tab from another part of the program (the help index's
// Info tab):
//   1. Implement this interface, usually on the tab's own widget class
//      (`class CInfoTab : public QWidget, public IWorkspaceTab`); Widget()
//      answers that widget. The panel parents it and deletes it with the tab.
//   2. Register a factory at start-up, before the panel makes its standard
//      tabs (the wiring in app/ is the place):
//        - a tab that scripts add by kind number (addWorkspaceTab; kinds 0 to 4
//          are the panel's own trees): RegisterWorkspaceTabKind(kind, factory). The factory gets
//          the script's definition (name, text, path, number) and answers the
//          loaded tab, or null when it could not load (the panel then adds
//          nothing and answers 0).
//        - the Info tab, the first standard tab: RegisterInfoTab(factory); the
//          panel shows it instead of the Documents folder tab whenever the help
//          index is on and the documents folder is known.
//   3. Item requests of scripts ("Info/Contents/…") reach TreeForPath and the
//      tree it answers; selecting a pane by name reaches SelectPane.
// User-interface thread, like the panel.
class IWorkspaceTab {
public:
    virtual ~IWorkspaceTab() = default;

    virtual QWidget* Widget() = 0;
    // The name by which scripts find the tab ("Tools", "Windows"); empty for
    // a tab that only its label names.
    virtual QString TabName() const { return QString(); }
    // Whether the tab is one of the project trees (the panel's "tree tabs",
    // which answer to their view name).
    virtual bool IsTreeTab() const { return false; }

    // The project's events, forwarded by the panel.
    virtual void OnProjectOpened(CWorkspaceDoc&) { }
    virtual void OnProjectClosing(CWorkspaceDoc&) { }
    virtual void OnPackageAdded(CXPackage&) { }
    virtual void OnPackageRemoved(CXPackage&) { }
    virtual void SetActivePackage(CXPackage*) { }

    // Lists again what the tab shows.
    virtual void Refresh() { }
    // Stops the tab's background work and waits for it (shut-down, closing).
    virtual void StopWork() { }

    // Path requests of scripts: the parts after the tab's own name. The tab
    // (or one of its panes) that serves item requests for those parts.
    virtual IWorkspaceTab* TreeForPath(const QStringList& /*parts*/) { return this; }
    // Brings the named pane forward (the Info tab's "Index", "Search" …).
    virtual void SelectPane(const QString&) { }
    // 1 when done, 0 when nothing matched.
    virtual int SelectItemByPath(const QString&) { return 0; }
    virtual int OpenItemByPath(const QString&) { return 0; }
    virtual int CloseItemByPath(const QString&) { return 0; }
    virtual void AddFolderRoot(const QString&) { }
    virtual void RemoveFolderRoot(const QString&) { }
};

// A tab of a kind that scripts add; null when it could not be made or loaded.
using WorkspaceTabFactory = std::function<std::unique_ptr<IWorkspaceTab>(const CWorkspaceTabDefinition&)>;
void RegisterWorkspaceTabKind(int kind, WorkspaceTabFactory factory);
// The factory registered for a kind, or an empty one.
WorkspaceTabFactory WorkspaceTabKindFactory(int kind);

// The Info tab (help index), made once at start-up; none registered: the
// panel makes a Documents folder tab in its place.
using InfoTabFactory = std::function<std::unique_ptr<IWorkspaceTab>()>;
void RegisterInfoTab(InfoTabFactory factory);
const InfoTabFactory& RegisteredInfoTab();
