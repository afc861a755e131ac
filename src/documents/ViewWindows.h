#pragma once

#include <QString>
#include <functional>

class CDocument;
class CDocumentView;

// Windows that show an open document through a view of another kind beside
// its editor windows: the visual editor and the browser page of a file open
// in the source editor. Such a window is one more window of the same
// document (numbered like View > New Window), so its view edits or shows
// the document's own text and the window is listed, saved and closed as any
// window of the document. UI thread only.

// The document's view of that class, if a window shows one.
CDocumentView* FindViewOfClass(const CDocument& document, const QString& viewClass);
// A new window on the document with a view of that class, made ready by
// `prepare` before its first update and then activated; null when none
// could be made.
CDocumentView* OpenWindowWithView(
    CDocument& document, const QString& viewClass, const std::function<void(CDocumentView&)>& prepare = {});
