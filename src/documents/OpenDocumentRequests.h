#pragma once

#include <vector>

class CDocument;
class CDocumentView;
class CSourceDoc;
class QString;

// The main window's messages about open documents that the document layer
// answers on its own: code above documents/ calls these functions directly,
// while other threads and scripts send the numbered message and the main
// window hands it to DispatchDocumentLayerRequest. A document named by a
// sender is used only when it is still open; without a document manager each
// answers null, 0 or nothing. User-interface thread only.

// Every open document, template by template, in opening order.
std::vector<CDocument*> OpenDocuments();
// The document when it is an open one, else null.
CDocument* OpenDocumentOrNull(const CDocument* wanted);
// The source document when it is a live one, else null.
CSourceDoc* LiveSourceDocument(CDocument* document);

// WM_IDE_FIND_DOCUMENT: the open document of the file.
CDocument* FindDocumentOfFile(const QString& path);
// WM_IDE_GET_FIRST_VIEW: the first view of an open document.
CDocumentView* FirstViewOfDocument(CDocument* document);
// WM_IDE_GET_DOCUMENT_VIEW: that view when it is a source editor.
CDocumentView* SourceViewOfDocument(CDocument* document);
// WM_IDE_SAVE_SCRIPT_DOCUMENTS: saves every modified script document.
bool SaveScriptDocuments();
// WM_IDE_GET_BOOKMARK_COUNT, WM_IDE_GET_BLOCK_COUNT, WM_IDE_REMOVE_ALL_BLOCKS.
int BookmarkCount(CDocument* document);
int BlockCount(CDocument* document);
void RemoveAllBlocks(CDocument* document);
