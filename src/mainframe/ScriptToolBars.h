#pragma once

#include "mainframe/CommandRouter.h"

// Asks the toolbar text control that has the focus first, so that the edit
// commands reach it and the editor's commands are greyed meanwhile.
class CFocusedControlCommands final : public CCommandTarget {
public:
    bool OnCommand(int id) override;
    bool OnUpdateCommand(platform::CmdUI& ui) override;
    bool HasCommandHandler(int id) const override;
};
