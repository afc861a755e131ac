#pragma once

#include "workspace/tree/TreeTarget.h"

#include <QString>

// The kinds of node of a class-style tab. A node's kind is also its picture
// and the key of its custom sort group, so the order is fixed.
enum class ClassImage : int {
    Folder,
    Package,
    File,
    PublicClass,
    ProtectedClass,
    PrivateClass,
    PublicField,
    PublicStaticField,
    ProtectedField,
    ProtectedStaticField,
    PrivateField,
    PrivateStaticField,
    PublicMethod,
    PublicStaticMethod,
    ProtectedMethod,
    ProtectedStaticMethod,
    PrivateMethod,
    PrivateStaticMethod,
    ShortcutFolder,
    CheckOutFile,
    CheckInFile,
};
inline constexpr int ClassImageCount = 21;

// What a class-style tab's item stands for beyond a folder's or file's: the
// kind of node (its picture), whether its path is a file to open, whether it
// is a member leaf (its file is its nearest file ancestor's), and its line.
struct CClassItemRecord final : CTreeItemRecord {
    int image = int(ClassImage::File);
    bool isFile = false;
    bool leaf = false;
    int line = -1; // 1-based; -1: none
};

// The profile keys of the kinds, in kind order.
QStringView ClassImageKey(int image);
// Where a kind sorts among its siblings (smaller first, compared as text),
// by the class-view sort preferences. User-interface thread.
int ClassSortGroup(int image);

// The outline of one source file as a language parser reports it: the
// listener hook a parser (built in, or a language module's) calls while it
// reads a file. Each call answers the node, or none once the builder is
// stopping; a parser ends early then. A node with the same text under the
// same parent is the same node (its picture and line are updated), so
// overloads stay apart only because their texts carry the parameter types.
// Lines are 1-based. The builder's thread.
class IClassOutlineBuilder {
public:
    virtual ~IClassOutlineBuilder() = default;
    // A class, interface or other declaration of the current file.
    virtual TreeItemHandle AddMemberNode(int image, const QString& name, TreeItemHandle parent, int line) = 0;
    // A grouping node ("Fields", "Constructors") under a class.
    virtual TreeItemHandle AddMemberGroupNode(
        TreeItemHandle parent, const QString& name, int image, bool wantsFolder)
        = 0;
    // A member: its text is the label followed by the suffix.
    virtual TreeItemHandle AddLeafNode(
        TreeItemHandle parent, int line, int image, const QString& label, const QString& suffix)
        = 0;
    // A node of the view itself rather than of the current file's outline:
    // the child of that name under the parent, made when there is none yet
    // (another file may have made it). The C# reader keeps its "References"
    // under the view's root so.
    virtual TreeItemHandle AddClassNode(int image, TreeItemHandle parent, const QString& name) = 0;
    // The root node of the view being filled.
    virtual TreeItemHandle ViewRoot() const = 0;
    // Whether a parser should read on; false once the build is stopping.
    virtual bool KeepsBuilding() const { return true; }
};
