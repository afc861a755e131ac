/*
 * Keeps a page in step with its linked document in one of two ways. With a script set, Update
 * calls its OnPreview function whenever the checksum of the linked text differs from the last one;
 * otherwise Update opens or creates the file derived from the linked path, and SaveDerivedFile
 * writes the page's edits to it. Both rely on what Configure stored, and m_busy makes either
 * return at once while the other runs.
 */
#include "editor/PreviewPage.h"

#include "base/PathResolution.h"
#include "documents/EditorsView.h"
#include "documents/SourceDoc.h"
#include "platform/automation/Variant.h"
#include "scripthost/ScriptCache.h"

#include <QFileInfo>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// The linked file's path with its extension replaced; empty when the linked
// document has no path or no extension, so that the page never writes over
// the linked file itself.
QString DerivedPath(const CEditorsDoc* linked, const QString& derivedExtension)
{
    const QString path = linked ? linked->GetPathName() : QString();
    const QString suffix = QFileInfo(path).suffix();
    if (path.isEmpty() || suffix.isEmpty())
        return {};
    // The extra 1 takes off the dot, so derivedExtension must bring its own: "page.md" with
    // ".html" gives "page.html".
    const QString derived = path.left(path.size() - suffix.size() - 1) + derivedExtension;
    return derived.compare(path, Qt::CaseInsensitive) == 0 ? QString() : derived;
}

} // namespace

void CPreviewPage::Configure(const QString& previewText, const QString& scriptPath, bool editingAllowed,
    CEditorsDoc* linked, const QString& derivedExtension)
{
    m_text = previewText;
    QString script = scriptPath;
    // Resolving works on a copy; when it fails, the path is kept as it was passed in.
    m_script = script.isEmpty() || ResolveScriptPath(script) == InvalidFileAttributes ? scriptPath : script;
    m_derivedExtension = derivedExtension;
    // An empty checksum equals no value, so the next Update runs the script even if the linked
    // text is unchanged.
    m_shownChange.reset();
    if (CEditorsDoc* document = m_view.GetEditorsDocument()) {
        document->SetEditingAllowed(editingAllowed);
        document->SetLinkedDocument(linked);
    }
}

void CPreviewPage::Update()
{
    CEditorsDoc* document = m_view.GetEditorsDocument();
    if (!document || m_busy)
        return;
    CEditorsDoc* linked = document->GetLinkedDocument();
    if (!m_script.isEmpty()) {
        auto* source = dynamic_cast<CSourceDoc*>(linked);
        if (!source || linked == document)
            return;
        const quint32 change = source->ComputeTextCrc();
        if (m_shownChange == change)
            return;
        // Stored before the script runs, so a run that fails is not repeated until the linked text
        // changes or Configure is called again.
        m_shownChange = change;
        auto* linkedView = dynamic_cast<CEditorsView*>(source->FirstView());
        // The arguments go last first: this page's editor, then the linked one's.
        const platform::Variant arguments[2] = {
            linkedView ? platform::Variant(linkedView->GetEditorDispatch(true)) : platform::Variant(),
            platform::Variant(m_view.GetEditorDispatch(true)),
        };
        m_busy = true;
        const auto done = qScopeGuard([this] { m_busy = false; });
        InvokeScriptFunctionArgs(m_script, u"OnPreview"_s, nullptr, arguments, 2);
        return;
    }
    // A page that has a path already holds its file; only one without a path goes on to look for
    // the derived one.
    if (m_derivedExtension.isEmpty() || !document->GetPathName().isEmpty())
        return;
    const QString derived = DerivedPath(linked, m_derivedExtension);
    if (derived.isEmpty())
        return;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    if (!QFileInfo::exists(derived)) {
        document->DoSave(derived, true);
        return;
    }
    // The page is that file from now on: coming forward again must not read
    // it over the edits made in the page.
    if (document->OnOpenDocument(derived))
        document->SetPathName(derived, false);
}

void CPreviewPage::SaveDerivedFile()
{
    CEditorsDoc* document = m_view.GetEditorsDocument();
    if (!document || m_derivedExtension.isEmpty() || m_busy || !document->IsModified())
        return;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    // A page that took over an existing file saves under its own path. Without a path, the name is
    // worked out again from the linked document, and nothing is written if that gives none.
    if (!document->GetPathName().isEmpty()) {
        document->Save(SaveKind::User);
        return;
    }
    const QString derived = DerivedPath(document->GetLinkedDocument(), m_derivedExtension);
    if (!derived.isEmpty())
        document->DoSave(derived, true);
}
