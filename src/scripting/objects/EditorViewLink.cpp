#include "scripting/objects/EditorViewLink.h"

#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "languages/ColorClass.h"
#include "languages/ColorClassTable.h"
#include "platform/automation/Variant.h"
#include "text/ColorRun.h"
#include "text/LineIndex.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace EditorViewLink {

namespace {

int ClampChar(const CTextLine& line, int character)
{
    return std::clamp(character, 0, line.Length());
}

// The character at a position, with the end of a line read as '\n'.
QChar CharAt(const CTextLine& line, int character)
{
    return character >= line.Length() ? QChar(u'\n') : QChar(line.CharAt(character));
}

bool InSet(const QString& set, QChar c)
{
    return c == u'\n' || set.contains(c);
}

} // namespace

int GetText(CSourceEdit& view, CTextPos& start, CTextPos& end, QString& text)
{
    CSourceDoc* document = view.Document();
    if (!document)
        return 0;
    if (end.m_line == -1)
        end.m_line = document->LineCount() - 1;
    if (end.m_line < start.m_line)
        return 0;
    const CTextLine* first = document->GetLine(start.m_line);
    const CTextLine* last = document->GetLine(end.m_line);
    if (!first || !last)
        return 0;
    start.m_char = ClampChar(*first, start.m_char);
    end.m_char = ClampChar(*last, end.m_char);
    if (start < end) {
        text = document->GetText(start, end);
        return 1;
    }
    return start == end ? 1 : 0;
}

int GetLineCount(const CSourceEdit& view)
{
    const CSourceDoc* document = view.Document();
    return document ? document->LineCount() : 0;
}

int GetLineLength(const CSourceEdit& view, int line)
{
    const CTextLine* text = view.GetLine(line);
    return text ? text->Length() : -1;
}

int GetIndentLevel(const CSourceEdit& view, int line)
{
    const CTextLine* text = view.GetLine(line);
    if (!text)
        return -1;
    const CTabSettings settings = view.TabSettings();
    return IndentColumns(text->Text(), nullptr, settings.indentWidth, settings.tabsAsSpaces);
}

void GetSelection(const CSourceEdit& view, CTextPos& start, CTextPos& end)
{
    start = view.GetSelStartLinePos();
    end = view.GetSelEndLinePos();
}

int SetSelection(CSourceEdit& view, CTextPos start, CTextPos end)
{
    const int lastLine = view.LastLine();
    if (lastLine < 0)
        return 1;
    auto clamp = [&](CTextPos& position) {
        if (!view.GetLine(position.m_line))
            position.m_line = lastLine;
        position.m_char = ClampChar(*view.GetLine(position.m_line), position.m_char);
    };
    clamp(start);
    clamp(end);
    if (end < start)
        std::swap(start, end);
    if (start == view.GetSelStartLinePos() && end == view.GetSelEndLinePos())
        return 1;
    if (start == end)
        view.SetCaretLine(start.m_line, start.m_char, true);
    else
        view.SetSelectionLines(start, end);
    return 1;
}

int ShowSelection(CSourceEdit& view, bool show)
{
    if (show) {
        view.ShowSelection(false);
        return 1;
    }
    view.HideSelection(false);
    return 0;
}

void ScrollTo(CSourceEdit& view, int firstColumn, int line)
{
    const int lastLine = view.LastLine();
    if (lastLine < 0)
        return;
    const int row = view.RevealLineRow(std::clamp(line, 0, lastLine));
    if (row >= 0)
        view.ScrollTo(row, std::max(0, firstColumn));
}

int GetScrollPosition(const CSourceEdit& view, bool line)
{
    return line ? std::max(0, view.RowToLine(view.FirstRow())) : view.FirstColumn();
}

bool IsLineShown(const CSourceEdit& view, int line)
{
    if (!view.isVisible() || !view.GetLine(line))
        return false;
    const int row = view.LineToRow(line);
    return row >= view.FirstRow() && row < view.FirstRow() + view.PageRows();
}

CTextPos PointToPosition(const CSourceEdit& view, QPoint point)
{
    const CRowPos position = view.PointToRowChar(point);
    return {view.RowToLine(position.m_row), position.m_char};
}

std::optional<QString> GetLineClientData(const CSourceEdit& view, int line)
{
    const CTextLine* text = view.GetLine(line);
    if (!text)
        return std::nullopt;
    const quint32 offset = text->ClientData();
    return offset > quint32(text->Length()) ? text->Text() : text->Mid(int(offset));
}

std::optional<platform::Variant> GetLineMetadata(const CSourceEdit& view, int line)
{
    const CTextLine* text = view.GetLine(line);
    const platform::Variant* value = text ? text->Metadata() : nullptr;
    if (!value)
        return std::nullopt;
    return *value;
}

void SetLineMetadata(CSourceEdit& view, int firstLine, int lastLine, const platform::Variant* value)
{
    for (int line = std::max(0, firstLine); line <= lastLine; ++line) {
        CTextLine* text = view.GetLine(line);
        if (!text)
            break;
        text->SetMetadata(value);
    }
}

void TrimRange(const CSourceEdit& view, CTextPos& start, CTextPos& end, const QString& set)
{
    const CTextLine* line = view.GetLine(start.m_line);
    // The start moves on over members of the set, crossing line ends.
    while (line && start < end && InSet(set, CharAt(*line, start.m_char))) {
        if (start.m_char >= line->Length()) {
            const CTextLine* next = view.GetLine(start.m_line + 1);
            if (!next)
                break;
            line = next;
            start = {start.m_line + 1, 0};
        } else {
            ++start.m_char;
        }
    }
    // The end moves back while the character before it is a member.
    line = view.GetLine(end.m_line);
    while (line && start < end) {
        if (end.m_char > line->Length())
            end.m_char = line->Length();
        if (end.m_char == 0) {
            const CTextLine* previous = view.GetLine(end.m_line - 1);
            if (!previous)
                break;
            line = previous;
            end = {end.m_line - 1, previous->Length()};
            continue;
        }
        if (!InSet(set, QChar(line->CharAt(end.m_char - 1))))
            break;
        --end.m_char;
    }
    if (end < start)
        end = start;
}

void StepPosition(const CSourceEdit& view, bool forward, CTextPos& position)
{
    const int lastLine = view.LastLine();
    if (lastLine < 0)
        return;
    if (!view.GetLine(position.m_line))
        position.m_line = lastLine;
    const CTextLine* line = view.GetLine(position.m_line);
    if (forward) {
        if (position.m_char < line->Length() - 1) {
            const bool pair = QChar::isHighSurrogate(line->CharAt(position.m_char))
                && QChar::isLowSurrogate(line->CharAt(position.m_char + 1));
            position.m_char += pair ? 2 : 1;
        } else {
            position = {position.m_line < lastLine ? position.m_line + 1 : 0, 0};
        }
        return;
    }
    if (position.m_char > 0)
        position.m_char = std::min(position.m_char, line->Length()) - 1;
    else
        position = {position.m_line > 0 ? position.m_line - 1 : lastLine, 0};
}

std::optional<CColorStyle> GetColorStyle(CSourceEdit& view, int line, int character)
{
    CTextLine* text = view.GetLine(line);
    if (!text || character < 0 || character >= text->Length())
        return std::nullopt;
    if (CSourceDoc* document = view.Document(); document && document->IsLinePending(line))
        view.RecolorLine(*text, 0);
    const CRunAt at = text->FindRunContaining(character);
    const ColorClassId id = at.run ? at.run->m_class : PlainTextClass;
    BuiltInColorClasses(); // the plain-text class exists even before the settings load
    const CColorClass* colorClass = ColorClassTable().ById(id);
    if (!colorClass)
        return std::nullopt;
    CColorStyle style;
    style.className = colorClass->m_name;
    style.runStart = at.run ? at.start : 0;
    style.runEnd = at.run ? at.start + at.run->m_length : text->Length();
    return style;
}

std::optional<CTextPos> FindForward(const CSourceEdit& view, CTextPos from, const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    for (const CTextLine* line = view.GetLine(from.m_line); line; line = view.GetLine(++from.m_line)) {
        const qsizetype found = line->Text().indexOf(key, std::max(0, from.m_char));
        if (found >= 0)
            return CTextPos(from.m_line, int(found));
        from.m_char = 0;
    }
    return std::nullopt;
}

QString GetPath(const CSourceEdit& view)
{
    const CSourceDoc* document = view.Document();
    return document ? document->GetPathName() : QString();
}

bool IsModified(const CSourceEdit& view)
{
    const CSourceDoc* document = view.Document();
    return document && document->IsModified();
}

void SetModified(CSourceEdit& view, bool modified)
{
    if (CSourceDoc* document = view.Document())
        document->SetModifiedFlag(modified);
}

void SetTabWidths(CSourceEdit& view, int indentWidth, int tabWidth)
{
    const CTabSettings settings = view.TabSettings();
    view.SetTabWidths(tabWidth > 0 ? tabWidth : settings.tabWidth, indentWidth > 0 ? indentWidth : settings.indentWidth);
}

int TabWidth(const CSourceEdit& view)
{
    return view.TabSettings().tabWidth;
}

int IndentWidth(const CSourceEdit& view)
{
    return view.TabSettings().indentWidth;
}

bool CheckOutsideChange(CSourceEdit& view, bool force)
{
    CSourceDoc* document = view.Document();
    return document && document->ReloadChangedFile(force);
}

bool LockFile(CSourceEdit& view)
{
    CSourceDoc* document = view.Document();
    return document && document->LockFile();
}

bool UnlockFile(CSourceEdit& view)
{
    CSourceDoc* document = view.Document();
    return document && document->UnlockFile();
}

void SetDocumentPath(CSourceEdit& view, const QString& path)
{
    if (CSourceDoc* document = view.Document())
        document->SetPathName(path, true);
}

void SetReformatOnLoad(CSourceEdit& view)
{
    view.SetReformatOnLoad(true);
}

} // namespace EditorViewLink
