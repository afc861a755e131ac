/*
 * Connects the general companion lookup to the running program's document manager.
 * CalCompanionTemplate wraps the manager in a site object for one call, and
 * GetCalTemplateDocTemplate drives that object: it checks and describes the source kind, searches
 * for the companion, and only when there is none defines it, sets it up and registers its
 * extension with the desktop. The new template lives in the manager, so later requests end at the
 * search.
 */
#include "languages/CalCompanionKinds.h"

#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/TemplateKinds.h"
#include "languages/CalTemplateKinds.h"
#include "languages/DesktopFileTypes.h"
#include "languages/TemplateLanguage.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// The companion lookup over the application's document manager.
class CDocManagerCalSite final : public CCalTemplateSite<CMultiDocTemplate> {
public:
    explicit CDocManagerCalSite(CLanternDocManager& manager)
        : m_manager(manager)
    {
    }
    // Rejects templates that are not editor templates and also editor templates marked customKind;
    // for both, the lookup hands back the source itself.
    bool IsEditorTemplate(CMultiDocTemplate* source) override
    {
        auto* editor = dynamic_cast<CEditorMultiDocTemplate*>(source);
        return editor && !editor->customKind;
    }
    CCalSourceKind SourceKind(CMultiDocTemplate* source) override
    {
        // The static cast relies on IsEditorTemplate having accepted this source, which the lookup
        // checks first.
        auto* editor = static_cast<CEditorMultiDocTemplate*>(source);
        // The order follows the fields of CCalSourceKind: the template's own FilterExtension()
        // names the companion, while the editor's filterExtension member serves as the default
        // extension that picks the base kind.
        return { source->KindName(), source->FilterExtension(), editor->filterExtension, editor->kindName };
    }
    CMultiDocTemplate* FindTemplateForExtension(const QString& extension) override
    {
        return m_manager.TemplateForExtension(extension);
    }
    // Copies the record into the manager's form. For an ".html" kind named "HTML file", the kind
    // and filter names become "HTML CAL Template file" and the extension ".html-template".
    bool DefineDocumentType(const CalTemplateKindRecord& record) override
    {
        CDocTypeDefinition definition;
        definition.kindName = record.displayName;
        definition.documentName = record.typeName;
        definition.filterName = record.displayName;
        definition.filterExtension = record.extension;
        definition.baseKind = record.baseExtension;
        definition.definitionName = record.baseKindText;
        definition.offerInFileNew = record.flag;
        definition.folderName = record.eventFolder;
        definition.resourceId = record.resourceId;
        return m_manager.DefineDocumentType(definition) != nullptr;
    }
    // Runs once for a companion, right after it is defined; one found by the search is returned
    // without passing through here.
    void SetUpCompanion(CMultiDocTemplate* companion) override
    {
        if (auto* editor = dynamic_cast<CEditorMultiDocTemplate*>(companion)) {
            editor->isPublic = false;
            editor->templateLanguageRules = CalCompanionDirectiveChars();
            AddKindKeywordClasses(editor->kindName, u"Generator");
        }
    }
    void RegisterFileType(const QString& extension, const QString& displayName) override
    {
        // As with any desktop registration, a failure only means the desktop
        // keeps opening such files as before.
        const QString dataHome = UserDataHome();
        const CFileTypeRequest request { extension, displayName, QCoreApplication::applicationFilePath(),
            u"text-x-generic-template"_s };
        // The global function is named with :: because this member has the same name and would
        // hide it. The MIME database is refreshed only when something was written.
        if (::RegisterFileType(request, dataHome) == FileTypeRegistration::Written)
            RefreshUserMimeDatabase(dataHome);
    }

private:
    CLanternDocManager& m_manager;
};

} // namespace

// Gives the source back unchanged while no document manager exists, so a caller can use the result
// without a separate check; a null source comes back as null.
CMultiDocTemplate* CalCompanionTemplate(CMultiDocTemplate* source)
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (!manager)
        return source;
    CDocManagerCalSite site(*manager);
    return GetCalTemplateDocTemplate(source, site);
}
