#pragma once

#include "text/LineFoldStream.h"
#include "text/LinesPromotedList.h"
#include "text/TextPos.h"

#include <QString>
#include <memory>

class CSourceEdit;
enum class Repaint;

// Text an undo record keeps: the characters (CR LF between lines), the fold
// shape of its lines and the fold records of lines that went with their
// children. The shape and the records exist only for text that spans
// lines, since a one-line text has no shape to keep (a stream costs a
// kilobyte; typing records must stay small). UI thread only.
struct CUndoText {
    QString text;
    std::unique_ptr<CLineFoldStream> shape;
    std::unique_ptr<CLinesPromotedList> folds;

    bool IsEmpty() const noexcept { return text.isEmpty(); }
    // Reads from..to with its shape.
    void Read(const CSourceEdit& editor, CTextPos from, CTextPos to);
    // Reads from..to, then deletes it keeping the fold records.
    void Take(CSourceEdit& editor, CTextPos from, CTextPos to, Repaint repaint);
    // Puts the text back at the position (tabs as they were, folds restored);
    // the end of the inserted text.
    CTextPos PutBack(CSourceEdit& editor, CTextPos at, Repaint repaint) const;
    // Inserts it as new text (a paste: tabs follow the settings).
    CTextPos Insert(CSourceEdit& editor, CTextPos at, Repaint repaint) const;
    void CopyFrom(const CUndoText& other);
};

// Where `pos` lies after start..end was removed: itself before the range,
// `start` inside it, moved up by the removed breaks after it (and left by
// the removed characters on the end line).
CTextPos AdjustPosForRemoval(CTextPos start, CTextPos end, CTextPos pos);

// Wraps a record's change as the editor expects: the selection clamped to
// the text and the caret hidden before, clamped again and shown after.
class CCaretHidden {
public:
    explicit CCaretHidden(CSourceEdit& editor);
    ~CCaretHidden();
    CCaretHidden(const CCaretHidden&) = delete;
    CCaretHidden& operator=(const CCaretHidden&) = delete;

private:
    CSourceEdit& m_editor;
};
