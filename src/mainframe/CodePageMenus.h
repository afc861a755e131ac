#pragma once

#include "mainframe/CommandRouter.h"

class CMenuModel;
class QMenu;

// The File menu's two code-page menus and their commands. "Code Page" holds
// the active document's: choosing one reads the file again in it (when the
// user agrees) and saves the document in it from then on. "Default Code
// Page" holds the one new documents are saved in. Each lists the program's
// code pages; the item of the current one is checked. UI thread.
class CCodePageCommands : public CCommandTarget {
public:
    // Adds both menus to the File menu, before its Print item.
    static void AddMenus(CMenuModel& model, QMenu* fileMenu);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(platform::CmdUI& ui) override;
    bool HasCommandHandler(int id) const override;
};
