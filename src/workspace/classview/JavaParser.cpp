/*
 * Turns the Java parser's callbacks into outline nodes. Callbacks for classes, interfaces,
 * constructors and methods ask the builder for a node and push it as a scope, so that what is
 * declared inside lands beneath it; PopScope takes the scope off again. Fields become leaves and
 * open no scope. Constructors and fields sit in group nodes, made on first need and remembered by
 * parent. When the builder gives no node, the callback answers false and the scope stack stays as
 * it was.
 */
#include "workspace/classview/JavaParser.h"

#include "java/parser/JavaModifiers.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString TextOf(const CParseToken* token)
{
    return token ? QString::fromUtf8(token->Text()) : QString();
}

// Every second slot of a chain, from `from` on: the parameter types of a
// parameter chain (type, name, type, name ...). The label stops at the first
// missing slot.
void AppendEverySecond(const CParseToken* from, QStringList& types)
{
    // A type whose name slot is missing still counts, and then ends the walk.
    for (const CParseToken* slot = from; slot; slot = slot->next ? slot->next->next : nullptr)
        types << TextOf(slot);
}

// Public is tested before private; package-private falls to `otherImage` along with protected. The
// static picture must directly follow its plain one in ClassImage: a private static method gets
// PrivateMethod + 1.
int ImageByAccess(int flags, int publicImage, int privateImage, int otherImage, bool hasStatic) noexcept
{
    const int image = (flags & JavaModifier::Public) != 0 ? publicImage
        : (flags & JavaModifier::Private) != 0            ? privateImage
                                                          : otherImage;
    return hasStatic && (flags & JavaModifier::Static) != 0 ? image + 1 : image;
}

} // namespace

int JavaClassImageIndex(int flags) noexcept
{
    // Static nested classes get the same picture as other classes, hence the false.
    return ImageByAccess(flags, int(ClassImage::PublicClass), int(ClassImage::PrivateClass),
        int(ClassImage::ProtectedClass), false);
}

int JavaMemberImageIndex(int flags) noexcept
{
    return ImageByAccess(flags, int(ClassImage::PublicMethod), int(ClassImage::PrivateMethod),
        int(ClassImage::ProtectedMethod), true);
}

int JavaFieldImageIndex(int flags) noexcept
{
    return ImageByAccess(flags, int(ClassImage::PublicField), int(ClassImage::PrivateField),
        int(ClassImage::ProtectedField), true);
}

CJavaParser::CJavaParser(QByteArray source, IClassOutlineBuilder& builder, TreeItemHandle parent,
    const CJavaOutlineOptions& options)
    : m_builder(builder)
    , m_options(options)
{
    SetSourceText(std::move(source));
    m_firstScopeOption = options.addMethodClasses;
    m_secondScopeOption = options.addMethodFields;
    m_thirdOption = options.addClassFields;
    // The bottom scope shows members and is no interface; its node is the one the caller passed
    // in.
    m_scopes.push_back(Scope { parent, true, false });
}

bool CJavaParser::OnTokenPosition(int, int)
{
    // Positions are ignored; the answer turns false once the builder is asked to stop, even in the
    // middle of a file.
    return m_builder.KeepsBuilding();
}

void CJavaParser::PopScope()
{
    if (!m_scopes.empty())
        m_scopes.pop_back();
}

bool CJavaParser::PushScope(TreeItemHandle node, ScopeKind kind)
{
    if (node == NoTreeItem)
        return false;
    const Scope* parent = Innermost();
    const bool parentShows = !parent || parent->showsMembers;
    // Hiding is inherited: with locals off, a method's scope hides its fields, and so does a class
    // declared inside that method, though its methods still get nodes.
    m_scopes.push_back(
        Scope { node, kind == ScopeKind::Member ? parentShows && m_options.addMethodFields != 0 : parentShows,
            kind == ScopeKind::Interface });
    return true;
}

bool CJavaParser::AddType(const QString& name, int image, int line, ScopeKind kind)
{
    return PushScope(m_builder.AddMemberNode(image, name, Parent(), line), kind);
}

TreeItemHandle CJavaParser::Group(std::map<TreeItemHandle, TreeItemHandle>& groups, const QString& name)
{
    const TreeItemHandle parent = Parent();
    if (const auto known = groups.find(parent); known != groups.end())
        return known->second;
    const TreeItemHandle group = m_builder.AddMemberGroupNode(parent, name, int(ClassImage::Folder), false);
    // A failed group is not remembered, so the next member asks for it again.
    if (group != NoTreeItem)
        groups.emplace(parent, group);
    return group;
}

bool CJavaParser::OnClassBegin(CParseToken* name, CParseToken*, int flags, CParseTokenList*, int, int)
{
    return AddType(TextOf(name), JavaClassImageIndex(flags), name->line, ScopeKind::Class);
}

bool CJavaParser::OnAnonymousClassBegin(const char* name, CParseToken* type, int firstOption, int, int)
{
    // Without a type token there is no line to point at, so the node carries -1.
    return AddType(
        QString::fromUtf8(name), JavaClassImageIndex(firstOption), type ? type->line : -1, ScopeKind::Class);
}

bool CJavaParser::OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList*, int, int)
{
    return AddType(TextOf(name), JavaClassImageIndex(flags), name->line, ScopeKind::Interface);
}

bool CJavaParser::OnConstructorBegin(
    int flags, CParseToken* name, CParseToken* parameters, CParseToken*, int, int)
{
    // The list's own slot is the first parameter's type, its chain the
    // first name, then type and name in turn.
    QStringList types;
    // For Foo(int a, String b) the slots are int, a, String, b, which gives the label
    // "Foo(int,String)".
    if (parameters) {
        types << TextOf(parameters);
        if (parameters->next)
            AppendEverySecond(parameters->next->next, types);
    }
    const QString label = TextOf(name) + u'(' + types.join(u',') + u')';
    const TreeItemHandle group = Group(m_constructorsGroups, u"Constructors"_s);
    if (group == NoTreeItem)
        return false;
    return PushScope(m_builder.AddLeafNode(group, name->line, JavaMemberImageIndex(flags), label, QString()),
        ScopeKind::Member);
}

bool CJavaParser::OnMethodBegin(
    int flags, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int)
{
    QStringList types;
    // Here the first parameter's type follows the declarator itself: int add(int a, long b)
    // becomes "add(int,long): int".
    AppendEverySecond(declarator->next, types);
    const QString label = TextOf(declarator) + u'(' + types.join(u',') + u')' + u": "_s + TextOf(resultType);
    const Scope* parent = Innermost();
    // Interface methods are public without saying so; by their flags alone they would get the
    // protected picture. Static makes no difference there.
    const int image
        = !parent || parent->isInterface ? int(ClassImage::PublicMethod) : JavaMemberImageIndex(flags);
    return PushScope(m_builder.AddLeafNode(
                         Parent(), resultType ? resultType->line : declarator->line, image, label, QString()),
        ScopeKind::Member);
}

bool CJavaParser::OnField(CParseToken* declarator, CParseToken*, int flags)
{
    // A skipped field answers true, since false is kept for a builder that gave no node. Locals
    // arrive here too, so turning class fields off hides them even when locals are on.
    const Scope* scope = Innermost();
    // A member still being typed ("String" at a class's end) reaches here
    // through error recovery without a name: there is nothing to show yet.
    if ((scope && !scope->showsMembers) || m_options.addClassFields == 0 || !declarator
        || declarator->textLength == 0)
        return true;
    const TreeItemHandle group = Group(m_fieldsGroups, u"Fields"_s);
    return group != NoTreeItem
        && m_builder.AddLeafNode(
               group, declarator->line, JavaFieldImageIndex(flags), QString(), TextOf(declarator))
        != NoTreeItem;
}
