/*
 * Keeps one program-wide set of links to the layers above the editor and wraps the script-object
 * links in calls that return null or false while their link is empty.
 */
#include "editor/EditorLinks.h"

#include "editor/EditorPalette.h"
#include "text/SyntaxTag.h"

namespace {

CEditorLinks& Links()
{
    // Built on first use, so calls made before any links are set find an empty set.
    static CEditorLinks links;
    return links;
}

} // namespace

void SetEditorLinks(CEditorLinks links)
{
    // Replaces the whole set: a link left empty in the new one is gone, not kept from before.
    Links() = std::move(links);
}

const CEditorLinks& EditorLinks()
{
    return Links();
}

platform::DispatchPtr ScriptGlobalObject(const QString& name)
{
    const auto& scriptGlobal = Links().scriptGlobal;
    return scriptGlobal ? scriptGlobal(name) : platform::DispatchPtr();
}

platform::DispatchPtr MenuScriptObject(QMenu* menu, const QString& commandTable)
{
    const auto& makeMenuObject = Links().makeMenuObject;
    return makeMenuObject ? makeMenuObject(menu, commandTable) : platform::DispatchPtr();
}

bool RunKeywordContext(QStringView word, int colorClass)
{
    const auto& runKeywordContext = Links().runKeywordContext;
    return runKeywordContext && runKeywordContext(word, colorClass);
}

platform::DispatchPtr MakeRangeObject(CTextPos start, CTextPos end)
{
    const auto& makeRangeObject = Links().makeRangeObject;
    return makeRangeObject ? makeRangeObject(start, end) : platform::DispatchPtr();
}

platform::DispatchPtr MakeTagObject(CSyntaxTag* tag)
{
    const auto& makeTagObject = Links().makeTagObject;
    return makeTagObject && tag ? makeTagObject(tag) : platform::DispatchPtr();
}
