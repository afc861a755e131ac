// The editor object's search members: find with a find result that later
// calls continue from, the next word, and matching delimiters. The searches
// run in the view (its find, next-word and delimiter requests) and keep their
// outcome in a find result object; both come with the editor commands' find
// and the find-result objects. Until then the members check their arguments
// as they always will and answer as a view that finds nothing.

#include "scripting/objects/Editor.h"

#include "base/ScriptArguments.h"

using namespace Qt::StringLiterals;
using namespace platform;

bool CXEditor::FindNext(Variant)
{
    return false;
}

Variant CXEditor::FindFirst(QString key, Variant line, Variant character, Variant forward, Variant matchCase,
                            Variant regex, Variant replacement)
{
    return FindFirstEx(std::move(key), std::move(line), std::move(character), std::move(forward),
                       std::move(matchCase), Variant(false), std::move(regex), std::move(replacement));
}

Variant CXEditor::FindFirstEx(QString key, Variant line, Variant character, Variant, Variant, Variant, Variant,
                              Variant)
{
    if (!IsBound())
        return {};
    if (key.isEmpty())
        ThrowScriptError(u"Search key must not be empty in Editor.findFirstEx()"_s);
    RequireIntParameter(u"Editor.findFirst()"_s, u"2"_s, line);
    RequireIntParameter(u"Editor.findFirst()"_s, u"3"_s, character);
    return {};
}

Variant CXEditor::GetNextWord(Variant findResult, Variant, Variant, Variant)
{
    if (!IsBound())
        return {};
    if (findResult.IsMissing())
        RequireIntParameter(u"Editor.getNextWord()"_s, u"1"_s, findResult);
    return {};
}

Variant CXEditor::FindNextDelimiters(QString, QString, std::int32_t, std::int32_t, Variant)
{
    return {};
}

Variant CXEditor::FindMatchingDelimiter(Variant)
{
    return {};
}
