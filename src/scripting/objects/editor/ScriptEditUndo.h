#pragma once

#include "documents/UndoRecord.h"
#include "editor/UndoText.h"
#include "text/TextPos.h"

#include <QString>
#include <memory>
#include <optional>

class CSourceEdit;

// The undo records of the editor object's edits. A script member makes one,
// runs its Do inside its call on the user-interface thread for the view,
// where Do changes the text through the editor's replace, delete and indent
// requests (editor/DocumentEdits.h) exactly as any other sender would, and
// then hands it to the document's undo history (WM_IDE_PUSH_UNDO). From then
// on it is an edit like the user's: Undo and Redo call the document's edit
// functions directly, restoring the replaced text with its fold shape and
// the selection the script found. While a script call runs the history
// collects the records in one group, so that one Undo takes the whole call
// back. No record can be repeated. User-interface thread only.

// What a script's replacement and deletion share: the range, what it held
// (with its fold shape and fold records), and the selection the script
// found. Undo and Redo treat a deletion as a replacement by nothing.
class CXRangeUndo : public CUndoRecord {
public:
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

    // The range after Do clamped it to the text.
    CTextPos Start() const noexcept { return m_start; }
    CTextPos NewEnd() const noexcept { return m_newEnd; }

protected:
    CXRangeUndo(CTextPos start, CTextPos end, QString newText);
    const QString& NewText() const noexcept { return m_newText; }
    // Keeps the selection and fills in the range to change (a request of
    // WM_IDE_REPLACE_TEXT or WM_IDE_DELETE_TEXT) with a place for the
    // removed text's fold shape.
    template <class Request> void Prepare(CTextModel& model, Request& request);
    // Keeps what the view removed and the range as it clamped it.
    template <class Request> void Accept(Request& request, CTextPos newEnd);

private:
    CTextPos m_start;
    CTextPos m_end; // end of the replaced text
    CTextPos m_newEnd; // end of the inserted text; m_start until Do ran and for a deletion
    QString m_newText;
    CUndoText m_old; // what was replaced
    CTextPos m_selStart { -1, -1 }; // the selection Do found
    CTextPos m_selEnd { -1, -1 };
};

// A replacement or an insertion (start = end).
class CXReplaceUndo final : public CXRangeUndo {
public:
    CXReplaceUndo(CTextPos start, CTextPos end, QString newText)
        : CXRangeUndo(start, end, std::move(newText))
    {
    }

    QString MenuWord() const override { return QStringLiteral("XReplace"); }
    RepeatLabel RepeatLabelKind() const override { return RepeatLabel::Plain; }
    // False when the document refused (read-only, a missing line).
    bool Do(CTextModel& model) override;
};

class CXDeleteUndo final : public CXRangeUndo {
public:
    CXDeleteUndo(CTextPos start, CTextPos end)
        : CXRangeUndo(start, end, QString())
    {
    }

    QString MenuWord() const override { return QStringLiteral("XDelete"); }
    // False when nothing was deleted (the document refused, or the clamped range is empty).
    bool Do(CTextModel& model) override;
};

class CXIndentLineUndo final : public CUndoRecord {
public:
    CXIndentLineUndo(int line, int level);

    QString MenuWord() const override { return QStringLiteral("XIndent Line"); }
    RepeatLabel RepeatLabelKind() const override { return RepeatLabel::Plain; }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

private:
    int m_line;
    int m_level;
    QString m_oldIndent;
};

// Hands a record whose Do ran to the view's document's undo history. User-interface thread.
void PushScriptUndo(CSourceEdit& editor, std::unique_ptr<CUndoRecord> record);
// Applies a script's replacement and hands it to the history: the record,
// still alive until the next edit, or nothing when the view refused (then no
// record is kept). User-interface thread.
std::optional<CXReplaceUndo*> ApplyScriptReplace(
    CSourceEdit& view, CTextPos start, CTextPos end, const QString& text);
