#include "editor/EditorLinks.h"

#include "editor/EditorPalette.h"
#include "text/SyntaxTag.h"

namespace {

CEditorLinks& Links()
{
    static CEditorLinks links;
    return links;
}

} // namespace

void SetEditorLinks(CEditorLinks links)
{
    Links() = std::move(links);
}

const CEditorLinks& EditorLinks()
{
    return Links();
}
