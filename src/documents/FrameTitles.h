#pragma once

#include <QString>

class CDocument;
class CEditorsDoc;

// The titles of a document's window, made from the document and the view
// preferences alone, with no widget: the short title of its window tab and
// the caption of its window. `frameNumber` is the window's place among the
// document's windows: the first is 1, a later one shows "(2)", "(3)" ...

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

// The title without the modified marks at its end.
QString WithoutModifiedMark(QString title);
