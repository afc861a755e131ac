#pragma once

#include "editor/KeypadEntry.h"
#include "editor/RowPos.h"
#include "editor/ViewUndo.h"

#include <Qt>
#include <memory>

class CSourceEdit;

// What a view remembers between keys: the display column Up, Down, Page Up
// and Page Down keep across short lines, the selection moves collected into
// one undo step while "Include selections in undo" is on, and a character
// being entered with Alt and the numeric keypad.
struct CKeyState {
    int wantedColumn = -1; // -1: none kept; every key but the vertical moves forgets it
    std::unique_ptr<CSelectUndo> pendingSelect;
    CKeypadEntry keypad;
};

// The keys that move the caret and the selection or delete, by table (plain,
// Shift, Ctrl, Ctrl+Shift), with what follows each handled key (the macro
// line, the caret notice); the Edit menu's chords for views without a main
// window; Delete, Ctrl+Backspace and Ctrl+Delete as undo steps, and the
// Insert key. Characters go to CEditorTyping. Made for one key over a view;
// its state is the view's CKeyState. UI thread only.
class CEditorKeys {
public:
    explicit CEditorKeys(CSourceEdit& view) noexcept;

    // True when the key was handled.
    bool HandleEditKey(int key, bool shift, bool ctrl);
    // Undo, Redo, Repeat, the clipboard keys and Select All; true when one ran.
    bool HandleEditChord(int key, Qt::KeyboardModifiers modifiers);
    // Runs the key as if pressed (a script's key binding); false when nothing handled it.
    bool RunKeyBinding(int virtualKey, bool shift, bool ctrl);

private:
    bool HandlePlainKey(int key);
    bool HandleShiftKey(int key);
    bool HandleCtrlKey(int key);
    bool HandleCtrlShiftKey(int key);
    void AfterEditKey(int key, bool shift, bool ctrl);
    bool HandleDeleteKey();
    bool HandleInsertKey();
    bool DeleteToWordBoundary(bool forward);
    void OpenContextMenuAtCaret();
    void ShowKeyNotice(const QString& notice, const QString& message);
    int WantedColumn();
    int CharNearColumn(int row, int column) const;
    int FirstNonBlank(int row) const;
    // The selection end that Shift keys move.
    CRowPos MovingEnd() const;
    void CollapseSelection();

    CSourceEdit& m_view;
    CKeyState& m_state;
};
