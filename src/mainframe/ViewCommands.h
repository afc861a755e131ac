#pragma once

#include "mainframe/CommandRouter.h"

class CMainFrame;

// The commands of the active document window's view as the main window's
// routing asks for them, first of all targets: the editor's own commands
// (Go to line, Show White Space, New Window, its template's script
// commands, the window-tab commands) run and update as the view says; the
// window tabs' style commands run on the main window's tab strip. UI thread.
class CActiveViewCommands : public CCommandTarget {
public:
    explicit CActiveViewCommands(CMainFrame& frame);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(platform::CmdUI& ui) override;
    bool HasCommandHandler(int id) const override;

private:
    bool UpdateKindCommand(platform::CmdUI& ui);
    bool RunTabStyleCommand(int id);
    bool UpdateTabStyleCommand(platform::CmdUI& ui);

    CMainFrame& m_frame;
};
