#include "base/MainFrameRequests.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"
#include "text/LineIndex.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QApplication>

using namespace Qt::StringLiterals;

// The view's side of editing: the refusal notice, the caret after an edit,
// the selection mapped through a replacement, and the text edits the view's
// own code asks for, made by the document for this view.

// ---- refusal and notices ----

const QString& CSourceEdit::EditingDisabledText()
{
    static const QString text = u"Cannot modify a file that is not enabled for editing.\n"
                                u"This file may be open in another application, may be\n"
                                u"a read-only file or may be disabled for editing.\n"
                                u"To enable editing choose the 'Edit File' command in the\n"
                                u"context menu."_s;
    return text;
}

bool CSourceEdit::RefuseEdit()
{
    if (!IsEditingDisabledForEdit())
        return false;
    NoticeRefusal();
    return true;
}

void CSourceEdit::NoticeRefusal()
{
    if (m_refusalCount == 0) {
        if (!ProcessApplicationNotice(u"ModifyingReadOnlyFile"_s, QString()))
            QApplication::beep();
        MainFrameRequests().SetStatusText(EditingDisabledText());
        ++m_refusalCount;
    } else {
        platform::DoMessageBox(EditingDisabledText());
    }
}

bool CSourceEdit::IsLinePending(int lineNumber) const
{
    const CSourceDoc* document = Document();
    return document && document->IsLinePending(lineNumber);
}

// ---- the text edits, made for this view ----

CTextPos CSourceEdit::InsertText(
    QStringView text, CTextPos at, CLineFoldStream* shape, const CLinesPromotedList* folds, Repaint repaint)
{
    CSourceDoc* document = Document();
    if (!document)
        return at;
    const CSourceDoc::CEditingFor editing(*document, this);
    return document->InsertText(text, at, shape, folds, repaint);
}

CTextPos CSourceEdit::InsertInLine(CTextPos at, QStringView text, Repaint repaint)
{
    CSourceDoc* document = Document();
    if (!document)
        return at;
    const CSourceDoc::CEditingFor editing(*document, this);
    return document->InsertInLine(at, text, repaint);
}

CTextPos CSourceEdit::InsertRemovedText(
    QStringView text, CTextPos at, CLineFoldStream* shape, const CLinesPromotedList* folds, Repaint repaint)
{
    CSourceDoc* document = Document();
    if (!document)
        return at;
    const CSourceDoc::CEditingFor editing(*document, this);
    return document->InsertRemovedText(text, at, shape, folds, repaint);
}

CTextLine* CSourceEdit::InsertEmptyLine(int lineNumber, CLineFoldStream* shape, Repaint repaint)
{
    CSourceDoc* document = Document();
    if (!document)
        return nullptr;
    const CSourceDoc::CEditingFor editing(*document, this);
    return document->InsertEmptyLine(lineNumber, shape, repaint);
}

int CSourceEdit::InsertTab(CTextPos at, Repaint repaint)
{
    CSourceDoc* document = Document();
    if (!document)
        return 0;
    const CSourceDoc::CEditingFor editing(*document, this);
    return document->InsertTab(at, repaint);
}

std::unique_ptr<CLinesPromotedList> CSourceEdit::DeleteRange(CTextPos from, CTextPos to, Repaint repaint)
{
    CSourceDoc* document = Document();
    if (!document)
        return nullptr;
    const CSourceDoc::CEditingFor editing(*document, this);
    return document->DeleteRange(from, to, repaint);
}

std::unique_ptr<CLinesPromotedList> CSourceEdit::DeleteLines(int firstLine, int lastLine, Repaint repaint)
{
    CSourceDoc* document = Document();
    if (!document)
        return nullptr;
    const CSourceDoc::CEditingFor editing(*document, this);
    return document->DeleteLines(firstLine, lastLine, repaint);
}

QString CSourceEdit::GetLineRangeText(CTextPos from, CTextPos to, CLineFoldStream* stream) const
{
    const CSourceDoc* document = Document();
    return document ? document->GetText(from, to, stream) : QString();
}

int CSourceEdit::IndentLevelOf(int lineNumber, bool* exact) const
{
    const CTextLine* line = GetLine(lineNumber);
    if (!line)
        return -1;
    bool canonical = true;
    const int level = IndentColumns(line->Mid(0, LeadingWhiteSpaceLength(*line)), &canonical,
        m_tabs.indentWidth, m_tabs.spacesForIndent != 0);
    if (exact)
        *exact = canonical;
    return level;
}

std::optional<QString> CSourceEdit::SetLineIndentLevel(int lineNumber, int level)
{
    CSourceDoc* document = Document();
    if (!document)
        return std::nullopt;
    const CSourceDoc::CEditingFor editing(*document, this);
    return document->SetLineIndentLevel(lineNumber, level);
}

void CSourceEdit::SetLineIndentText(int lineNumber, QStringView indent)
{
    CSourceDoc* document = Document();
    if (!document)
        return;
    const CSourceDoc::CEditingFor editing(*document, this);
    document->SetLineIndentText(lineNumber, indent);
}

// ---- the caret and the screen after an edit ----

void CSourceEdit::PlaceCaretAfter(CTextPos end)
{
    const CTextLine* line = GetLine(end.m_line);
    if (!line) {
        ValidateSelection();
        return;
    }
    int row = LineToRow(end.m_line);
    int character = end.m_char;
    if (row < 0) {
        row = Index()->LineToNearestRow(end.m_line);
        const CTextLine* shown = GetVisibleLine(row);
        character = shown ? shown->Length() : 0;
    }
    if (HasSelection())
        ClearSelection();
    SetCaret(row, character, true);
}

void CSourceEdit::AdjustSelectionAfterReplace(
    CTextPos selStart, CTextPos selEnd, CTextPos from, CTextPos oldEnd, CTextPos newEnd)
{
    if (from >= selEnd)
        return;
    auto map = [&](CTextPos pos) {
        if (pos < from)
            return pos;
        if (pos == from && oldEnd == from)
            return pos;
        if (pos < oldEnd)
            return newEnd;
        CTextPos mapped = pos;
        mapped.m_line += newEnd.m_line - oldEnd.m_line;
        if (pos.m_line == oldEnd.m_line)
            mapped.m_char += newEnd.m_char - oldEnd.m_char;
        return mapped;
    };
    const CTextPos start = map(selStart);
    const CTextPos end = map(selEnd);
    if (!(start < end)) {
        PlaceCaretAfter(start);
        return;
    }
    SetSelectionLines(start, end);
}
