/*
 * Turns plain function calls into the view's typed requests. Functions with several inputs or
 * outputs copy them into a request record, run the request and copy the results back; simpler ones
 * pass their arguments straight on. Requests() makes a CEditorRequests for each call, so nothing
 * is kept here between calls. Where a document is needed, HasDocument is tested first and
 * short-circuits the request, while selection and scrolling go to the view without that test.
 */
#include "scripting/objects/editor/EditorViewLink.h"

#include "documents/SourceDoc.h"
#include "editor/EditorRequests.h"
#include "editor/SourceEdit.h"
#include "platform/automation/Variant.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace EditorViewLink {

namespace {

// The view's typed requests; the query requests only read, which is why a
// const view may ask.
CEditorRequests Requests(const CSourceEdit& view)
{
    return CEditorRequests(const_cast<CSourceEdit&>(view));
}

// Whether the view has a document to answer from (the requests on the text
// answer nothing without one).
bool HasDocument(const CSourceEdit& view)
{
    return view.Document() != nullptr;
}

} // namespace

int GetText(CSourceEdit& view, CTextPos& start, CTextPos& end, QString& text)
{
    CTextRequest request;
    request.startLine = start.m_line;
    request.startChar = start.m_char;
    request.endLine = end.m_line;
    request.endChar = end.m_char;
    // Hands in the caller's text, so a request that succeeds without writing any, as for an empty
    // range, returns it unchanged.
    request.text = text;
    const int answer = HasDocument(view) && Requests(view).GetText(request) ? 1 : 0;
    // Positions are written back only on success, so a refused range leaves the caller's values
    // intact. An end of 4,32000 on a line of 12 characters comes back as 4,12.
    if (answer) {
        start = { request.startLine, request.startChar };
        end = { request.endLine, request.endChar };
        text = request.text;
    }
    return answer;
}

int GetLineCount(const CSourceEdit& view)
{
    // A view without a document counts 0 lines, which differs from the -1 CXEditor::GetLineCount
    // gives when it reaches no view.
    return HasDocument(view) ? Requests(view).LineCount() : 0;
}

int GetLineLength(const CSourceEdit& view, int line)
{
    return HasDocument(view) ? Requests(view).LineLength(line) : -1;
}

int GetIndentLevel(const CSourceEdit& view, int line)
{
    return HasDocument(view) ? Requests(view).IndentLevel(line) : -1;
}

void GetSelection(const CSourceEdit& view, CTextPos& start, CTextPos& end)
{
    Requests(view).GetSelection(start, end);
}

int SetSelection(CSourceEdit& view, CTextPos start, CTextPos end)
{
    return Requests(view).SetSelection(start, end) ? 1 : 0;
}

int ShowSelection(CSourceEdit& view, bool show)
{
    return Requests(view).ShowSelection(show) ? 1 : 0;
}

void ScrollTo(CSourceEdit& view, int firstColumn, int line)
{
    Requests(view).ScrollTo(firstColumn, line);
}

int GetScrollPosition(const CSourceEdit& view, bool line)
{
    // A negative answer is raised to 0, so callers never see a position before the start.
    return std::max(0, Requests(view).ScrollPosition(line));
}

bool IsLineShown(const CSourceEdit& view, int line)
{
    return Requests(view).IsLineShown(line);
}

CTextPos PointToPosition(const CSourceEdit& view, QPoint point)
{
    // Starts at -1,-1, which is what the caller gets if the request leaves the position alone.
    CTextPos position(-1, -1);
    Requests(view).PointToPosition(point, position);
    return position;
}

std::optional<QString> GetLineClientData(const CSourceEdit& view, int line)
{
    QString text;
    // The order matters: the document test must come first, so that no request on the text is made
    // without one.
    if (!HasDocument(view) || !Requests(view).LineClientData(line, text))
        return std::nullopt;
    return text;
}

std::optional<platform::Variant> GetLineMetadata(const CSourceEdit& view, int line)
{
    const platform::Variant* value = HasDocument(view) ? Requests(view).LineMetadata(line) : nullptr;
    if (!value)
        return std::nullopt;
    // Copies the value behind the pointer, so the result no longer depends on the line keeping its
    // metadata.
    return *value;
}

void SetLineMetadata(CSourceEdit& view, int firstLine, int lastLine, const platform::Variant* value)
{
    CLineRangeRequest request;
    request.firstLine = firstLine;
    request.lastLine = lastLine;
    // Null is passed on as it is and means that the metadata of the lines from firstLine to
    // lastLine is cleared.
    request.metadata = value;
    if (HasDocument(view))
        Requests(view).SetLineMetadata(request);
}

void TrimRange(const CSourceEdit& view, CTextPos& start, CTextPos& end, const QString& set)
{
    CTrimRequest request;
    request.startLine = start.m_line;
    request.startChar = start.m_char;
    request.endLine = end.m_line;
    request.endChar = end.m_char;
    request.charSet = set;
    Requests(view).TrimRange(request);
    // Written back without looking at an answer; a request that changes nothing returns the same
    // positions.
    start = { request.startLine, request.startChar };
    end = { request.endLine, request.endChar };
}

void StepPosition(const CSourceEdit& view, bool forward, CTextPos& position)
{
    CStepRequest request;
    request.forward = forward;
    request.line = position.m_line;
    request.character = position.m_char;
    // With no lines there is nowhere to step, and the position stays unchanged. Search in
    // EditorSearch.cpp compares the positions before and after, and takes an unchanged one to mean
    // that an empty match cannot be stepped past.
    if (view.LastLine() < 0)
        return;
    Requests(view).StepPosition(request);
    position = { request.line, request.character };
}

std::optional<CColorStyle> GetColorStyle(CSourceEdit& view, int line, int character)
{
    CColorStyleRequest request;
    request.line = line;
    request.character = character;
    // No document and no style at the position give the same empty result, so callers cannot tell
    // them apart.
    if (!HasDocument(view) || !Requests(view).ColorStyle(request))
        return std::nullopt;
    return CColorStyle { request.className, request.runStart, request.runEnd };
}

QString GetPath(const CSourceEdit& view)
{
    QString path;
    if (HasDocument(view))
        Requests(view).Path(path);
    // Still empty when the view has no document.
    return path;
}

bool IsModified(const CSourceEdit& view)
{
    return HasDocument(view) && Requests(view).IsModified();
}

void SetModified(CSourceEdit& view, bool modified)
{
    // Sets the flag on the document itself and not through a typed request; without a document the
    // call does nothing.
    if (CSourceDoc* document = view.Document())
        document->SetModifiedFlag(modified);
}

void SetTabWidths(CSourceEdit& view, int indentWidth, int tabWidth)
{
    Requests(view).SetTabWidths(indentWidth, tabWidth);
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
    // False covers both a view without a document and a file that was not read again.
    return HasDocument(view) && Requests(view).CheckOutsideChange(force);
}

bool LockFile(CSourceEdit& view)
{
    return HasDocument(view) && Requests(view).LockFile();
}

bool UnlockFile(CSourceEdit& view)
{
    return HasDocument(view) && Requests(view).UnlockFile();
}

void SetDocumentPath(CSourceEdit& view, const QString& path)
{
    // Without a document the path is dropped, not kept for a later one.
    if (HasDocument(view))
        Requests(view).SetDocumentPath(&path);
}

void SetReformatOnLoad(CSourceEdit& view)
{
    // Goes to the view whether or not it has a document, unlike SetDocumentPath.
    Requests(view).SetReformatOnLoad();
}

} // namespace EditorViewLink
