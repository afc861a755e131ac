#pragma once

#include "java/lookup/JavaImportScope.h"
#include "java/lookup/JavaTokenTree.h"
#include "java/parser/JavaParserBase.h"
#include "platform/automation/DispatchRef.h"

#include <QString>
#include <vector>

class CXToken;

// The listener behind Java.getFactors: a source's types with their resolved
// super types, its members with resolved types, its local variables and
// every name reference and method call, as a tree of script tokens under a
// "file" root, so that a script can see what a source uses. Names resolve
// through the package, the imports read so far, the source folders and the
// class path; anonymous classes make no token of their own. Syntax errors
// leave the tree as far as it got. One parse on the calling thread.
class CJavaFactorsListener final : public CJavaParserBase {
public:
    CJavaFactorsListener(const QString& fileName, const QString& text, const QStringList& sourceFolders,
        const QStringList& classPath);

    platform::DispatchRef<CXToken> Root() const { return m_tree.Root(); }

    bool GetResultText(QString& out) override;
    void OnSyntaxError(CJavaLexState*, bool) override { }
    bool OnTokenPosition(int, int) override { return true; }
    void OnClassEnd(CParseToken*) override { m_tree.Pop(); }
    void OnAnonymousClassEnd(CParseToken*) override { }
    void OnInterfaceEnd(CParseToken*) override { m_tree.Pop(); }
    void OnMethodEnd(CParseToken*) override { m_tree.Pop(); }
    void OnConstructorEnd(CParseToken*) override { m_tree.Pop(); }
    bool OnClassBegin(
        CParseToken* name, CParseToken* extends, int flags, CParseTokenList* implements, int, int) override;
    bool OnAnonymousClassBegin(const char*, CParseToken*, int, int, int) override { return true; }
    bool OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList* extends, int, int) override;
    bool OnConstructorBegin(
        int flags, CParseToken* name, CParseToken* parameters, CParseToken*, int, int) override;
    bool OnMethodBegin(
        int flags, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int) override;
    bool OnField(CParseToken* declarator, CParseToken* type, int flags) override;
    bool OnLocalVariable(CParseToken* declarator, CParseToken* type, int flags) override;
    void OnNameReference(CParseToken* name) override;
    void OnMethodCall(CParseToken* method, CParseToken*) override;
    bool WantsReferences() override { return true; }
    void OnType(CParseToken*) override { }
    void OnPackage(const char* name) override { m_scope.SetPackage(QString::fromUtf8(name)); }
    void OnImport(const char* name) override { m_scope.AddImport(QString::fromUtf8(name)); }
    void OnImportOnDemand(const char* name) override { m_scope.AddImportOnDemand(QString::fromUtf8(name)); }

private:
    QString Resolved(const CParseToken* type) const;
    void AppendSuperTypes(CXToken& type, const CParseToken& at, int flags, CParseTokenList* interfaces);
    void AppendParameters(CXToken& member, const CParseToken* firstType);
    void AppendTypedName(const QString& typeKind, const QString& nameKind, const CParseToken* declarator,
        const CParseToken* type, int flags);

    CJavaTokenTree m_tree;
    QString m_fileName;
    CJavaImportScope m_scope;
};
