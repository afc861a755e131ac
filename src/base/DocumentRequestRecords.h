#pragma once

#include <QString>

class CMultiDocTemplate;

// The records of the main window's document and view requests, shared by
// every sender (script objects, worker threads, other windows). Texts are
// owned copies; documents and views travel as pointers in the message
// parameters themselves. A record given by pointer stays with the sender; a
// posted one is the handler's.

// WM_IDE_OPEN_FILE's options (wParam): how the document manager shows the file.
struct COpenOptions {
    bool makeVisible = true;
    bool activate = true;
    int viewState = 0;
};

// WM_IDE_OPEN_FILE_AS (lParam): a file opened as a document of a given type
// ("." and the extension, or the bare extension).
struct COpenAsRequest {
    bool makeVisible = true;
    bool activate = true;
    int viewState = 0;
    QString path;
    QString type;
    bool readOnly = false;
};

// WM_IDE_SHOW_FILE_POSITION (lParam, posted or sent): a file shown at a line
// (1-based) or, with line -1, a range of lines and columns.
struct CFilePositionRecord {
    QString path;
    int line = -1;
    int startLine = 0;
    int startColumn = 0;
    int endLine = 0;
    int endColumn = 0;
};

// One element of WM_IDE_LIST_VISIBLE_DOCUMENTS's list.
struct CVisibleDocument {
    QString pathName;
    QString alias; // the bracketed name of a document opened under an alias; empty for others
    CMultiDocTemplate* docTemplate = nullptr;
};
