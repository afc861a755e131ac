/*
 * Turns each typed character into smart key runs, undo records and re-indents. OnChar is the way
 * in: it drops or defers what can't be typed now, hands the rest to TypeCharacter and then tells
 * the macro recorder. TypeCharacter settles the pending selection record and picks one path; a
 * selection to be replaced travels along as a record, which Tab and Enter wrap around their own so
 * that one undo takes back both. The paths share the history's typing chain: plain typing extends
 * it, while the others drop it before they push. Automatic indents follow the edit as separate
 * records, pushed only once they have succeeded.
 */
#include "base/HelperPreferences.h"
#include "base/MainFrameRequests.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/EditorLinks.h"
#include "editor/LineUndo.h"
#include "editor/MacroRecording.h"
#include "editor/SourceEdit.h"
#include "editor/TypedChars.h"
#include "editor/TypingUndo.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "text/SyntaxTag.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

// What a typed character does: smart keys first, then Tab, Enter, Backspace
// and Escape, then plain characters, which go straight into the line and
// into a mergeable typing record (a word and the delimiter before it are
// one undo step). Every other change a key makes is a record pushed and
// performed. Characters from an input method arrive here like typed ones.

namespace {

// One flag for the whole process, so switching the mode in one view switches it in every view.
bool& OverwriteMode()
{
    static bool on = false;
    return on;
}

// Empty text counts as blank, since both lengths are then 0; the Enter and Backspace rules rely on
// this at line ends and on empty lines.
bool IsBlank(QStringView text)
{
    return LeadingWhiteSpaceLength(text) == text.size();
}

} // namespace

bool CSourceEdit::IsOverwriteMode() noexcept
{
    return OverwriteMode();
}

// The link is optional and is called on every set, even when the mode stays the same.
void CSourceEdit::SetOverwriteMode(bool on)
{
    OverwriteMode() = on;
    if (const auto& overwriteModeChanged = EditorLinks().overwriteModeChanged)
        overwriteModeChanged(on);
}

// Returns true when the key must be dropped. The message box comes up on each refused key, but the
// notice, or the beep when nothing handles it, comes only while m_refusalCount is 0.
bool CSourceEdit::RefuseKey()
{
    if (!IsEditingDisabledForEdit())
        return false;
    if (m_refusalCount == 0) {
        if (!ProcessApplicationNotice(u"ModifyingReadOnlyFile"_s, QString()))
            QApplication::beep();
        ++m_refusalCount;
    }
    platform::DoMessageBox(EditingDisabledText());
    return true;
}

// The beep stands in for a notice that nothing handled; the status text is set in both cases.
void CSourceEdit::ShowKeyNotice(const QString& notice, const QString& message)
{
    if (!ProcessApplicationNotice(notice, QString()))
        QApplication::beep();
    MainFrameRequests().SetStatusText(message);
}

void CSourceEdit::OnChar(QStringView character)
{
    if (character.isEmpty() || !Document())
        return;
    if (RefuseKey())
        return;
    // The timer lambda keeps its own QString because the view passed in may point at text that is
    // gone by the time it runs. Having this as the timer's context cancels the call if the edit
    // view is destroyed first. The flag is cleared before OnChar is called again, or the character
    // would be deferred forever.
    if (m_deferTyping) {
        // An event script holds typing back: the character comes again, in order.
        QTimer::singleShot(0, this, [this, typed = character.toString()] {
            m_deferTyping = false;
            OnChar(typed);
        });
        return;
    }
    TypeCharacter(character);
    // Recorded after its edit: the edit's undo record keeps the macro's
    // length from before the character, so undoing the edit cuts the
    // character out of the recording too.
    if (CMacroRecorderSink* recorder = ActiveMacroRecorder())
        recorder->RecordTypedChar(character);
}

// Runs one character through the paths in a fixed order, each of which may end the work. The
// pending selection record is committed first so that it lies below the edit's record in the
// history, and the selection is validated before its positions are read.
void CSourceEdit::TypeCharacter(QStringView character)
{
    const QChar code = character.front();
    CommitSelectionUndo();
    ValidateSelection();
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Smart keys are tried only without a selection. A handled key inserts nothing here, and the
    // typing chain is dropped because the handler may have changed the text.
    if (!HasSelection() && GetNamedPreference(u"Smart Keys Active"_s, true)
        && HandleSmartKey(code, shift, ctrl)) {
        History().ForgetTypingChain();
        return;
    }
    const CTextPos start = GetSelStartLinePos();
    const CTextPos end = GetSelEndLinePos();
    // Only a selection that spans rows shifts whole lines; a Tab over a selection within one row
    // goes on to replace it.
    if (code == TypedChar::Tab && m_selStart.m_row != m_selEnd.m_row) {
        History().ForgetTypingChain();
        if (shift)
            PushAndDo(std::make_unique<CTabLinesLeftUndo>(start, end));
        else
            PushAndDo(std::make_unique<CTabLinesRightUndo>(start, end));
        NotifyCaretMoved(true);
        return;
    }
    // Escape never reaches the text: with a selection it does nothing here, without one it
    // completes the word.
    if (code == TypedChar::Escape) {
        if (!HasSelection()) {
            History().ForgetTypingChain();
            CompleteWord();
        }
        return;
    }
    // Escape has returned above, so the completion count survives repeated Escapes and is cleared
    // by the keys that get this far.
    m_completionCount = 0;
    // Stays null without a selection. When set it is always a CReplaceSelectionUndo, which is what
    // makes the static_casts in TypeTab and TypeEnter valid.
    std::unique_ptr<CUndoRecord> replaceSelection;
    if (HasSelection())
        replaceSelection = std::make_unique<CReplaceSelectionUndo>(start, end);
    switch (code.unicode()) {
    case TypedChar::Tab:
        TypeTab(shift, std::move(replaceSelection));
        break;
    case TypedChar::LineFeed:
    case TypedChar::Return:
        TypeEnter(std::move(replaceSelection));
        break;
    case TypedChar::Backspace:
        TypeBackspace(std::move(replaceSelection));
        break;
    default:
        // Only a lone control character is dropped, and before the selection is touched, so the
        // selected text survives it.
        if (character.size() == 1 && IsControlChar(code)
            && GetNamedPreference(u"Check for non-printing control characters"_s, true))
            return;
        if (replaceSelection)
            PushAndDo(std::move(replaceSelection));
        // The position is read again because removing the selection may have moved the caret. In
        // overwrite mode RecordTyping also changes the text; otherwise it only records, and
        // InsertTypedChar must follow to make the text match the record.
        RecordTyping(GetSelStartLinePos(), character);
        if (!IsOverwriteMode())
            InsertTypedChar(m_selStart, character);
        // The caret now stands behind the new character, so the column passed is one less, held at
        // 0 or above.
        if (AutoIndentOption() >= 2) {
            const CTextPos caret = GetSelStartLinePos();
            SmartIndent(caret.m_line, std::max(0, caret.m_char - 1), code, true);
        }
        break;
    }
    NotifyCaretMoved(true);
}

// SetInner puts the tab inside the record that removes the selection, so both are one undo step;
// without a selection the tab is a step of its own.
void CSourceEdit::TypeTab(bool, std::unique_ptr<CUndoRecord> replaceSelection)
{
    History().ForgetTypingChain();
    auto tabs = std::make_unique<CInsertTabsUndo>(GetSelStartLinePos());
    if (replaceSelection) {
        static_cast<CReplaceSelectionUndo&>(*replaceSelection).SetInner(std::move(tabs));
        PushAndDo(std::move(replaceSelection));
    } else {
        PushAndDo(std::move(tabs));
    }
}

// Picks one of three records by where the caret stands. On a collapsed line with only blanks after
// the caret it is the folded form; on a line with children and only blanks before the caret, below
// the first row, it is the form that adds the line above; anything else is a plain new line. The
// tests run in that order, so an empty collapsed line takes the folded form.
void CSourceEdit::TypeEnter(std::unique_ptr<CUndoRecord> replaceSelection)
{
    History().ForgetTypingChain();
    const CTextPos caret = GetSelStartLinePos();
    const CTextLine* line = GetLine(caret.m_line);
    if (!line)
        return;
    std::unique_ptr<CNewLineUndo> record;
    if (line->HasChildren() && !line->IsExpanded() && IsBlank(line->Mid(caret.m_char)))
        record = std::make_unique<CFoldedNewLineUndo>(caret);
    else if (line->HasChildren() && IsBlank(line->Mid(0, caret.m_char)) && m_selStart.m_row > 0)
        record = std::make_unique<CNewLineAboveUndo>(caret);
    else
        record = std::make_unique<CNewLineUndo>(caret);
    // Both values are read now because the record is moved away below.
    const int newLine = record->NewLine();
    const bool folded = record->LineForm() == CNewLineUndo::Form::Folded;
    if (replaceSelection) {
        static_cast<CReplaceSelectionUndo&>(*replaceSelection).SetInner(std::move(record));
        PushAndDo(std::move(replaceSelection));
    } else {
        PushAndDo(std::move(record));
    }
    AutoIndentNewLine(newLine);
    // The line is fetched again after the edit and the indent, and the caret goes behind its
    // leading white space.
    if (folded) {
        const CTextLine* made = GetLine(newLine);
        SetCaretLine(newLine, made ? LeadingWhiteSpaceLength(*made) : 0, CaretScroll::IntoView);
    }
}

// Indents a line just made by Enter. Mode 0 or less leaves the text alone and only repaints, mode
// 1 copies the level of the line before, and higher modes ask SmartIndent. Line numbers below 1
// have no line before them to copy from and are only repainted.
void CSourceEdit::AutoIndentNewLine(int lineNumber)
{
    const int mode = AutoIndentOption();
    if (mode <= 0 || lineNumber < 1) {
        InvalidateRowsOfLines(lineNumber, lineNumber);
        return;
    }
    if (mode == 1) {
        bool modelExact = true;
        const int modelLevel = Document()->IndentLevelOf(lineNumber - 1, &modelExact);
        const int level = Document()->IndentLevelOf(lineNumber);
        // With the previous line at level 2 and the new one at 0, a record for level 2 is made.
        // Equal levels need nothing, unless the previous line's level was reported as not exact.
        if (modelLevel < 0 || (level == modelLevel && modelExact))
            return;
        // The indent is a step of its own above the new line's.
        auto record = std::make_unique<CIndentLineUndo>(lineNumber, modelLevel);
        // Done first and pushed after, so an indent that fails leaves no empty step in the
        // history.
        if (DoRecord(*record)) {
            PushUndo(std::move(record));
            InvalidateRowsOfLines(lineNumber, lineNumber);
        }
        return;
    }
    // Passing false skips the check whether the typed key calls for a re-indent: a new line is
    // always considered.
    SmartIndent(lineNumber, 0, QChar(TypedChar::LineFeed), false);
}

// Removes the selection if there is one, else the character before the caret, else the line break
// before it. At the start of the first row there is nothing to remove.
void CSourceEdit::TypeBackspace(std::unique_ptr<CUndoRecord> replaceSelection)
{
    History().ForgetTypingChain();
    if (replaceSelection) {
        PushAndDo(std::move(replaceSelection));
        return;
    }
    const CTextPos caret = GetSelStartLinePos();
    const CTextLine* line = GetLine(caret.m_line);
    if (!line)
        return;
    if (caret.m_char > 0) {
        // One character back: a surrogate pair goes whole.
        int from = caret.m_char - 1;
        if (from > 0 && QChar::isLowSurrogate(line->CharAt(from))
            && QChar::isHighSurrogate(line->CharAt(from - 1)))
            --from;
        PushAndDo(std::make_unique<CDeleteUndo>(CTextPos(caret.m_line, from), caret));
        return;
    }
    if (m_selStart.m_row == 0)
        return;
    const CTextLine* previous = line->PrevInDocument();
    if (!previous)
        return;
    if (IsBlank(previous->Text()))
        PushAndDo(std::make_unique<CDeleteLineUndo>(previous->LineNumber()));
    else
        PushAndDo(std::make_unique<CDeleteUndo>(CTextPos(previous->LineNumber(), previous->Length()), caret));
}

// Typing "foo bar" gives two undo steps. The blank is a delimiter and starts a new record at
// column 3; "b" at column 4 meets that record's end and extends it, so the first undo removes "
// bar" and the next "foo".
void CSourceEdit::RecordTyping(CTextPos pos, QStringView character)
{
    CUndoHistory& history = History();
    if (IsOverwriteMode()) {
        history.ForgetTypingChain();
        const CTextLine* line = GetLine(pos.m_line);
        // At the end of the line the range stays empty and the character is simply added. Before a
        // surrogate pair at columns 3 and 4 the end moves from 3 to 4 and then to 5, so that no
        // half of the pair is left behind.
        int end = pos.m_char;
        if (line && end < line->Length()) {
            ++end;
            if (end < line->Length() && QChar::isHighSurrogate(line->CharAt(end - 1))
                && QChar::isLowSurrogate(line->CharAt(end)))
                ++end;
        }
        PushAndDo(std::make_unique<CReplaceUndo>(1, pos, CTextPos(pos.m_line, end), character.toString()));
        return;
    }
    // The chain grows only if the character continues it exactly: same line, at its end column,
    // and not a delimiter. A caret that has moved elsewhere therefore starts a new record.
    auto* chain = static_cast<CTypingUndo*>(history.TypingChain());
    if (chain && !IsWordDelimiter(character.front().unicode()) && chain->Start().m_line == pos.m_line
        && chain->EndColumn() == pos.m_char) {
        chain->Extend(character);
        history.RecordChanged(*chain);
        return;
    }
    // The raw pointer is taken before ownership passes to the history, which then keeps it as the
    // chain to extend.
    auto record = std::make_unique<CTypingUndo>(pos, character.toString());
    CTypingUndo* typing = record.get();
    PushUndo(std::move(record));
    history.SetTypingChain(typing);
}

// Puts the character straight into the line without making a record, as RecordTyping has already
// made or extended one. Overwriting has changed the text by then, so that mode returns at once.
void CSourceEdit::InsertTypedChar(CRowPos pos, QStringView character)
{
    if (IsOverwriteMode())
        return;
    CSourceDoc* document = Document();
    const CTextLine* line = GetVisibleLine(pos.m_row);
    if (!document || !line)
        return;
    pos.m_char = std::clamp(pos.m_char, 0, line->Length());
    m_caret.Hide();
    // Names this view as the one editing for as long as the insertion and the caret move last.
    const CSourceDoc::CEditingFor editing(*document, this);
    const CTextPos end = document->InsertInLine(CTextPos(line->LineNumber(), pos.m_char), character);
    SetCaret(pos.m_row, end.m_char, CaretScroll::IntoView);
    m_caret.Show();
}

// ---- smart keys ----

bool CSourceEdit::OfferKey(const QString& keyText, QChar character, bool immediateOnly)
{
    CEditorMultiDocTemplate* editorTemplate = EditorTemplate();
    if (!editorTemplate)
        return false;
    // A longer key text runs only its own handler; the character alone is
    // offered as a step of its own.
    if (keyText.size() > 1 && !editorTemplate->FindKeyHandler(keyText))
        return false;
    const CTextPos caret = GetSelStartLinePos();
    const CTextLine* line = GetLine(caret.m_line);
    return editorTemplate->RunKeyHandler(character, caret.m_line, caret.m_char, keyText,
        line ? line->Text() : QString(), GetEditorDispatch(true), immediateOnly);
}

// Returns true once a handler has taken the key. Combinations with Shift or Ctrl are offered
// first, then a non-blank character alone; a blank, which includes Tab and Enter, is offered
// together with the text before it.
bool CSourceEdit::HandleSmartKey(QChar character, bool shift, bool ctrl)
{
    if (!EditorTemplate())
        return false;
    // A handler still waiting from an earlier key is dropped as soon as another key arrives.
    CEditorMultiDocTemplate::CancelDelayedKeyHandler();
    if (shift || ctrl) {
        QString keyText;
        if (shift)
            keyText += TypedChar::ShiftMark;
        if (ctrl)
            keyText += TypedChar::CtrlMark;
        keyText += character;
        if (OfferKey(keyText, character, true))
            return true;
    }
    if (!character.isSpace())
        return OfferKey(QString(character), character, false);
    // At column 0 there is no text to go with the blank, so it is typed as it is.
    const CTextPos caret = GetSelStartLinePos();
    const CTextLine* line = GetLine(caret.m_line);
    if (!line || caret.m_char == 0)
        return false;
    const QString before = line->Mid(0, caret.m_char);
    const QChar last = before.back();
    int start = int(before.size());
    // The key text is the run before the caret plus the blank. After a letter or digit the run
    // reaches back to white space; after anything else it also stops at a letter or digit. So
    // "x);" and a blank give "); ".
    if (last.isLetterOrNumber()) {
        while (start > 0 && !before[start - 1].isSpace())
            --start;
    } else {
        while (start > 0 && !before[start - 1].isLetterOrNumber() && !before[start - 1].isSpace())
            --start;
    }
    const QString keyText = before.mid(start) + character;
    // A run that starts with a letter or digit is offered whole and then as the blank alone, so
    // "for " is tried but "or " is not.
    if (keyText.front().isLetterOrNumber())
        return OfferKey(keyText, character, false) || OfferKey(QString(character), character, false);
    // Other runs are offered from the longest ending to the shortest: "); ", then "; ", then the
    // blank. The first handler found to run ends the search.
    for (qsizetype from = 0; from < keyText.size(); ++from) {
        if (OfferKey(keyText.mid(from), character, false))
            return true;
    }
    return false;
}

// The chord is emptied on entry, so it is used up even when one of the checks below ends the call.
// U+FFFF is not a character, so the handler can't take it for typed text.
void CSourceEdit::OfferCtrlChord()
{
    const QString chord = std::exchange(m_ctrlChord, QString());
    CEditorMultiDocTemplate* editorTemplate = EditorTemplate();
    if (chord.size() < 2 || !editorTemplate || !GetNamedPreference(u"Smart Keys Active"_s, true)
        || !editorTemplate->FindKeyHandler(chord))
        return;
    const CTextPos caret = GetSelStartLinePos();
    const CTextLine* line = GetLine(caret.m_line);
    editorTemplate->RunKeyHandler(QChar(0xFFFF), caret.m_line, caret.m_char, chord,
        line ? line->Text() : QString(), GetEditorDispatch(true), true);
}

// ---- smart indentation ----

int CSourceEdit::GetSmartIndentLevel(int lineNumber)
{
    // Returns -1 when there is no line or document, which SmartIndent takes as leave alone. The
    // syntax tag at the line's start decides first, and a negative answer from it means no
    // opinion. With no text in any line above, the level is 0.
    CTextLine* line = GetLine(lineNumber);
    CSourceDoc* document = Document();
    if (!line || !document)
        return -1;
    if (CSyntaxTag* tag = line->GetStateAtStart(document->Coloring())) {
        const CTextPos pos(lineNumber, 0);
        const int level = tag->GetIndent(&document->Coloring(), &pos, line, false, QChar());
        if (level >= 0)
            return level;
    }
    // Without an opinion of the language: the level of the nearest line above that has text.
    for (const CTextLine* above = line->PrevInDocument(); above; above = above->PrevInDocument()) {
        if (!IsBlank(above->Text()))
            return Document()->IndentLevelOf(above->LineNumber());
    }
    return 0;
}

void CSourceEdit::SmartIndent(int lineNumber, int, QChar typed, bool afterTypedChar)
{
    CTextLine* line = GetLine(lineNumber);
    CSourceDoc* document = Document();
    CEditorMultiDocTemplate* kind = EditorTemplate();
    if (!line || !document || !kind)
        return;
    const QString text = line->Text();
    CSyntaxTag* tag = line->GetScanState(LeadingWhiteSpaceLength(text), document->Coloring());
    // The kind's own script indents instead of the language when it runs.
    if (const QString script = kind->EventScript(u"onSmartIndent.script"_s);
        !script.isEmpty() && RunSmartIndentScript(script, lineNumber, typed))
        return;
    // A re-indent without a key (Reformat) follows only what the language says.
    if (!tag && typed.isNull())
        return;
    // A typed blank or tab never re-indents; other keys only where the language says so.
    if (afterTypedChar
        && (typed == u' ' || typed == TypedChar::Tab || !tag
            || !tag->ShouldReindent(text, LeadingWhiteSpaceLength(text), typed)))
        return;
    // Asked only now, after the script and the checks on the key have let the change through.
    const int level = GetSmartIndentLevel(lineNumber);
    if (level < 0)
        return;
    const int current = Document()->IndentLevelOf(lineNumber);
    if (!typed.isNull()) {
        // The line's first tag may refuse a change a key caused.
        CSyntaxTag* first = line->HasTags() ? line->Tags().front() : nullptr;
        if (first && !first->OnReindent(level, current, &document->Coloring()))
            return;
    }
    auto record = std::make_unique<CIndentLineUndo>(lineNumber, level);
    if (DoRecord(*record)) {
        PushUndo(std::move(record));
        InvalidateRowsOfLines(lineNumber, lineNumber);
    }
}

bool CSourceEdit::RunSmartIndentScript(const QString& script, int lineNumber, QChar typed)
{
    // A false return lets SmartIndent go on with the language's own rules. The script's result
    // value is not used; only whether the call succeeded counts.
    if (IsScriptingStopped())
        return false;
    CTextLine* line = GetLine(lineNumber);
    CSourceDoc* document = Document();
    CSyntaxTag* tag = line && document
        ? line->GetScanState(LeadingWhiteSpaceLength(line->Text()), document->Coloring())
        : nullptr;
    // The arguments in reverse order: the editor, the line's text, whether
    // the key was a line feed, the line number, the tag in effect at the
    // line's first non-blank character.
    const platform::Variant args[] = {
        platform::Variant(MakeTagObject(tag)),
        platform::Variant(std::int32_t(lineNumber)),
        platform::Variant(typed == TypedChar::LineFeed),
        platform::Variant(line ? line->Text() : QString()),
        platform::Variant(GetEditorDispatch(true)),
    };
    platform::Variant result;
    return InvokeScriptFunctionArgs(script, u"OnEvent"_s, &result, args, int(std::size(args)));
}
