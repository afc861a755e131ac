#pragma once

#include <QString>

class CDocument;

// A view that shows a page made from its frame's document: the browser page
// of an editor frame, which the frame configures after making it from the
// tab definition (its title, its preview script and its start address). The
// browser views implement it. UI thread.
class IPreviewSourceView {
public:
    virtual ~IPreviewSourceView() = default;
    virtual void SetPreviewSource(const QString& viewName, const QString& scriptPath, CDocument* document,
        const QString& initialAddress)
        = 0;
};
