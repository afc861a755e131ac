// C# source as completion and the class view read it: the members of one
// class, the type of a name, and the class view's outline of the file.
// The first byte chooses the options (bits 0x01 to 0x10 leave out, in turn,
// fields, methods, constructors, parameter types and parameter names; 0x20
// lists public members only; 0x40 leaves statics out; 0x80 shows locals in
// the class view), the class name follows up to a NUL, then the source.

#include "FuzzTarget.h"
#include "languages/csharp/CSharpMembersListener.h"
#include "languages/csharp/CSharpParse.h"
#include "languages/csharp/CSharpVariableTypeListener.h"
#include "workspace/classview/CSharpClassTreeListener.h"

#include <QByteArray>
#include <set>

namespace {

// Hands out a fresh node for every call and checks that the listener only
// ever hangs nodes under the file's node or one it was given.
class CCheckingOutline final : public IClassOutlineBuilder {
public:
    static constexpr TreeItemHandle FileNode { 0, 1 };
    static constexpr TreeItemHandle RootNode { 0, 2 };

    TreeItemHandle AddMemberNode(int image, const QString&, TreeItemHandle parent, int line) override
    {
        FuzzCheck(line >= 1, "a declaration's node has its line");
        return Add(parent, image);
    }
    TreeItemHandle AddMemberGroupNode(TreeItemHandle parent, const QString&, int image, bool) override
    {
        return Add(parent, image);
    }
    TreeItemHandle AddLeafNode(
        TreeItemHandle parent, int line, int image, const QString&, const QString&) override
    {
        FuzzCheck(line >= 1, "a member's node has its line");
        return Add(parent, image);
    }
    TreeItemHandle AddClassNode(int image, TreeItemHandle parent, const QString&) override
    {
        FuzzCheck(parent == RootNode, "a node of the view goes under the view's root");
        return Add(parent, image);
    }
    TreeItemHandle ViewRoot() const override { return RootNode; }

private:
    TreeItemHandle Add(TreeItemHandle parent, int image)
    {
        FuzzCheck(parent == FileNode || parent == RootNode || m_given.contains(parent),
            "a node goes under a node the view gave");
        FuzzCheck(image >= 0 && image < ClassImageCount, "a node's picture is one of the view's");
        const TreeItemHandle node { 0, m_next++ };
        m_given.insert(node);
        return node;
    }

    std::set<TreeItemHandle> m_given;
    std::uint64_t m_next = 3;
};

} // namespace

TAVELIN_FUZZ_TARGET(csharp_members)
{
    if (size == 0)
        return;
    const unsigned options = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype nul = rest.indexOf('\0');
    const QString className = QString::fromUtf8(rest.left(nul < 0 ? 0 : nul));
    const QByteArray source = nul < 0 ? rest : rest.mid(nul + 1);

    CSharpMemberFilter filter;
    filter.include = options & 0x20 ? 0x0002 : 0x0FFF;
    filter.exclude = options & 0x40 ? 0x0020 : 0;
    filter.wantFields = !(options & 0x01);
    filter.wantMethods = !(options & 0x02);
    filter.wantConstructors = !(options & 0x04);
    filter.showParameterTypes = !(options & 0x08);
    filter.showParameterNames = !(options & 0x10);
    CCSharpMembersListener members(className, source, filter);
    ParseCSharpSource(members);
    for (const DotNetMember& member : members.Result()) {
        FuzzCheck(member.line >= 0 && member.column >= 0, "a member is at a place in the source");
        FuzzCheck(member.kind == u"field" || member.kind == u"method" || member.kind == u"constructor",
            "a member is a field, method or constructor");
    }

    CCSharpVariableTypeListener type(QString(), className, 1 << 30, 0, source, nullptr);
    ParseCSharpSource(type);
    FuzzCheck(type.GetResult().typeName.isEmpty(), "without type information no type resolves");

    CCheckingOutline outline;
    CCSharpClassTreeListener view(
        source, outline, CCheckingOutline::FileNode, (options & 0x80) != 0, true, [] { return true; });
    ParseCSharpSource(view);
}
