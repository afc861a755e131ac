/*
 * Turns the callbacks of the C# parser into nodes of the class view. `m_scopes` mirrors the
 * nesting of the source: a Begin callback adds a node and pushes it, the matching End callback
 * pops it, and the top entry is the parent of whatever comes next. Begin and Add callbacks answer
 * false when the builder hands out no node. `CollectCSharpOutline` ties it together: it reads the
 * file, builds a listener on the file's node and runs the parse.
 */
#include "workspace/classview/CSharpClassTreeListener.h"

#include "languages/csharp/CSharpParse.h"
#include "platform/grammar/ParseToken.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Public, private or neither, each with its static form one picture further.
int ImageOf(unsigned modifiers, ClassImage publicImage, ClassImage otherImage, ClassImage privateImage)
{
    using namespace CSharpModifier;
    // With neither bit set the "other" picture is taken, which callers fill with the protected
    // one.
    const ClassImage base
        = (modifiers & Public) ? publicImage : ((modifiers & Private) ? privateImage : otherImage);
    // Relies on the static kind following its plain one in `ClassImage`: `PublicField` is 6 and
    // `PublicStaticField` 7.
    return int(base) + ((modifiers & Static) ? 1 : 0);
}

} // namespace

CCSharpClassTreeListener::CCSharpClassTreeListener(QByteArray text, IClassOutlineBuilder& builder,
    TreeItemHandle fileNode, bool showLocals, bool showFields, std::function<bool()> keepRunning)
    : CCSharpParseListener(std::move(text))
    , m_builder(builder)
    , m_showLocals(showLocals)
    , m_showFields(showFields)
    , m_keepRunning(std::move(keepRunning))
{
    // The file itself is the bottom scope. It stays for the whole parse, so more than one entry
    // means the parser is inside a type or a method.
    m_scopes.push_back({ fileNode, true, false });
}

int CCSharpClassTreeListener::TypeImage(unsigned modifiers)
{
    using namespace CSharpModifier;
    // Does not go through `ImageOf`, because types have no static pictures: one step past
    // `PublicClass` is `ProtectedClass`.
    if (modifiers & Public)
        return int(ClassImage::PublicClass);
    return int((modifiers & Private) ? ClassImage::PrivateClass : ClassImage::ProtectedClass);
}

int CCSharpClassTreeListener::FieldImage(unsigned modifiers)
{
    return ImageOf(modifiers, ClassImage::PublicField, ClassImage::ProtectedField, ClassImage::PrivateField);
}

int CCSharpClassTreeListener::MethodImage(unsigned modifiers)
{
    return ImageOf(
        modifiers, ClassImage::PublicMethod, ClassImage::ProtectedMethod, ClassImage::PrivateMethod);
}

bool CCSharpClassTreeListener::OpenType(const CParseToken& name, unsigned modifiers, bool isInterface)
{
    const CScope& top = m_scopes.back();
    const TreeItemHandle node
        = m_builder.AddMemberNode(TypeImage(modifiers), RecordText(name), top.node, name.line);
    if (node == NoTreeItem)
        return false;
    // A nested type inherits whether declarations are shown. The new scope is built from `top`
    // before the vector grows, which may leave that reference dangling, so `top` must not be used
    // after this line.
    m_scopes.push_back({ node, top.showsDeclarations, isInterface });
    return true;
}

bool CCSharpClassTreeListener::BeginClass(
    const CParseToken& name, unsigned modifiers, std::span<const CParseToken>)
{
    return OpenType(name, modifiers, false);
}

bool CCSharpClassTreeListener::BeginStruct(
    const CParseToken& name, unsigned modifiers, std::span<const CParseToken>)
{
    return OpenType(name, modifiers, false);
}

bool CCSharpClassTreeListener::BeginInterface(
    const CParseToken& name, unsigned modifiers, std::span<const CParseToken>)
{
    // The interface flag makes `BeginMethod` ignore the modifiers of the methods inside.
    return OpenType(name, modifiers, true);
}

bool CCSharpClassTreeListener::BeginMethod(
    unsigned modifiers, const CParseToken& returnType, const CParseToken& name, const CParseToken* parameters)
{
    const CScope top = m_scopes.back();
    // A method of an interface, or outside any type, is always shown public.
    const bool inType = m_scopes.size() > 1;
    // Interface methods usually carry no modifiers, and `MethodImage(0)` would show them as
    // protected.
    const int image = top.isInterface || !inType ? int(ClassImage::PublicMethod) : MethodImage(modifiers);
    // The parameter text keeps overloads apart, since the builder treats equal texts under one
    // parent as the same node.
    const QString label = RecordText(name) + u'(' + ParameterListText(parameters, true, false) + u"): "_s
        + RecordText(returnType);
    const TreeItemHandle node = m_builder.AddLeafNode(top.node, returnType.line, image, label, QString());
    if (node == NoTreeItem)
        return false;
    // Locals show only when the setting is on and the enclosing scope shows declarations. The
    // scope is pushed even when they are hidden, because `EndMethod` pops one in either case.
    m_scopes.push_back({ node, m_showLocals && top.showsDeclarations, false });
    return true;
}

bool CCSharpClassTreeListener::BeginConstructor(
    unsigned modifiers, const CParseToken& name, const CParseToken* parameters)
{
    const CScope top = m_scopes.back();
    const TreeItemHandle group = Group(m_constructorGroups, top.node, u"Constructors"_s);
    if (group == NoTreeItem)
        return false;
    const QString label = RecordText(name) + u'(' + ParameterListText(parameters, true, false) + u')';
    const TreeItemHandle node
        = m_builder.AddLeafNode(group, name.line, MethodImage(modifiers), label, QString());
    if (node == NoTreeItem)
        return false;
    // The scope holds the constructor's own node, not the group, so its locals land under the
    // constructor.
    m_scopes.push_back({ node, m_showLocals && top.showsDeclarations, false });
    return true;
}

bool CCSharpClassTreeListener::Declaration(const CParseToken& declarator, unsigned modifiers)
{
    const CScope& top = m_scopes.back();
    // Leaving a declaration out still answers true, since false would stop the parse. Fields and
    // locals share this test, so hiding fields hides locals as well.
    if (!m_showFields || !top.showsDeclarations)
        return true;
    // The group is asked for only when there is something to put in it, so a type without fields
    // gets no empty folder. For a local, `top` is the method or constructor.
    const TreeItemHandle group = Group(m_fieldGroups, top.node, u"Fields"_s);
    return group != NoTreeItem
        && m_builder.AddLeafNode(
               group, declarator.line, FieldImage(modifiers), RecordText(declarator), QString())
        != NoTreeItem;
}

bool CCSharpClassTreeListener::AddField(const CParseToken& declarator, const CParseToken&, unsigned modifiers)
{
    return Declaration(declarator, modifiers);
}

bool CCSharpClassTreeListener::AddLocal(const CParseToken& declarator, const CParseToken&, unsigned modifiers)
{
    return Declaration(declarator, modifiers);
}

TreeItemHandle CCSharpClassTreeListener::Group(
    std::map<TreeItemHandle, TreeItemHandle>& groups, TreeItemHandle parent, const QString& name)
{
    // Each kind of group has its own map, because one type can have both "Fields" and
    // "Constructors" under the same parent handle.
    if (const auto known = groups.find(parent); known != groups.end())
        return known->second;
    const TreeItemHandle group = m_builder.AddMemberGroupNode(parent, name, int(ClassImage::Folder), false);
    // A failed call is not remembered, so `NoTreeItem` never stands in the map as a known group.
    if (group != NoTreeItem)
        groups.emplace(parent, group);
    return group;
}

void CCSharpClassTreeListener::AddUsingNamespace(const QString& name)
{
    CCSharpParseListener::AddUsingNamespace(name);
    // The node hangs under the view's root, not under the file, so several files share it. Once it
    // is known, later using directives of this file do not ask the builder again.
    if (m_referencesNode == NoTreeItem)
        m_referencesNode
            = m_builder.AddClassNode(int(ClassImage::Folder), m_builder.ViewRoot(), u"References"_s);
}

void CCSharpClassTreeListener::Pop()
{
    // Keeps the file's scope in place, so `m_scopes.back()` is valid in every callback.
    if (m_scopes.size() > 1)
        m_scopes.pop_back();
}

void CollectCSharpOutline(const QString& path, IClassOutlineBuilder& builder, TreeItemHandle fileNode,
    bool showLocals, bool showFields, const std::function<bool()>& keepRunning)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return; // unreadable: the file shows without its outline
    CCSharpClassTreeListener listener(file.readAll(), builder, fileNode, showLocals, showFields, keepRunning);
    ParseCSharpSource(listener);
}
