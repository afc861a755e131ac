#pragma once

#include "documents/Document.h"

// The document of an HTML viewer window (help, index and script pages): it
// has no content of its own; its view shows whatever address it is sent to.
class CLumenDoc : public CDocument {
public:
    static const platform::RuntimeClass classCLumenDoc;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCLumenDoc; }

    // The page is the view's: the document opens any address and never saves.
    bool OnOpenDocument(const QString&) override { return true; }
    bool IsModified() const override { return false; }

    // The page's name for the window's tab: its title, or its file's name
    // when it has none (the document's title stays the whole address).
    QString ShortName() const override { return m_pageName; }
    void SetPageName(const QString& name);

private:
    QString m_pageName;
};
