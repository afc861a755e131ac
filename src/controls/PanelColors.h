#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The colours and fonts the program's panels and the shared controls draw
// with: with coloured panels on (the default) the colour classes' colours
// ("plain text" on "background window", the selection colours of the colour
// settings), else the desktop's; the controls font is that of the class
// "$controls text", the workspace font that of "$workspace text", the editor
// font the one kept beside the classes. Read at every call, so a changed
// colour shows at the next paint. User-interface thread.
struct CPanelColors {
    QColor text;
    QColor background;
    QColor selectedText;
    QColor selection;
};

void SetColouredPanels(bool on);
bool ColouredPanels();
CPanelColors PanelColors();

QFont ControlsFont();
QFont WorkspaceFont();
QFont EditorFont();

// Gives the widget the panel colours (base, text, window, highlight) and, for
// `withFont`, the controls font, and applies them again whenever the
// desktop's colours or the program's colour settings change, as long as the
// widget lives.
enum class PanelFont { Keep, Controls, Workspace, Editor };
void UsePanelColors(QWidget& widget, PanelFont font = PanelFont::Controls);
// Sends every widget that uses the panel colours its colours and font again
// (after the colour settings changed).
void RefreshPanelColors();
