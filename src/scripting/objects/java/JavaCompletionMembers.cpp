// The Java object's parse and completion members: they read the editor's
// text on the user-interface thread and do their work on the script's.

#include "base/ScriptArguments.h"
#include "base/Utilities.h"
#include "java/lookup/JavaCompletion.h"
#include "java/lookup/JavaFactorsListener.h"
#include "java/lookup/JavaSourcePaths.h"
#include "java/lookup/JavaTokenListener.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/EditorViewLink.h"
#include "scripting/objects/java/JavaProjectFolders.h"
#include "scripting/objects/java/JavaScriptValues.h"
#include "scripting/objects/java/JavaUtilities.h"
#include "scripting/objects/values/Range.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The text and path of the editor an argument names; none without a bound view.
std::optional<CJavaEditorText> EditorText(const Variant& value)
{
    // A value that is no editor object ends here, so callers need no type test of their own.
    const auto* editor = VariantToObjectOf<CXEditor>(value, CXEditor::classCXEditor);
    if (!editor)
        return std::nullopt;
    std::optional<CJavaEditorText> result;
    // The view may be touched only inside this call, so the text is copied out into the local
    // result and the parsing can go on without holding the view.
    editor->RunOnView([&](CSourceEdit& view) {
        CTextPos start(0, 0);
        CTextPos end(-1, EditorViewLink::LineEnd);
        QString text;
        EditorViewLink::GetText(view, start, end, text);
        result = CJavaEditorText { text, QString() };
    });
    // The callback sets the result only if it runs; the path is asked for only then, and an editor
    // without a view gives nothing rather than an empty text with a path.
    if (result)
        result->path = editor->GetPath();
    return result;
}

// The text or the list's texts.
QStringList TextOrList(const Variant& value)
{
    // A text becomes one entry as it stands: "lib/a" gives a list of one, and a text with
    // separators in it is not split. An empty text gives no entry, since an empty path must not
    // join the search lists.
    if (const Variant& resolved = value.Resolved(); resolved.BaseType() == VT_BSTR)
        return resolved.StringValue().isEmpty() ? QStringList() : QStringList { resolved.StringValue() };
    return ListArgumentTexts(value);
}

} // namespace

Variant CXJavaUtilities::Parse(Variant editor, Variant reportErrors, Variant fields)
{
    const std::optional<CJavaEditorText> source = EditorText(editor);
    // No editor and nothing but blank text end alike, with an empty value and no listener made.
    if (!source || IsBlankText(source->text))
        return {};
    // Both switches fall back to false, so a plain parse(editor) reports no errors and leaves the
    // fields out.
    CJavaTokenListener listener(source->path, source->text,
        VariantToBool(reportErrors, false) ? CJavaTokenListener::Errors::Reported
                                           : CJavaTokenListener::Errors::Silent,
        VariantToBool(fields, false) ? CJavaTokenListener::Fields::Included
                                     : CJavaTokenListener::Fields::Skipped);
    listener.Parse();
    return Variant(JavaTokenTreeObject(listener.Tokens()));
}

Variant CXJavaUtilities::GetFactors(Variant editor, Variant sourcePaths, Variant classPaths)
{
    const std::optional<CJavaEditorText> source = EditorText(editor);
    if (!source || IsBlankText(source->text))
        return {};
    // The order of the source list matters for lookups: the places derived from the file and the
    // project come first, the script's own list after them. Project folders are read now, at each
    // call, so a change of project takes effect at the next one.
    CJavaFactorsListener listener(source->path, source->text,
        BuildSourcePathList(source->path, ProjectSourceFolders()) + ListArgumentTexts(sourcePaths),
        WithPlatformClasses(ListArgumentTexts(classPaths)));
    listener.Parse();
    return Variant(JavaTokenTreeObject(listener.Tokens()));
}

Variant CXJavaUtilities::GetClassMembers(Variant editor, QString className, std::int32_t masks,
    std::int32_t options, Variant sourceFile, Variant sourcePaths, Variant classPath, Variant classPaths)
{
    // A missing editor is no refusal here, unlike in the other members: the lookup goes on with an
    // empty text and path, because the query carries a class name and source file of its own.
    const CJavaEditorText source = EditorText(editor).value_or(CJavaEditorText {});
    const CJavaMembersQuery query { className, masks, options, VariantToString(sourceFile),
        ListArgumentTexts(sourcePaths), TextOrList(classPath), ListArgumentTexts(classPaths),
        ProjectSourceFolders() };
    // The leading :: picks the free function; without it the name would find this member. No
    // answer gives the script an empty value, while an answer without members gives an empty List,
    // so a script can tell the two apart.
    const std::optional<std::vector<CJavaMemberToken>> members = ::GetClassMembers(source, query);
    return members ? JavaMemberListValue(*members) : Variant();
}

Variant CXJavaUtilities::GetVariableType(
    Variant editor, Variant nameOrRange, Variant sourcePaths, Variant sourcePath, Variant classPaths)
{
    const std::optional<CJavaEditorText> source = EditorText(editor);
    if (!source)
        return {};
    // The two source arguments differ in form: the first must be a List, the second may be a List
    // or a single text. Both come after the project's places.
    const QStringList sources = BuildSourcePathList(source->path, ProjectSourceFolders())
        + ListArgumentTexts(sourcePaths) + TextOrList(sourcePath);
    const QStringList classes = ListArgumentTexts(classPaths);
    // A Range asks about a place in the text and is tried first; anything else is read as a
    // variable's name. Only the lookup by place can come back without an answer.
    if (const auto* range = VariantToObjectOf<CXRange>(nameOrRange, CXRange::classCXRange)) {
        const std::optional<CJavaTypeAnswer> answer = GetVariableTypeAt(*source, range->GetStartLineIndex(),
            range->GetStartCharIndex(), range->GetEndLineIndex(), range->GetEndCharIndex(), sources, classes);
        return answer ? JavaTypeAnswerValue(*answer) : Variant();
    }
    const QString name = VariantToString(nameOrRange);
    // An empty name cannot be looked up, so it ends before the search.
    if (name.isEmpty())
        return {};
    return JavaTypeAnswerValue(GetVariableTypeOfName(*source, name, sources, classes));
}

Variant CXJavaUtilities::GetClassnameForSource(
    std::int32_t line, QString sourceFile, QString package, Variant classPaths)
{
    // The result is an association even when no class file was located; the script has to read its
    // flag, not test for an empty value.
    return JavaClassOfLineValue(
        ::GetClassnameForSource(line, sourceFile, package, ListArgumentTexts(classPaths)));
}

QString CXJavaUtilities::GetSourcefileName(QString className, Variant classPaths)
{
    return ::GetSourcefileName(className, ListArgumentTexts(classPaths));
}
