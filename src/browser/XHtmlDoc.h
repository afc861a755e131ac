#pragma once

#include "documents/SourceDoc.h"

// The document of a window that shows an HTML file in the visual editor
// alone, without a source tab beside it. It holds the file's text as any
// source document does, so that the visual editor has its page to load and
// a place to store the user's edits into, and Save writes them to the file
// (the visual editor stores first, as every document save asks of its
// views). UI thread only.
class CXHtmlDoc : public CSourceDoc {
public:
    static const platform::RuntimeClass classCXHtmlDoc;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXHtmlDoc; }
};
