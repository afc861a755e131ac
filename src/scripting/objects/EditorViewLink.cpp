/*
 * Wraps the source view's numbered requests in typed functions. Each request packs its arguments
 * into a record or into the two message parameters, calls the view's handler directly, and unpacks
 * what the handler wrote or returned. The call is synchronous, so records and results can live on
 * the stack. A few functions bypass the messages and use the view's document or tab settings.
 * Callers must already be on the user-interface thread, since nothing here switches threads.
 */
#include "scripting/objects/EditorViewLink.h"

#include "base/IdeMessages.h"
#include "documents/SourceDoc.h"
#include "editor/EditorRequests.h"
#include "editor/SourceEdit.h"
#include "platform/automation/Variant.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace EditorViewLink {

namespace {

// The view's own handler answers every request, whichever thread sent it;
// here the sender is already on the user-interface thread. The handlers
// only read for the query requests, which is why a const view may ask.
template <class Record>
platform::MessageResult Send(
    const CSourceEdit& view, platform::MessageId id, platform::WParam wParam, Record* record)
{
    // The record's address travels as the second parameter, and the handler writes its results
    // into the same record, which the caller then reads back.
    return const_cast<CSourceEdit&>(view).OnEditorMessage(
        id, wParam, reinterpret_cast<platform::LParam>(record));
}

// Takes the requests whose second parameter is a plain number. A literal 0 also lands here,
// because no record type can be deduced from it.
platform::MessageResult Send(
    const CSourceEdit& view, platform::MessageId id, platform::WParam wParam, platform::LParam lParam)
{
    return const_cast<CSourceEdit&>(view).OnEditorMessage(id, wParam, lParam);
}

// Whether the view has a document to answer from (the handlers answer
// nothing without one).
bool Request(const CSourceEdit& view)
{
    return view.Document() != nullptr;
}

} // namespace

// The positions and the text go both ways. On a nonzero answer all three are replaced by what the
// handler left in the record; on 0 they keep the caller's values.
int GetText(CSourceEdit& view, CTextPos& start, CTextPos& end, QString& text)
{
    CTextRequest request;
    request.startLine = start.m_line;
    request.startChar = start.m_char;
    request.endLine = end.m_line;
    request.endChar = end.m_char;
    request.text = text;
    const int answer = int(Send(view, WM_IDE_GET_TEXT, 0, &request));
    if (answer) {
        start = { request.startLine, request.startChar };
        end = { request.endLine, request.endChar };
        text = request.text;
    }
    return answer;
}

int GetLineCount(const CSourceEdit& view)
{
    return int(Send(view, WM_IDE_GET_LINE_COUNT, 0, 0));
}

// Without a document the result is -1, which keeps that case apart from an empty line of length 0.
int GetLineLength(const CSourceEdit& view, int line)
{
    return Request(view) ? int(Send(view, WM_IDE_GET_LINE_LENGTH, 0, line)) : -1;
}

// Follows the same rule as GetLineLength: -1 means no document, since 0 is a valid level.
int GetIndentLevel(const CSourceEdit& view, int line)
{
    return Request(view) ? int(Send(view, WM_IDE_GET_INDENT_LEVEL, 0, line)) : -1;
}

// The handler writes through both addresses and its answer is dropped, so a caller should
// initialise the positions if it needs to notice that nothing was written.
void GetSelection(const CSourceEdit& view, CTextPos& start, CTextPos& end)
{
    Send(view, WM_IDE_GET_SELECTION, reinterpret_cast<platform::WParam>(&start), &end);
}

// The positions are copies, so anything the handler does to them stays here and the caller learns
// only the answer.
int SetSelection(CSourceEdit& view, CTextPos start, CTextPos end)
{
    return int(Send(view, WM_IDE_SET_SELECTION, reinterpret_cast<platform::WParam>(&start), &end));
}

int ShowSelection(CSourceEdit& view, bool show)
{
    return int(Send(view, WM_IDE_SHOW_SELECTION, 0, show ? 1 : 0));
}

void ScrollTo(CSourceEdit& view, int firstColumn, int line)
{
    Send(view, WM_IDE_SCROLL_TO, platform::WParam(firstColumn), line);
}

// A negative answer is raised to 0, so callers can use the result as a position without checking
// it.
int GetScrollPosition(const CSourceEdit& view, bool line)
{
    return std::max(0, int(Send(view, WM_IDE_GET_SCROLL_POSITION, 0, line ? 1 : 0)));
}

bool IsLineShown(const CSourceEdit& view, int line)
{
    return Send(view, WM_IDE_IS_LINE_SHOWN, 0, line) != 0;
}

CTextPos PointToPosition(const CSourceEdit& view, QPoint point)
{
    // This start value doubles as the failure result: (-1, -1) comes back if the handler writes no
    // position.
    CTextPos position(-1, -1);
    Send(view, WM_IDE_POINT_TO_POSITION, reinterpret_cast<platform::WParam>(&point), &position);
    return position;
}

std::optional<QString> GetLineClientData(const CSourceEdit& view, int line)
{
    QString text;
    // The line moves to the first parameter because the second holds the address of the text. A
    // zero answer means no data, which differs from data that is an empty text.
    if (!Send(view, WM_IDE_GET_LINE_CLIENT_DATA, platform::WParam(line), &text))
        return std::nullopt;
    return text;
}

std::optional<platform::Variant> GetLineMetadata(const CSourceEdit& view, int line)
{
    const auto* value
        = reinterpret_cast<const platform::Variant*>(Send(view, WM_IDE_GET_LINE_METADATA, 0, line));
    if (!value)
        return std::nullopt;
    // The answer is a pointer to a value held elsewhere; returning a copy means the caller does
    // not depend on how long that value lives.
    return *value;
}

void SetLineMetadata(CSourceEdit& view, int firstLine, int lastLine, const platform::Variant* value)
{
    CLineRangeRequest request;
    request.firstLine = firstLine;
    request.lastLine = lastLine;
    // The pointer is passed on as it is, null included, and must stay valid for the duration of
    // the call.
    request.metadata = value;
    Send(view, WM_IDE_SET_LINE_METADATA, 0, &request);
}

// The record starts out with the caller's range and is copied back whatever the answer, so a
// handler that changes nothing leaves the range as it was.
void TrimRange(const CSourceEdit& view, CTextPos& start, CTextPos& end, const QString& set)
{
    CTrimRequest request;
    request.startLine = start.m_line;
    request.startChar = start.m_char;
    request.endLine = end.m_line;
    request.endChar = end.m_char;
    request.charSet = set;
    Send(view, WM_IDE_TRIM_RANGE, 0, &request);
    start = { request.startLine, request.startChar };
    end = { request.endLine, request.endChar };
}

void StepPosition(const CSourceEdit& view, bool forward, CTextPos& position)
{
    CStepRequest request;
    request.forward = forward;
    request.line = position.m_line;
    request.character = position.m_char;
    // A view without lines has nowhere to step to, so the position stays unchanged.
    if (view.LastLine() < 0)
        return;
    Send(view, WM_IDE_STEP_POSITION, 0, &request);
    position = { request.line, request.character };
}

std::optional<CColorStyle> GetColorStyle(CSourceEdit& view, int line, int character)
{
    CColorStyleRequest request;
    request.line = line;
    request.character = character;
    // The record's class name and run bounds are used only after a nonzero answer.
    if (!Send(view, WM_IDE_GET_COLOR_STYLE, 0, &request))
        return std::nullopt;
    return CColorStyle { request.className, request.runStart, request.runEnd };
}

QString GetPath(const CSourceEdit& view)
{
    QString path;
    Send(view, WM_IDE_GET_PATH, 0, &path);
    return path;
}

bool IsModified(const CSourceEdit& view)
{
    return Send(view, WM_IDE_IS_MODIFIED, 0, 0) != 0;
}

// Goes straight to the document instead of sending a request, and does nothing when the view has
// none.
void SetModified(CSourceEdit& view, bool modified)
{
    if (CSourceDoc* document = view.Document())
        document->SetModifiedFlag(modified);
}

// Both widths travel in one request, so changing one means passing the current value of the other,
// from IndentWidth or TabWidth.
void SetTabWidths(CSourceEdit& view, int indentWidth, int tabWidth)
{
    Send(view, WM_IDE_SET_TAB_WIDTHS, platform::WParam(indentWidth), tabWidth);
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
    return Send(view, WM_IDE_CHECK_OUTSIDE_CHANGE, 0, force ? 1 : 0) != 0;
}

bool LockFile(CSourceEdit& view)
{
    return Send(view, WM_IDE_LOCK_FILE, 0, 0) != 0;
}

bool UnlockFile(CSourceEdit& view)
{
    return Send(view, WM_IDE_UNLOCK_FILE, 0, 0) != 0;
}

// The handler receives the address of the caller's string, not a copy, so the address is good only
// until this call returns.
void SetDocumentPath(CSourceEdit& view, const QString& path)
{
    Send(view, WM_IDE_SET_DOCUMENT_PATH, 0, &path);
}

void SetReformatOnLoad(CSourceEdit& view)
{
    Send(view, WM_IDE_SET_REFORMAT_ON_LOAD, 0, 0);
}

} // namespace EditorViewLink
