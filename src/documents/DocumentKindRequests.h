#pragma once

class CEditorMultiDocTemplate;
class QString;
struct CDocTypeDefinition;

// The main window's messages about document kinds, which the document
// manager answers on its own: code above documents/ calls these functions
// directly, while other threads and scripts send the numbered message and
// the main window hands it to DispatchDocumentLayerRequest. Without a
// document manager each does nothing and answers null. User-interface
// thread only.

// WM_IDE_FIND_DOC_TEMPLATE: the editor kind of a type ("html" or ".html"),
// or with no type the n-th editor kind in the manager's order (other
// templates not counted).
CEditorMultiDocTemplate* FindEditorTemplate(int index, const QString* type);
// WM_IDE_DEFINE_DOCUMENT_TYPE: a kind a script defines. Mode 1 switches the
// kind off, so that only its name is remembered for its extension; any other
// mode defines it.
void DefineScriptDocumentType(int mode, const CDocTypeDefinition& definition);
// WM_IDE_ADD_CUSTOM_FILE_TYPE: a kind only File New offers, made by its
// create script.
void AddCustomFileType(const QString& kindName, const QString& createScript);
