// The editor object's markup structure members: the HTML tag at a position,
// the text range of an XML node, and the HTML outline.

#include "scripting/objects/Editor.h"

#include "base/IdeMessages.h"
#include "base/ScriptArguments.h"
#include "editor/SourceEdit.h"
#include "scripting/objects/Lines.h"

using namespace Qt::StringLiterals;
using namespace platform;

Variant CXEditor::GetHtmlTag(Variant line, Variant character) const
{
    if (!IsBound())
        return {};
    RequireIntParameter(u"Editor.getHtmlTag()"_s, u"1"_s, line);
    RequireIntParameter(u"Editor.getHtmlTag()"_s, u"2"_s, character);
    // The tag's pieces are token records, which come with the parsers' token
    // objects; until then no list is made.
    return {};
}

Variant CXEditor::GetXMLNodeRange(Variant, Variant)
{
    // Needs an XML document object model that scripts build; none exists yet.
    return {};
}

void CXEditor::Outline(std::int32_t minimumSpan, bool collapse, Variant)
{
    // Only an HTML editor answers the outline request.
    RunOnView([&](CSourceEdit& view) {
        view.OnEditorMessage(WM_IDE_HTML_OUTLINE, WParam(minimumSpan), collapse ? 1 : 0);
    });
}

Variant CXEditor::GetLines()
{
    if (!IsBound())
        return {};
    return Variant(DispatchPtr(new CXLines(DispatchRef<CXEditor>(this))));
}
