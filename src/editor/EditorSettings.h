#pragma once

// The preferences and profile values that the editor view reads, with the
// defaults of a program started without a preference file. The settings
// loader and the preferences object set them (the user sees them under the
// labels in the comments); views only read them and relayout when told. One
// process-wide instance; UI thread only.
struct CEditorSettings {
    bool showLineNumbers = true; // "Preferences"/"ShowLineNumbers", "Show Line Numbers"
    bool coloring = true; // "StyleOn"/"Value": off paints every run in the window colours
    bool highlightCurrentLine = false; // "Highlight current line"
    bool enableDragAndDrop = true; // "Enable Drag and Drop"
    bool includeSelectionsInUndo = false; // "Include selections in undo"
    // "Double-click in left margin sets the caret to the beginning of the line"
    bool marginDoubleClickSetsCaret = false;
    bool autoUpdateFindWhat = true; // "Auto update Find What"
    bool showOverlay = false; // "Show Overlay"
    bool showRuler = false; // "Show Ruler"
    int overlayCharOffset = 80; // "Workspace"/"OverlayCharOffset"
    // "Workspace"/"AutoExtendedScrollSpeed": milliseconds per auto-scroll step.
    int autoExtendedScrollSpeed = 50;
};

CEditorSettings& EditorSettings();

// The auto-scroll step in milliseconds: 50 when the setting is missing or not positive.
int AutoScrollInterval();
