#pragma once

#include <QString>

// WM_IDE_ADD_WORKSPACE_TAB (lParam): a workspace-panel tab that a script
// adds. View kinds: 0 a folder or document view, 1 the class view, 2 the
// files view, 3 the project view, 4 the FTP view, -1 an HTML panel showing
// `path`; the panel holds at most 20 tabs.
struct CWorkspaceTabDefinition {
    QString name;
    QString text;
    QString path;
    QString imagePath;
    int number = 0;
    int kind = 0;
};
