#pragma once

#include "browser/WebDoc.h"
#include "browser/WebEdit.h"

#include <memory>

// A document of a web panel: a web edit document without a file, kept out of
// the program's document lists, so that saving all and the close checks pass
// panels by. UI thread only.
class CWebPanelDoc final : public CWebDoc {
public:
    static const platform::RuntimeClass classCWebPanelDoc;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCWebPanelDoc; }
};

// A web edit view shown as a page of the workspace panel: a script's page
// that runs with the page-function protocol over its own panel document. The
// view owns the document; the page is hidden when the view goes. UI thread
// only.
class CWebPanel final : public CWebEdit {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCWebPanel;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCWebPanel; }

    // A panel that shows the page (a file, a path the script folders resolve, or an address).
    explicit CWebPanel(const QString& page);
    ~CWebPanel() override;

private:
    std::unique_ptr<CWebPanelDoc> m_document;
};
