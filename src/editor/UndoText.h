#pragma once

#include "documents/SourceDocClient.h"
#include "text/LineFoldStream.h"
#include "text/LinesPromotedList.h"
#include "text/TextPos.h"

#include <QString>
#include <memory>

class CTextModel;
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
    void Read(const CTextModel& model, CTextPos from, CTextPos to);
    // Reads from..to, then deletes it keeping the fold records.
    void Take(CTextModel& model, CTextPos from, CTextPos to, Repaint repaint);
    // Puts the text back at the position (tabs as they were, folds restored);
    // the end of the inserted text.
    CTextPos PutBack(CTextModel& model, CTextPos at, Repaint repaint) const;
    // Inserts it as new text (a paste: tabs follow the settings).
    CTextPos Insert(CTextModel& model, CTextPos at, Repaint repaint) const;
    void CopyFrom(const CUndoText& other);
};

// Where `pos` lies after start..end was removed: itself before the range,
// `start` inside it, moved up by the removed breaks after it (and left by
// the removed characters on the end line).
CTextPos AdjustPosForRemoval(CTextPos start, CTextPos end, CTextPos pos);

// The selection of the view the document edits for; an empty one at the
// start of the text when it edits for none.
CTextRange EditSelectionOf(const CTextModel& model);
