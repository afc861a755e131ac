/*
 * Answers the C# questions of completion scripts by parsing on demand. Editor text is copied out
 * of the view through RunOnView, and a parse listener then runs over that copy on the calling
 * thread. Parse returns the token tree, GetVariableType cuts the expression before a position into
 * names and resolves them from left to right, and GetClassMembers lists members from a source or
 * from the class library. No result is kept between calls, so an answer describes the text as it
 * was when read.
 */
#include "scripting/objects/editor/CSharpUtilities.h"

#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "editor/SourceEdit.h"
#include "languages/csharp/CSharpMembersListener.h"
#include "languages/csharp/CSharpParse.h"
#include "languages/csharp/CSharpVariableTypeListener.h"
#include "languages/csharp/DotNetTypeInfo.h"
#include "platform/PathHelpers.h"
#include "platform/automation/MemberTable.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/editor/CSharpTokenListener.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/EditorViewLink.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/Range.h"
#include "scripting/objects/values/Token.h"

#include <QFile>
#include <QFileInfo>
#include <limits>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXCSharpUtilities::classCXCSharpUtilities { "CXCSharpUtilities", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXCSharpUtilities> };
static const RegisterRuntimeClass registerCSharpUtilities(CXCSharpUtilities::classCXCSharpUtilities);

namespace {

// Null unless the value holds a dispatch object of type T. The pointer is borrowed, so the Variant
// has to outlive its use.
template <class T> T* ObjectOf(const Variant& value)
{
    const Variant& resolved = value.Resolved();
    return resolved.BaseType() == VT_DISPATCH
        ? dynamic_cast<T*>(AutomationObject::FromDispatch(resolved.DispatchValue()))
        : nullptr;
}

// An editor without a view counts as no editor. The view can still go after this check, so the
// later reads have to cope with a failed RunOnView themselves.
CXEditor* BoundEditor(const Variant& value)
{
    CXEditor* editor = ObjectOf<CXEditor>(value);
    return editor && editor->IsBound() ? editor : nullptr;
}

// The text between two places of the bound view; none while unbound.
std::optional<QString> EditorText(CXEditor& editor, CTextPos start, CTextPos end)
{
    // Stays unset when the work did not run or GetText gave a negative result, so callers can tell
    // a failed read from an empty text.
    std::optional<QString> text;
    editor.RunOnView([&](CSourceEdit& view) {
        QString read;
        if (end.m_line < 0)
            end = CTextPos(EditorViewLink::GetLineCount(view) - 1, std::numeric_limits<int>::max());
        if (EditorViewLink::GetText(view, start, end, read) >= 0)
            text = read;
    });
    return text;
}

std::optional<QString> WholeText(CXEditor& editor)
{
    return EditorText(editor, CTextPos(0, 0), CTextPos(-1, -1));
}

Variant Association(const QString& key, const QString& value)
{
    return Variant(DispatchPtr(new CXAssociation(Variant(key), Variant(value))));
}

DispatchPtr MemberToken(const DotNetMember& member)
{
    auto* token = new CXToken;
    token->SetToken(member.text, member.line, member.column, member.kind, QString());
    token->SetAttributesInt(int(member.attributes));
    return DispatchPtr(token);
}

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The index of the opener that pairs with the closer at `at`, or -1.
int OpenerOf(const QString& text, int at)
{
    const QChar close = text[at];
    const QChar open = close == u')' ? u'(' : u'[';
    // The closer at `at` raises the depth to 1, and only its own partner brings it back to 0.
    // Brackets of the other kind are not counted: in "f(a[0])" the last ")" leads to index 1.
    int depth = 0;
    for (int i = at; i >= 0; --i) {
        if (text[i] == close)
            ++depth;
        else if (text[i] == open && --depth == 0)
            return i;
    }
    return -1;
}

// The type the variable-type listener finds for `name` in the text, as the
// script's association; none when nothing was found.
std::optional<CSharpVariableType> LookUp(
    const QString& path, const QString& name, int lineLimit, const QString& text)
{
    CCSharpVariableTypeListener listener(path, name, lineLimit, 0, text.toUtf8(), DotNetTypeInfo());
    ParseCSharpSource(listener);
    CSharpVariableType result = listener.GetResult();
    // An empty type name is how the listener says that nothing was found.
    if (result.typeName.isEmpty())
        return std::nullopt;
    return result;
}

// The type at the end of a member chain ("a.b.c", "System.Console.Out"):
// the longest run of its first names that the source or the class library
// knows (a variable, or a type by its full name), then each later name a
// member of the type before it. None when a step names no member of a
// known type.
std::optional<CSharpVariableType> ResolveChain(
    const QStringList& parts, const QString& path, int lineLimit, const QString& text)
{
    CDotNetTypeInfo* info = DotNetTypeInfo();
    // The longest head goes first. For System.Console.Out the whole name is looked up, then
    // System.Console; if that is found, only Out is left to resolve as a member. Each attempt
    // parses the text anew.
    for (qsizetype head = parts.size(); head > 0; --head) {
        std::optional<CSharpVariableType> found = LookUp(path, parts.first(head).join(u'.'), lineLimit, text);
        if (!found)
            continue;
        for (const QString& member : parts.sliced(head)) {
            // Without class library information the type is empty, so a chain with names left over
            // resolves to nothing. A failed step ends the search at once; shorter heads are not
            // tried after a head was found.
            const QString type = info ? info->MemberType(found->typeName, member) : QString();
            if (type.isEmpty())
                return std::nullopt;
            // Both flags are false for a type reached through a member, so the answer is labelled
            // "member" even when the chain began with a class name.
            found = CSharpVariableType { type, false, false };
        }
        return found;
    }
    return std::nullopt;
}

} // namespace

QStringList CutExpressionParts(const QString& lineText)
{
    QString text = lineText;
    if (text.endsWith(u'.'))
        text.chop(1);
    QStringList parts;
    int end = int(text.size());
    // `end` is one past the part being read and `at` is the character under test, moving left. In
    // "foo(1).Bar" the dot cuts off Bar, the bracket pair is skipped, and the start of the line
    // completes foo, which gives foo and Bar.
    int at = end - 1;
    for (;;) {
        if (at < 0) {
            parts.prepend(text.left(end));
            break;
        }
        const QChar c = text[at];
        if (c == u'.') {
            parts.prepend(text.mid(at + 1, end - at - 1));
            end = at;
            --at;
        } else if (c == u']' || c == u')') {
            const int opener = OpenerOf(text, at);
            if (opener < 0)
                break;
            at = opener - 1;
            // Blanks between a name and its bracket belong to neither, so "foo (1)" still yields
            // foo.
            while (at >= 0 && text[at].isSpace())
                --at;
            end = at + 1;
        } else if (c.isLetter() || c == u'$' || c == u'_') {
            --at;
        } else {
            parts.prepend(text.mid(at + 1, end - at - 1));
            break;
        }
    }
    // The leftmost part decides. In "(a).b." nothing stands before the bracket, the first part is
    // empty, and the whole expression is refused rather than resolved from b alone.
    if (parts.isEmpty() || parts.front().isEmpty() || !IsNameChar(parts.front().front()))
        return {};
    return parts;
}

const MemberTable& CXCSharpUtilities::DispatchMembers() const
{
    using U = CXCSharpUtilities;
    static const MemberTable table {
        Method<&U::Parse>(u"parse"), // 1
        Method<&U::GetVariableType>(u"getVariableType"), // 2
        Method<&U::GetClassMembers>(u"getClassMembers"), // 3
        Method<&U::AddAssemblyList>(u"addAssemblyList"), // 4
        Method<&U::Reset>(u"reset"), // 5
        Method<&U::UpdateSourcePathList>(u"updateSourcePathList"), // 6
    };
    return table;
}

Variant CXCSharpUtilities::Parse(Variant editor, Variant reportErrors, Variant includeFields)
{
    CXEditor* bound = BoundEditor(editor);
    const std::optional<QString> text = bound ? WholeText(*bound) : std::nullopt;
    // Missing or blank text gives an empty Variant, not a tree with a lone root.
    if (!text || text->trimmed().isEmpty())
        return Variant();
    CCSharpTokenListener listener(bound->GetPath(), text->toUtf8(), VariantToBool(reportErrors, false),
        VariantToBool(includeFields, false));
    // The parse is finished when this returns, so the tree is complete before it is handed to the
    // script.
    ParseCSharpSource(listener);
    return listener.Root() ? Variant(listener.Root()) : Variant();
}

Variant CXCSharpUtilities::GetVariableType(Variant editor, Variant expression, Variant, Variant)
{
    CXEditor* bound = BoundEditor(editor);
    if (!bound)
        return Variant();
    const QString path = bound->GetPath();
    // Dereferences its argument without a test, so it may be called only with a result that was
    // found.
    auto answer = [](const std::optional<CSharpVariableType>& found) {
        return Association(found->isClass ? u"class"_s : u"member"_s, found->typeName);
    };
    // A plain text expression is looked up as one name in the whole document, with the largest int
    // as line limit. The second test keeps a range object out of this branch even if it converts
    // to a non-empty string.
    if (const QString name = VariantToString(expression); !name.isEmpty() && !ObjectOf<CXRange>(expression)) {
        const std::optional<QString> text = WholeText(*bound);
        const std::optional<CSharpVariableType> found
            = text ? LookUp(path, name, std::numeric_limits<int>::max(), *text) : std::nullopt;
        return found ? answer(found) : Association(u"error"_s, u"Syntax error"_s);
    }
    const CXRange* range = ObjectOf<CXRange>(expression);
    if (!range)
        return Variant();
    const CTextPos start(range->GetStartLineIndex(), range->GetStartCharIndex());
    const CTextPos end(range->GetEndLineIndex(), range->GetEndCharIndex());
    QStringList parts;
    // Selected text is taken as a single part, dots included. An empty range is a caret: the line
    // from column 0 up to it is cut into names.
    if (start != end) {
        const QString selected = EditorText(*bound, start, end).value_or(QString());
        if (!selected.isEmpty())
            parts << selected;
    } else {
        parts = CutExpressionParts(EditorText(*bound, CTextPos(end.m_line, 0), end).value_or(QString()));
    }
    if (parts.isEmpty())
        return Association(u"error"_s, u"No variable found to lookup."_s);
    // Only the text before the range is parsed, so later declarations play no part. The line index
    // counts from 0 and the limit is one higher: index 4 gives 5.
    const std::optional<QString> before = EditorText(*bound, CTextPos(0, 0), start);
    const std::optional<CSharpVariableType> found
        = before ? ResolveChain(parts, path, start.m_line + 1, *before) : std::nullopt;
    // An unresolved range gives an empty Variant, while an unresolved text expression above gives
    // an "error" association.
    return found ? answer(found) : Variant();
}

Variant CXCSharpUtilities::GetClassMembers(Variant editor, QString className, std::int32_t position,
    std::int32_t flags, Variant file, Variant, Variant)
{
    if (IsTraceScripts())
        WriteOutputText(u"Trace: CSharp.getClassMembers(\""_s + className + u"\")\r\n"_s, OUTPUT_APPEND_TEXT);
    CSharpMemberFilter filter;
    // `position` packs two 12-bit masks, the low one to include and the one from bit 16 to
    // exclude: 0x00020001 includes 1 and excludes 2.
    filter.include = unsigned(position) & 0xFFF;
    filter.exclude = (unsigned(position) >> 16) & 0xFFF;
    // `flags` is a sum of bits: 11, which is 1 + 2 + 8, asks for fields and methods with their
    // parameter types.
    filter.wantFields = flags & 1;
    filter.wantMethods = flags & 2;
    filter.wantConstructors = flags & 4;
    filter.showParameterTypes = flags & 8;
    filter.showParameterNames = flags & 16;
    const DispatchRef<CXList> result(new CXList);
    const QString path = VariantToString(file);
    std::vector<DotNetMember> members;
    // A missing path, or one that is no existing file, sends the question to the class library. If
    // that is not available either, the script gets an empty list.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (CDotNetTypeInfo* info = DotNetTypeInfo())
            info->ListMembers(className, filter.include, filter.exclude, filter.wantFields,
                filter.wantMethods, filter.wantConstructors, filter.showParameterTypes,
                filter.showParameterNames, members);
    } else {
        CXEditor* bound = BoundEditor(editor);
        std::optional<QString> text;
        // An editor showing the same file is preferred to the disk, so unsaved edits count. If its
        // text cannot be read, the file is used.
        if (bound && PathHelpers::IsSameFile(bound->GetPath(), path))
            text = WholeText(*bound);
        QByteArray bytes;
        if (text) {
            bytes = text->toUtf8();
        } else if (QFile source(path); source.open(QIODevice::ReadOnly)) {
            bytes = source.readAll();
        }
        CCSharpMembersListener listener(className, bytes, filter);
        ParseCSharpSource(listener);
        members = listener.Result();
        // This entry has no place in the text, hence -1 for line and column.
        if (!listener.SawParameterlessConstructor() && filter.wantConstructors)
            members.push_back({ u"constructor"_s, className + u"()"_s, 0x0002, -1, -1 });
    }
    for (const DotNetMember& member : members)
        result->AddTailObject(MemberToken(member));
    return Variant(DispatchPtr(result));
}

bool CXCSharpUtilities::AddAssemblyList(Variant)
{
    return true;
}

void CXCSharpUtilities::Reset(Variant, Variant)
{
    // Nothing else has to be cleared, since this object keeps no results between calls.
    if (CDotNetTypeInfo* info = DotNetTypeInfo())
        info->Reload();
}

void CXCSharpUtilities::UpdateSourcePathList(Variant)
{
}
