#pragma once

#include <QString>
#include <optional>

class CEditorsDoc;
class CEditorsView;

// What a page of a tabbed editor window knows of the other document it
// shows (the linked one): a preview that a script makes from the linked
// document's text whenever it changed, or a derived file, the linked file
// under another extension, read or made when the page comes forward and
// saved with it. Owned by the page's view; UI thread only.
class CPreviewPage {
public:
    explicit CPreviewPage(CEditorsView& view) noexcept
        : m_view(view)
    {
    }

    void Configure(const QString& previewText, const QString& scriptPath, bool editingAllowed,
        CEditorsDoc* linked, const QString& derivedExtension);
    // The page comes forward: the preview is made again when the linked
    // document changed, a derived file is read or made.
    void Update();
    void SaveDerivedFile();
    // Kept for the page's callers; the page does not read it.
    const QString& Text() const noexcept { return m_text; }

private:
    CEditorsView& m_view;
    QString m_text;
    QString m_script; // "OnPreview" makes the page from the linked document
    QString m_derivedExtension; // the page is the linked file under this extension
    std::optional<quint32> m_shownChange; // text checksum of the linked document last previewed
    bool m_busy = false; // a preview update or derived save runs (no re-entry)
};
