#pragma once

#include "mainframe/CommandRouter.h"

#include <QString>
#include <functional>
#include <vector>

class CMenuModel;
class QMenu;

// One view listed in the Window menu and in the window list. The list walks
// the document templates in their order (without the workspace, web-browser
// and output kinds), each template's documents in order and each document's
// visible views, so that entry n is command 29400 + n on both sides.
struct CWindowListEntry {
    QString title; // the document's title
    QString path; // the document's path, empty when it has none
    bool modified = false;
    // The number its window's title shows (CDocumentFrame::WindowNumber):
    // the panes of one window share it; below 2 no number shows.
    int viewNumber = 0;
    bool active = false; // the active child window's active view
    const void* key = nullptr; // the view (or frame) the entry stands for
    std::function<void()> activate; // brings the view forward
    // Saves a modified document that has a path; false when a save was due
    // and did not happen.
    std::function<bool()> save;
    // Closes the view's window as the user's Close would (a document never
    // saved may ask); false when the window stays.
    std::function<bool()> close;
};

class CDocumentView;

// The windows of the open documents, for the list: every visible view of
// every document of the listed kinds (a document window whose view kind is
// not there yet is listed by its frame).
std::vector<CWindowListEntry> DocumentWindowList();
// Brings a view's window forward and gives the view the focus.
void ActivateDocumentView(CDocumentView* view);

// Where the window list comes from: the documents register it once they
// exist; without it the list is empty.
using WindowListSource = std::function<std::vector<CWindowListEntry>()>;
void SetWindowListSource(WindowListSource source);
std::vector<CWindowListEntry> CurrentWindowList();

// The name an entry shows: with a maximum below 9 the document's title, else
// its path shortened to the maximum (keeping the file name; a path in a named
// folder shows in its @name form), an empty result falling back to the title
// and an empty title to "Untitled"; a modified document gets "*".
QString WindowListName(const CWindowListEntry& entry, int maxLength);
// The item label of the entry at a 0-based position: "&" and the position's
// mnemonic and a blank for the first 30, three blanks after that; then the
// name, and "(n)" for the second and later views of a document.
QString WindowListLabel(int position, const CWindowListEntry& entry, int maxLength);

// Rebuilds the Window menu: every item from position 6 on goes; then, when a
// help topic can be shown, a separator and "&Help Topic"; then "&Windows..."
// and a separator; then one item per entry from 29400 up, the active one
// checked.
void RebuildWindowMenu(CMenuModel& model, QMenu* menu, const std::vector<CWindowListEntry>& entries,
    bool helpTopic, int maxLength);

// Reworks the Help menu once: while it still holds "&Editor" (40224), that
// item and "&Contents..." (29001) go, and "&Getting Started...",
// "&Contents..." and, when the online page is set, the product's online-page
// item are appended. "&Java" (40126) stays: the JDK's API documentation is
// reached from there. True when the menu was reworked.
bool ReworkHelpMenu(CMenuModel& model, QMenu* menu, bool hasOnlinePage);

// The commands of the window list: id 29400 + n activates the n-th entry of
// the current list. Only ids of listed entries are taken, so the ids above
// the list stay with their own commands.
class CWindowListCommands : public CCommandTarget {
public:
    bool OnCommand(int id) override;
    bool OnUpdateCommand(platform::CmdUI& ui) override;
    bool HasCommandHandler(int id) const override;
};
