#pragma once

#include "documents/Document.h"
#include "platform/RuntimeClass.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class CBrowserView;
class CSourceDoc;

// The visual tab of an HTML document: the page as the browser renders it,
// editable in place (the engine's design mode) while the document may be
// edited, shown read-only otherwise. The source document stays the text:
// showing the tab loads the source into the engine when the source changed
// since the last load or store; leaving the tab, saving or closing stores
// what the user changed back into the source as one undoable step, "Visual
// Edit", replacing only the blocks that changed (VisualSourceSync.h), so
// that every byte outside them stays as it was. A store asks first when the
// source was changed meanwhile in the source tab. UI thread only.
class CXHtmlEditor : public QWidget, public CDocumentView, public platform::Object {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCXHtmlEditor;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXHtmlEditor; }

    CXHtmlEditor();
    ~CXHtmlEditor() override;

    QWidget* ViewWidget() override { return this; }
    CBrowserView& Browser() const noexcept { return *m_browser; }
    void SaveDerivedFile() override { StoreToSource(); }
    void ViewLeavesDocument() override;

    // Loads the source text into the page unless the page already shows it;
    // PageLoaded tells when a load has finished.
    void LoadFromSource();
    // Writes the user's changes back into the source; false when there was
    // nothing to store or the store was refused.
    bool StoreToSource();
    // Whether the page may be edited: the document exists and allows editing.
    bool IsEditable() const;

signals:
    void PageLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CSourceDoc* SourceDocument() const;
    void Loaded(bool ok);
    std::optional<QString> EngineBody();

    CBrowserView* m_browser; // a child of this widget
    int m_pageNumber; // this view's page in CPageMemory
    std::optional<quint32> m_sourceCrc; // of the source as last loaded or stored
    std::optional<QString> m_baseline; // the engine's body right after the last load or store
    bool m_loading = false;
};
