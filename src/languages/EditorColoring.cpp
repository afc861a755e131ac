#include "languages/EditorColoring.h"

#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "editor/GenericEdit.h"
#include "languages/ColorClassTable.h"
#include "languages/EditorLanguages.h"
#include "languages/OutputKeywords.h"
#include "languages/TemplateLanguage.h"

std::unique_ptr<CSyntaxTag> MakeDocumentRootTag(CSourceEdit& view)
{
    // Output is read, not edited: its scanner colours the words of the output
    // keyword map and nothing else (no output is scanned while that is empty),
    // so its lines are scanned one by one where they are shown.
    if (view.IsOutputView()) {
        std::unique_ptr<CSyntaxTag> root = MakeOutputRootTag();
        if (CSourceDoc* document = view.Document(); root && document)
            document->TextModel().Coloring().SetScansLinesAlone(true);
        return root;
    }
    CEditorMultiDocTemplate* editorTemplate = view.EditorTemplate();
    // The kind's editor class decides its language, also where the source
    // editor stands in for a view class the program does not have.
    const QString editorClass = editorTemplate && !editorTemplate->ViewClass().isEmpty()
        ? editorTemplate->ViewClass()
        : view.GetRuntimeClass().Name();
    const CEditorLanguage* language = FindEditorLanguage(editorClass);
    if (language && !language->colours)
        return nullptr;
    if (language && language->createTemplateRootTag)
        return language->createTemplateRootTag(editorTemplate);
    if (language && language->createRootTag)
        return language->createRootTag();
    if (!editorTemplate)
        return nullptr;
    const CGenericEdit::CRules rules = CGenericEdit::RulesOf(*editorTemplate);
    const CGenericLanguageConfig config = MakeGenericLanguageConfig(rules, KindKeywords(rules.kindName),
        editorTemplate->colorRules, MakeSyntaxColorHook(editorTemplate, view.Document()));
    if (CSourceDoc* document = view.Document())
        document->TextModel().Coloring().SetForcesFullRescan(ForcesFullRescan(config));
    return std::make_unique<CGenericLanguageTag>(config);
}

QString ColorClassNameById(ColorClassId id)
{
    const CColorClass* colorClass = ColorClassTable().ById(id);
    return colorClass ? colorClass->m_name : QString();
}

bool IsKeywordFileClass(ColorClassId id)
{
    // The kinds 1 to 32 of the keyword files.
    const CColorClass* colorClass = ColorClassTable().ById(id);
    return colorClass && (colorClass->m_kind & 0x3F) != 0;
}
