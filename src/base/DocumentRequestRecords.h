#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <cstdint>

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

// WM_IDE_CLOSE_VIEW's options (wParam: save in the low half, ask in the high
// half): a modified document is saved first when `save` is on, after the
// save question when `ask` is on too; a failed save or a "Cancel" keeps it open.
struct CCloseViewOptions {
    bool save = false;
    bool ask = false;

    static CCloseViewOptions FromMessageParam(std::intptr_t value)
    {
        return { (value & 0xFFFF) != 0, ((value >> 16) & 0xFFFF) != 0 };
    }
    std::intptr_t ToMessageParam() const { return (save ? 1 : 0) | (ask ? 0x10000 : 0); }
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
    // With line -1: the range counts lines from 0 and characters, not lines
    // from 1 and display columns.
    bool inCharacters = false;
};

// One element of WM_IDE_LIST_VISIBLE_DOCUMENTS's list.
struct CVisibleDocument {
    QString pathName;
    QString alias; // the bracketed name of a document opened under an alias; empty for others
    CMultiDocTemplate* docTemplate = nullptr;
};

// The record posted with WM_IDE_RUN_EVENT_SCRIPT_POSTED: the main window runs
// the script at `path` with the argument (a frame's activation script).
struct CPostedEventScript {
    QString path;
    QString argument;
};

// WM_IDE_SET_PROPERTY, WM_IDE_GET_PROPERTY, WM_IDE_REMOVE_PROPERTY (lParam): a
// named value of a document; the value to set, or where the value read or
// removed is put.
struct CPropertyRequest {
    QString name;
    platform::Variant value;
};
