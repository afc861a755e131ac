#pragma once

#include "java/parser/JavaSilentListener.h"
#include "workspace/classview/ClassOutline.h"
#include "workspace/classview/JavaOutlineOptions.h"

#include <QByteArray>
#include <map>
#include <vector>

// The class view's listener of a Java parse: every class, interface,
// constructor, method and field the parse reports becomes a node of the
// builder's tree, nested as the declarations nest, under the node the
// builder gave for the file. A node the builder refuses (the build stops)
// stops the parse; what was added before stays. One collector serves one
// parse of one file, on the builder's thread.
class CJavaParser final : public CJavaSilentListener {
public:
    CJavaParser(QByteArray source, IClassOutlineBuilder& builder, TreeItemHandle parent,
        const CJavaOutlineOptions& options);

    bool OnTokenPosition(int line, int column) override;
    void OnClassEnd(CParseToken*) override { PopScope(); }
    void OnAnonymousClassEnd(CParseToken*) override { PopScope(); }
    void OnInterfaceEnd(CParseToken*) override { PopScope(); }
    void OnMethodEnd(CParseToken*) override { PopScope(); }
    void OnConstructorEnd(CParseToken*) override { PopScope(); }
    bool OnClassBegin(
        CParseToken* name, CParseToken* extends, int flags, CParseTokenList* implements, int, int) override;
    bool OnAnonymousClassBegin(
        const char* name, CParseToken* type, int firstOption, int secondOption, int) override;
    bool OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList* extends, int, int) override;
    bool OnConstructorBegin(int flags, CParseToken* name, CParseToken* parameters, CParseToken* throws,
        int firstOption, int secondOption) override;
    bool OnMethodBegin(int flags, CParseToken* resultType, CParseToken* declarator, CParseToken* throws,
        int firstOption, int secondOption) override;
    bool OnField(CParseToken* declarator, CParseToken* type, int flags) override;
    bool OnLocalVariable(CParseToken* declarator, CParseToken* type, int flags) override
    {
        return OnField(declarator, type, flags);
    }

private:
    struct Scope {
        TreeItemHandle node;
        bool showsMembers = true; // fields and locals of this scope get nodes
        bool isInterface = false;
    };
    enum class ScopeKind { Class, Interface, Member };

    const Scope* Innermost() const { return m_scopes.empty() ? nullptr : &m_scopes.back(); }
    TreeItemHandle Parent() const { return m_scopes.empty() ? NoTreeItem : m_scopes.back().node; }
    void PopScope();
    // Pushes the scope of a node that came back; false when none did.
    bool PushScope(TreeItemHandle node, ScopeKind kind);
    bool AddType(const QString& name, int image, int line, ScopeKind kind);
    // The group node ("Fields", "Constructors") of the parent, made once.
    TreeItemHandle Group(std::map<TreeItemHandle, TreeItemHandle>& groups, const QString& name);

    IClassOutlineBuilder& m_builder;
    CJavaOutlineOptions m_options;
    std::vector<Scope> m_scopes; // the innermost last
    std::map<TreeItemHandle, TreeItemHandle> m_fieldsGroups; // parent node -> its "Fields"
    std::map<TreeItemHandle, TreeItemHandle> m_constructorsGroups; // parent node -> its "Constructors"
};

// The class view's pictures of Java declarations by their modifier bits:
// public wins over private, static picks the second of a pair.
int JavaClassImageIndex(int flags) noexcept;
int JavaMemberImageIndex(int flags) noexcept;
int JavaFieldImageIndex(int flags) noexcept;
