// Java sources as the class view reads them: every declaration the parse
// reports becomes a node under the file, each with a name.

#include "FuzzTarget.h"
#include "java/parser/JavaKeywords.h"
#include "workspace/classview/JavaParser.h"

#include <QByteArray>

namespace {

// Hands out a node for every call and checks that each has a text to show.
class CCheckingOutline final : public IClassOutlineBuilder {
public:
    TreeItemHandle AddMemberNode(int, const QString& name, TreeItemHandle, int) override
    {
        return Named(name);
    }
    TreeItemHandle AddMemberGroupNode(TreeItemHandle, const QString& name, int, bool) override
    {
        return Named(name);
    }
    TreeItemHandle AddClassNode(int, TreeItemHandle, const QString& name) override { return Named(name); }
    TreeItemHandle AddLeafNode(TreeItemHandle, int, int, const QString& label, const QString& suffix) override
    {
        return Named(label + suffix);
    }
    TreeItemHandle ViewRoot() const override { return NoTreeItem; }

private:
    TreeItemHandle Named(const QString& text)
    {
        FuzzCheck(!text.isEmpty(), "every node of the outline has a name");
        return TreeItemHandle { 0, ++m_nodes };
    }

    std::uint64_t m_nodes = 0;
};

} // namespace

TAVELIN_FUZZ_TARGET(java_outline)
{
    if (size == 0)
        return;
    // The first byte chooses the settings (all bits clear: the program's
    // defaults) and the enum keyword; the rest is the source.
    const std::uint8_t settings = data[0];
    CJavaOutlineOptions options;
    options.addClassFields = (settings & 1) ? 0 : 1;
    options.addMethodFields = (settings & 2) ? 1 : 0;
    options.addMethodClasses = (settings & 4) ? 1 : 0;
    FillJavaKeywordTable((settings & 8) ? JavaEnumKeyword::Included : JavaEnumKeyword::Excluded);
    const QByteArray text(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    CCheckingOutline outline;
    CJavaParser(text, outline, TreeItemHandle { 0, 0 }, options).Parse();
    FillJavaKeywordTable(JavaEnumKeyword::Excluded);
}
