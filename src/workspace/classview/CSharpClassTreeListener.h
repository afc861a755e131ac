#pragma once

#include "languages/csharp/CSharpParseListener.h"
#include "workspace/classview/ClassOutline.h"

#include <functional>
#include <map>
#include <vector>

// Fills the class view with the outline of one C# file from its parse: its
// classes, structs and interfaces as they nest, methods directly under their
// type, constructors under "Constructors", fields and properties under
// "Fields", and (with the show-locals setting) a method's locals under a
// "Fields" group of the method. A tree call that answers no node (the build
// is stopping) ends the parse; syntax errors are not reported. The class
// view builder's thread.
class CCSharpClassTreeListener : public CCSharpParseListener {
public:
    CCSharpClassTreeListener(QByteArray text, IClassOutlineBuilder& builder, TreeItemHandle fileNode,
        bool showLocals, bool showFields, std::function<bool()> keepRunning);

    void OnSyntaxError(int, bool) override { }
    bool ContinueScan() override { return m_keepRunning(); }
    bool BeginClass(const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases) override;
    bool BeginStruct(
        const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases) override;
    bool BeginInterface(
        const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases) override;
    bool BeginMethod(unsigned modifiers, const CParseToken& returnType, const CParseToken& name,
        const CParseToken* parameters) override;
    bool BeginConstructor(
        unsigned modifiers, const CParseToken& name, const CParseToken* parameters) override;
    bool AddField(const CParseToken& declarator, const CParseToken& type, unsigned modifiers) override;
    bool AddLocal(const CParseToken& declarator, const CParseToken& type, unsigned modifiers) override;
    void EndClass(const CParseToken&) override { Pop(); }
    void EndStruct(const CParseToken&) override { Pop(); }
    void EndInterface(const CParseToken&) override { Pop(); }
    void EndMethod(const CParseToken&) override { Pop(); }
    void EndConstructor(const CParseToken&) override { Pop(); }
    // The first using directive of the file also shows the view's
    // "References" node.
    void AddUsingNamespace(const QString& name) override;

    // The picture of a declaration by its modifier bits (public wins over private).
    static int TypeImage(unsigned modifiers);
    static int FieldImage(unsigned modifiers);
    static int MethodImage(unsigned modifiers);

private:
    struct CScope {
        TreeItemHandle node;
        bool showsDeclarations;
        bool isInterface;
    };
    bool OpenType(const CParseToken& name, unsigned modifiers, bool isInterface);
    bool Declaration(const CParseToken& declarator, unsigned modifiers);
    // The "Fields" or "Constructors" group of a node, made once.
    TreeItemHandle Group(
        std::map<TreeItemHandle, TreeItemHandle>& groups, TreeItemHandle parent, const QString& name);
    void Pop();

    IClassOutlineBuilder& m_builder;
    const bool m_showLocals;
    const bool m_showFields;
    std::function<bool()> m_keepRunning;
    std::vector<CScope> m_scopes;
    std::map<TreeItemHandle, TreeItemHandle> m_fieldGroups;
    std::map<TreeItemHandle, TreeItemHandle> m_constructorGroups;
    TreeItemHandle m_referencesNode = NoTreeItem;
};

// Reads a C# file and reports its outline to the builder under `fileNode`.
void CollectCSharpOutline(const QString& path, IClassOutlineBuilder& builder, TreeItemHandle fileNode,
    bool showLocals, bool showFields, const std::function<bool()>& keepRunning);
