#pragma once

#include <QChar>
#include <QString>

// The preferences and profile values that documents, templates and the
// document manager read. The settings loader and the preferences object set
// them (the user sees them under the labels in the comments); documents only
// read them. One process-wide instance; UI thread only.
struct CDocumentSettings {
    // ---- file identity and opening ----
    bool checkHandleInfo = true; // "Check for matching files using handle info"
    bool askForeignTypes = false; // "Ask before opening foreign file types"
    bool traceScripts = false; // the command "Trace executing scripts"

    // ---- loading ----
    bool checkControlChars = true; // "Check for non-printing control characters"
    QChar badCharacterCode = QChar(u'$'); // "Workspace"/"BadCharacterCode"
    bool codeFolding = true; // "Preferences"/"CodeFolding", "Code Folding Active"
    bool autoFoldOnOpen = true; // "Auto update code folding on open"
    bool autoFoldOnSave = true; // "Auto update code folding on save"
    bool openConversion = false; // "Conversions"/"OpenConversion": spaces to tabs
    bool openReadOnly = false; // the "Open Read Only" box of the last Open dialog

    // ---- saving ----
    bool useSafeSave = true; // "Use safe save"
    bool autoSaveFiles = true; // "Auto save files"
    bool lockOpenFiles = false; // "Lock open files"
    bool saveConversion = false; // "Conversions"/"SaveConversion": tabs to spaces
    int defaultCodePage = 0; // the File menu's default code page: new documents are saved in it; 0 UTF-8
    bool convertEntireLine = false; // "TabInfo"/"ConvertEntireLine"
    int lineEndFormat = 1; // the save dialog's line-end choice: 0 CR LF, 1 LF, 2 CR
    int defaultLineEndMode = 1; // the line ends of a new document

    // ---- outside changes ----
    bool monitorReadOnly = true; // "Monitor OS for change in file read-only status"
    int readOnlyUpdateInterval = 5000; // "Workspace"/"ReadOnlyUpdateInterval", milliseconds
    bool checkChangedFiles = true; // "Check for changed files"
    bool checkOnActivate = true; // "Check for file changes when IDE is activated"
    bool reloadAutomatically = false; // "Reload changed files automatically"

    // ---- titles ----
    int maxCaptionAbbreviatedNameLength = 48; // "Workspace"/"MaxCaptionAbbreviatedNameLength"

    // ---- the global tab settings that seed new templates ("TabInfo") ----
    int tabSize = 4;
    int indentSize = 4;
    int autoIndentOption = 2;
    bool spacesForTab = false; // stored inverted as "TabSpaceOption"
    bool spacesForIndent = false; // "IndentSpaceOption"
    int indentOpenBrace = 0;
    int indentCloseBrace = 0;
    int indentComment = 1;
    int indentCaseLabel = 0;
};

CDocumentSettings& DocumentSettings();
