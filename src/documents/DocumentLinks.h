#pragma once

#include "platform/automation/DispatchRef.h"

#include <QString>
#include <functional>

class CEditorsView;
class CMultiDocTemplate;
class QMdiArea;
namespace platform {
class CmdUI;
}

// The scripts' object over a command's state while a view updates it
// ("CXCmdUI": enable, check, text), and what cuts it off from that update
// once the update is over: a script that kept the object then changes nothing.
struct CCommandStateObject {
    platform::DispatchPtr object;
    std::function<void()> detach;
};

// What the documents and their views reach of the layers above them: the
// main window's document area and window tabs, and the script objects that
// stand for views. The program's wiring (app/ProgramLinks.cpp) sets them at
// start-up, and tests set theirs through the same call. A link left empty
// answers as if the part above were missing: no area (documents open without
// frames), no window-tab commands, no project, no script object, no CAL
// template kinds.
// UI thread only.
struct CDocumentLinks {
    // The main window's area for document frames; null while there is none.
    std::function<QMdiArea*()> documentArea;
    // The window tabs: the tab a command acts on (-1 when none), moving a tab
    // (-1 or past the last: to the end), sorting them.
    std::function<int()> currentTab;
    std::function<void(int from, int to)> moveTab;
    std::function<void()> sortTabs;
    // Whether a package of the open project holds the file (false without a project).
    std::function<bool(const QString& path)> projectHoldsFile;
    // Opens a dialog script (a ".dscript" page) in a script dialog window.
    std::function<void(const QString& path)> openScriptDialog;
    // The script editor object of a view.
    std::function<platform::DispatchPtr(CEditorsView& view)> makeEditorObject;
    // The script object of a file by its path ("CXDocument"), for the file
    // events of documents that have no editor object.
    std::function<platform::DispatchPtr(const QString& path)> makeFileObject;
    // The object through which a view's own script (a page's update
    // functions) decides the state of one of its commands.
    std::function<CCommandStateObject(platform::CmdUI& ui)> makeCommandStateObject;
    // The CAL template kind that goes with a kind ("-template" files of its
    // extension), made the first time it is asked for; the kind itself when
    // it has none.
    std::function<CMultiDocTemplate*(CMultiDocTemplate* kind)> calTemplateKind;
};

void SetDocumentLinks(CDocumentLinks links);
const CDocumentLinks& DocumentLinks();
