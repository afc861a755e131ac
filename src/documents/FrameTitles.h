#pragma once

#include <QString>

class CDocument;
class CEditorsDoc;

// The titles of a document's window, made from the document and the view
// preferences alone, with no widget: the short title of its window tab and
// the caption of its window. `frameNumber` is the window's number among the
// document's visible windows (CDocumentFrame::WindowNumber): 0 for the only
// one, 1, 2, ... when there are several; a later one shows "(2)", "(3)" ...

// The document whose name and state a window shows: the linked document that
// is still open stands for a document that shows it; null for a document
// that is not an editor document.
CEditorsDoc* TitleDocument(CDocument* document);

// The short title: the file's base name (the title when the document was
// never saved) with the document's suffix, the extension when the view
// preferences ask for file types, the window number, "*" when `modified`;
// longer than the preferences' abbreviation length, it keeps its first two
// thirds and its last third.
QString ShortFrameTitle(const CEditorsDoc& document, int frameNumber, bool modified);

// The caption: the document's title with its suffix, the window number, and
// "*" when the document is modified.
QString FrameCaption(const CEditorsDoc& document, int frameNumber);

// The short title of a window on a document outside the editors' family (a
// page's file, a viewer's page): its short name (the title of the page a
// viewer shows), else the file's base name, else its title up to the first
// "?" (an address's query is not shown); "(n)" when the document has several windows, even on the
// first; the file's extension when the view preferences ask for file types; "*" when the document is
// modified; shortened as the editors' short titles are.
QString ShortLayoutTitle(const CDocument& document, int frameNumber);

// The caption of such a window: the document's title, the window number
// from the second window on, "*" when the document is modified.
QString LayoutCaption(const CDocument& document, int frameNumber);

// The title without the modified marks at its end.
QString WithoutModifiedMark(QString title);
