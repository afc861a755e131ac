// The pages of a tabbed editor window that show another document (the
// linked one): a preview that a script makes from the linked document's text
// whenever it changed, or a derived file, the linked file under another
// extension, read or made when the page comes forward and saved with it.

#include "base/PathResolution.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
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
    const QString derived = path.left(path.size() - suffix.size() - 1) + derivedExtension;
    return derived.compare(path, Qt::CaseInsensitive) == 0 ? QString() : derived;
}

} // namespace

void CSourceEdit::SetPreviewSettings(const QString& previewText, const QString& scriptPath,
    bool editingAllowed, CEditorsDoc* linked, const QString& derivedExtension)
{
    m_preview.text = previewText;
    QString script = scriptPath;
    m_preview.script
        = script.isEmpty() || ResolveScriptPath(script) == InvalidFileAttributes ? scriptPath : script;
    m_preview.derivedExtension = derivedExtension;
    m_preview.shownChange.reset();
    if (CEditorsDoc* document = GetEditorsDocument()) {
        document->SetEditingAllowed(editingAllowed);
        document->SetLinkedDocument(linked);
    }
}

void CSourceEdit::UpdatePreview()
{
    CEditorsDoc* document = GetEditorsDocument();
    if (!document || m_preview.busy)
        return;
    CEditorsDoc* linked = document->GetLinkedDocument();
    if (!m_preview.script.isEmpty()) {
        auto* source = dynamic_cast<CSourceDoc*>(linked);
        if (!source || linked == document)
            return;
        const quint32 change = source->ComputeTextCrc();
        if (m_preview.shownChange == change)
            return;
        m_preview.shownChange = change;
        auto* linkedView = dynamic_cast<CEditorsView*>(source->FirstView());
        // The arguments go last first: this page's editor, then the linked one's.
        const platform::Variant arguments[2] = {
            linkedView ? platform::Variant(linkedView->GetEditorDispatch(true)) : platform::Variant(),
            platform::Variant(GetEditorDispatch(true)),
        };
        m_preview.busy = true;
        const auto done = qScopeGuard([this] { m_preview.busy = false; });
        InvokeScriptFunctionArgs(m_preview.script, u"OnPreview"_s, nullptr, arguments, 2);
        return;
    }
    if (m_preview.derivedExtension.isEmpty() || !document->GetPathName().isEmpty())
        return;
    const QString derived = DerivedPath(linked, m_preview.derivedExtension);
    if (derived.isEmpty())
        return;
    m_preview.busy = true;
    const auto done = qScopeGuard([this] { m_preview.busy = false; });
    if (!QFileInfo::exists(derived)) {
        document->DoSave(derived, true);
        return;
    }
    // The page is that file from now on: coming forward again must not read
    // it over the edits made in the page.
    if (document->OnOpenDocument(derived))
        document->SetPathName(derived, false);
}

void CSourceEdit::SaveDerivedFile()
{
    CEditorsDoc* document = GetEditorsDocument();
    if (!document || m_preview.derivedExtension.isEmpty() || m_preview.busy || !document->IsModified())
        return;
    m_preview.busy = true;
    const auto done = qScopeGuard([this] { m_preview.busy = false; });
    if (!document->GetPathName().isEmpty()) {
        document->Save(SaveKind::User);
        return;
    }
    const QString derived = DerivedPath(document->GetLinkedDocument(), m_preview.derivedExtension);
    if (!derived.isEmpty())
        document->DoSave(derived, true);
}
