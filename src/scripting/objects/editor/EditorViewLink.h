#pragma once

#include "text/TextPos.h"

#include <QPoint>
#include <QString>
#include <optional>

class CSourceEdit;
namespace platform {
class Variant;
}

// The requests the script objects make of an editor view, one function per
// request of the editor's message interface (named after it), with the same
// arguments, clamping and answers. They run on the user-interface thread,
// where the script objects bring every call (a blocking send from a script's
// thread). Each calls the view's typed request (CEditorRequests), which the
// numbered message reaches too, so one place answers a request whoever
// sends it; a view without a document answers the requests on the text as
// the message would (nothing, or -1 where noted). Only the few reads that the
// script objects make directly of the view's state (tab and indent widths,
// the modified flag) read it here. User-interface thread only.
namespace EditorViewLink {

// The character index that stands for the end of a line.
inline constexpr int LineEnd = 32000;

// WM_IDE_GET_TEXT: the text from start to end, lines joined by CR LF. An end
// line of -1 is the last line; characters are clamped to their lines and
// written back. 1 when delivered (an empty range leaves `text` alone), 0 for a
// range that is inverted or names a missing line.
int GetText(CSourceEdit& view, CTextPos& start, CTextPos& end, QString& text);
// WM_IDE_GET_LINE_COUNT
int GetLineCount(const CSourceEdit& view);
// WM_IDE_GET_LINE_LENGTH: -1 for a missing line.
int GetLineLength(const CSourceEdit& view, int line);
// WM_IDE_GET_INDENT_LEVEL: the leading white space in indent levels; -1 for a missing line.
int GetIndentLevel(const CSourceEdit& view, int line);
// WM_IDE_GET_SELECTION / WM_IDE_SET_SELECTION (a missing line becomes the
// last, characters are clamped, an empty range places the caret).
void GetSelection(const CSourceEdit& view, CTextPos& start, CTextPos& end);
int SetSelection(CSourceEdit& view, CTextPos start, CTextPos end);
// WM_IDE_SHOW_SELECTION: 1 when the highlight is shown afterwards.
int ShowSelection(CSourceEdit& view, bool show);
// WM_IDE_SCROLL_TO / WM_IDE_GET_SCROLL_POSITION / WM_IDE_IS_LINE_SHOWN.
void ScrollTo(CSourceEdit& view, int firstColumn, int line);
int GetScrollPosition(const CSourceEdit& view, bool line);
bool IsLineShown(const CSourceEdit& view, int line);
// WM_IDE_POINT_TO_POSITION: the line and character under a client point.
CTextPos PointToPosition(const CSourceEdit& view, QPoint point);
// WM_IDE_GET_LINE_CLIENT_DATA: the text from the line's client-data offset.
std::optional<QString> GetLineClientData(const CSourceEdit& view, int line);
// WM_IDE_GET_LINE_METADATA / WM_IDE_SET_LINE_METADATA (null clears).
std::optional<platform::Variant> GetLineMetadata(const CSourceEdit& view, int line);
void SetLineMetadata(CSourceEdit& view, int firstLine, int lastLine, const platform::Variant* value);
// WM_IDE_TRIM_RANGE: narrows the range past characters of the set at both
// ends; line ends count as members of the set.
void TrimRange(const CSourceEdit& view, CTextPos& start, CTextPos& end, const QString& set);
// WM_IDE_STEP_POSITION: one character on, wrapping at the document's ends.
void StepPosition(const CSourceEdit& view, bool forward, CTextPos& position);
// WM_IDE_GET_COLOR_STYLE: the colour class of the run at the position and the
// run's extent; none past the line or without a class.
struct CColorStyle {
    QString className;
    int runStart = 0;
    int runEnd = 0;
};
std::optional<CColorStyle> GetColorStyle(CSourceEdit& view, int line, int character);

// ---- the document behind the view ----
// WM_IDE_GET_PATH
QString GetPath(const CSourceEdit& view);
// WM_IDE_IS_MODIFIED / WM_IDE_SET_MODIFIED
bool IsModified(const CSourceEdit& view);
void SetModified(CSourceEdit& view, bool modified);
// WM_IDE_SET_TAB_WIDTHS: a width of 0 or less is kept.
void SetTabWidths(CSourceEdit& view, int indentWidth, int tabWidth);
int TabWidth(const CSourceEdit& view);
int IndentWidth(const CSourceEdit& view);
// WM_IDE_CHECK_OUTSIDE_CHANGE: true when the file was read again.
bool CheckOutsideChange(CSourceEdit& view, bool force);
// WM_IDE_LOCK_FILE / WM_IDE_UNLOCK_FILE
bool LockFile(CSourceEdit& view);
bool UnlockFile(CSourceEdit& view);
// WM_IDE_SET_DOCUMENT_PATH
void SetDocumentPath(CSourceEdit& view, const QString& path);
// WM_IDE_SET_REFORMAT_ON_LOAD
void SetReformatOnLoad(CSourceEdit& view);

} // namespace EditorViewLink
