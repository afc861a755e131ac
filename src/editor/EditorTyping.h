#pragma once

#include "editor/RowPos.h"
#include "text/TextPos.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

class CSourceEdit;
class CUndoRecord;

// What a view remembers of its typing between keys: the characters held
// back while an event script runs, the Escape completion cycle and the Ctrl
// chord being pressed.
struct CTypingState {
    bool deferTyping = false; // an event script holds typing back
    QStringList heldCharacters; // typed while held, oldest first
    int completionCount = 0; // words offered in the current completion cycle
    CRowPos completionAnchor; // where the current completion cycle started
    CTextPos completionSearchPos; // where its next search continues
    QString ctrlChord; // 0x11 and the letters and digits pressed with Ctrl held
};

// What a typed character does in a view: smart keys first, then Tab, Enter,
// Backspace and Escape (word completion), then plain characters, which go
// straight into the line and into a mergeable typing record (a word and the
// delimiter before it are one undo step); and the indentation that typing
// and Reformat ask for (the kind's "onSmartIndent.script" or the language's
// syntax tags). Every other change a key makes is a record pushed and
// performed. Made for one key over a view; its state is the view's
// CTypingState. UI thread only.
class CEditorTyping {
public:
    explicit CEditorTyping(CSourceEdit& view) noexcept;

    // Overwrite mode is one switch for all editors.
    static bool IsOverwriteMode() noexcept;
    static void SetOverwriteMode(bool on);

    // What a typed character does (the WM_CHAR handler): one code point, a
    // surrogate pair together, or a control code (8, 9, 13, 27 ...).
    void OnChar(QStringView character);
    // Typing is held back while an event script runs; lifting the hold types
    // the characters that came meanwhile, in order.
    void SetTypingHeld(bool held);
    // Drops the first character held when it is that character and the
    // caret follows one of it: the "(" that chose a completion entry goes
    // over the "(" the entry's script put in after a method's name.
    bool TypeOverHeld(QChar character);
    // Escape without a selection: completes the word before the caret with
    // the next word of the document that starts with it
    // (EditorTypingCompletion.cpp).
    void CompleteWord();
    // Offers the Ctrl chord pressed so far to the kind's key handlers.
    void OfferCtrlChord();

    // Re-indents the line after a new line (typed 10), a typed character or,
    // with no character, for Reformat.
    void SmartIndent(int lineNumber, QChar typed, bool afterTypedChar);
    // The level the language (or the nearest line above with text) gives a line; -1 when none.
    int SmartIndentLevel(int lineNumber) const;

private:
    void TypeHeldCharacters();
    void TypeCharacter(QStringView character);
    // True when a smart-key script of the template consumed the key.
    bool HandleSmartKey(QChar character, bool shift, bool ctrl);
    bool OfferKey(const QString& keyText, QChar character, bool immediateOnly);
    void RecordTyping(CTextPos pos, QStringView character);
    // Puts a typed character in the line at the position, the caret after it.
    void InsertCharacter(CRowPos pos, QStringView character);
    void TypeTab(std::unique_ptr<CUndoRecord> replaceSelection);
    void TypeEnter(std::unique_ptr<CUndoRecord> replaceSelection);
    // Indents the line Enter made as the auto-indent mode says.
    void AutoIndentNewLine(int lineNumber);
    void TypeBackspace(std::unique_ptr<CUndoRecord> replaceSelection);
    bool RunSmartIndentScript(const QString& script, int lineNumber, QChar typed);
    // Puts the text in place of anchor..selection end (a completion step).
    void ReplaceCompletion(CTextPos anchor, const QString& text);

    CSourceEdit& m_view;
    CTypingState& m_state;
};
