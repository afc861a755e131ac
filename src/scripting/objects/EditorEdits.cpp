// The editor object's edits: insert, replace, append, remove, re-indent, and
// the undo group a script call names. Every edit is an undo record made here,
// applied through the view's replace, delete and indent requests and pushed
// onto its undo stack, so that one Undo takes a whole script call back. The
// records and those requests come with the editor's undo stack; until it is
// there the members check their arguments as they always will and then answer
// as an editor that refuses the change.

#include "scripting/objects/Editor.h"

#include "base/ScriptArguments.h"
#include "scripting/objects/Range.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The text argument of insert, replace and append. Another editor object
// stands for its whole text; this same object cannot.
QString EditText(const CXEditor& self, const Variant& value, const QString& call)
{
    QString text = VariantToText(QString(), value);
    if (!text.isEmpty())
        return text;
    const auto* other = VariantToObjectOf<CXEditor>(value, CXEditor::classCXEditor);
    if (!other)
        return text;
    if (other == &self)
        ThrowScriptError(u"Cannot use this Editor as data for this Editor in call to "_s + call);
    return other->Copy(Variant(0), Variant(0), Variant(-1), Variant(2147483647)).ToText().ValueOr(QString());
}

} // namespace

Variant CXEditor::Insert(Variant line, Variant character, Variant text)
{
    if (!IsBound())
        return {};
    RequireIntParameter(u"Editor.insert()"_s, u"1"_s, line);
    RequireIntParameter(u"Editor.insert()"_s, u"2"_s, character);
    EditText(*this, text, u"Editor.insert()"_s);
    return {};
}

Variant CXEditor::Replace(Variant text, Variant startLine, Variant startChar, Variant endLine, Variant endChar)
{
    if (!IsBound())
        return {};
    EditText(*this, text, u"Editor.replace()"_s);
    if (!VariantToObjectOf<CXRange>(startLine, CXRange::classCXRange))
        RequireIntParameter(u"Editor.replace()"_s, u"2"_s, startLine);
    Q_UNUSED(startChar);
    Q_UNUSED(endLine);
    Q_UNUSED(endChar);
    return {};
}

Variant CXEditor::Append(Variant text)
{
    if (!IsBound())
        return {};
    EditText(*this, text, u"Editor.append()"_s);
    return {};
}

void CXEditor::AppendText(const QString&) {}

bool CXEditor::Remove(Variant startLine, Variant startChar, Variant endLine, Variant endChar)
{
    if (!IsBound())
        return false;
    ReadRange(startLine, startChar, endLine, endChar, u"Editor.remove()"_s);
    return false;
}

void CXEditor::RemoveAll() {}

std::int32_t CXEditor::SetIndentLevel(Variant line, Variant level)
{
    if (!IsBound())
        return 0;
    RequireIntParameter(u"Editor.setIndentLevel()"_s, u"1"_s, line);
    RequireIntParameter(u"Editor.setIndentLevel()"_s, u"2"_s, level);
    return 0;
}

void CXEditor::Update(Variant, Variant) {}

QString CXEditor::GetLastCommandName() const
{
    return QString();
}
