/*
 * Keeps removed text together with its fold data, so that it can be put back, and works out how
 * positions move when a range goes.
 */
#include "editor/UndoText.h"

#include "documents/TextModel.h"

void CUndoText::Read(const CTextModel& model, CTextPos from, CTextPos to)
{
    // Folds belong to an earlier removal and would not match the text read now.
    folds.reset();
    if (from.m_line != to.m_line) {
        shape = std::make_unique<CLineFoldStream>();
        text = model.GetText(from, to, shape.get());
    } else {
        shape.reset();
        text = model.GetText(from, to, nullptr);
    }
}

void CUndoText::Take(CTextModel& model, CTextPos from, CTextPos to, Repaint repaint)
{
    // Reading has to come first, as the deletion destroys what is read.
    Read(model, from, to);
    folds = model.DeleteRange(from, to, repaint);
}

namespace {

// A rewound copy: inserting reads a stream to its end.
std::unique_ptr<CLineFoldStream> Rewound(const CLineFoldStream* shape)
{
    if (!shape)
        return nullptr;
    auto copy = std::make_unique<CLineFoldStream>();
    copy->CopyFrom(*shape);
    return copy;
}

} // namespace

CTextPos CUndoText::PutBack(CTextModel& model, CTextPos at, Repaint repaint) const
{
    const std::unique_ptr<CLineFoldStream> stream = Rewound(shape.get());
    return model.InsertText(text, at, stream.get(), folds.get(), repaint, InsertedTabs::Keep);
}

CTextPos CUndoText::Insert(CTextModel& model, CTextPos at, Repaint repaint) const
{
    const std::unique_ptr<CLineFoldStream> stream = Rewound(shape.get());
    return model.InsertText(text, at, stream.get(), folds.get(), repaint);
}

void CUndoText::CopyFrom(const CUndoText& other)
{
    text = other.text;
    shape = Rewound(other.shape.get());
    // The folds stay with the original, so a copy restores text and shape alone.
    folds.reset();
}

CTextPos AdjustPosForRemoval(CTextPos start, CTextPos end, CTextPos pos)
{
    if (pos <= start)
        return pos;
    if (pos < end)
        return start;
    CTextPos adjusted = pos;
    // Removing (2,4) to (5,3) moves (5,10) to (2,11): three lines up, and 10 - (3 - 4) = 11. On
    // later lines only the line number changes.
    adjusted.m_line -= end.m_line - start.m_line;
    if (pos.m_line == end.m_line)
        adjusted.m_char -= end.m_char - start.m_char;
    return adjusted;
}

CTextRange EditSelectionOf(const CTextModel& model)
{
    // Without an edit selection, callers get a default range.
    return model.EditSelection().value_or(CTextRange {});
}
