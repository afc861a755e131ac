/*
 * Passes a view's tab and escape settings to the colouring kept in its document's text model, and
 * installs a root scanner there once one can be made. Because the colouring belongs to the
 * document, a further view of it renews the settings but finds the scanner in place.
 */
#include "editor/ViewColoring.h"

#include "documents/SourceDoc.h"
#include "editor/EditorLinks.h"
#include "editor/SourceEdit.h"

void ConfigureColoring(CSourceEdit& view)
{
    CSourceDoc* document = view.Document();
    if (!document)
        return;
    CDocumentColoring& coloring = document->TextModel().Coloring();
    coloring.SetTabSettings(view.TabSettings());
    coloring.SetEscapeChar(view.CodeRules().lexical.escapeChar);
    // The colouring layer makes the root scanner (null: the document is not coloured).
    const auto& makeRootTag = EditorLinks().makeRootTag;
    if (coloring.FirstTag() || !makeRootTag)
        return;
    // A null root leaves the document uncoloured, and the view is then not repainted.
    if (std::unique_ptr<CSyntaxTag> root = makeRootTag(view)) {
        coloring.SetRootTag(std::move(root));
        view.viewport()->update();
    }
}

CSyntaxTag* FirstSyntaxTag(const CSourceEdit& view)
{
    CTextModel* text = view.TextModel();
    return text ? text->Coloring().FirstTag() : nullptr;
}
