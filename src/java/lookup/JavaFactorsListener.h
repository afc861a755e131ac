#pragma once

#include "java/lookup/JavaImportScope.h"
#include "java/lookup/JavaTreeListener.h"

#include <QString>

// The listener behind Java.getFactors: a source's types with their resolved
// super types, its members with resolved types, its local variables and
// every name reference and method call, as a tree of tokens under a "file"
// root, so that a script can see what a source uses. Names resolve through
// the package, the imports read so far, the source folders and the class
// path; anonymous classes make no token of their own. Syntax errors leave
// the tree as far as it got. One parse on the calling thread.
class CJavaFactorsListener final : public CJavaTreeListener {
public:
    CJavaFactorsListener(const QString& fileName, const QString& text, const QStringList& sourceFolders,
        const QStringList& classPath);

    void OnSyntaxError(CJavaLexState*, bool) override { }
    void OnClassEnd(CParseToken*) override { m_tree.Pop(); }
    void OnAnonymousClassEnd(CParseToken*) override { }
    void OnInterfaceEnd(CParseToken*) override { m_tree.Pop(); }
    void OnMethodEnd(CParseToken*) override { m_tree.Pop(); }
    void OnConstructorEnd(CParseToken*) override { m_tree.Pop(); }
    bool OnClassBegin(
        CParseToken* name, CParseToken* extends, int flags, CParseTokenList* implements, int, int) override;
    bool OnAnonymousClassBegin(const char*, CParseToken*, int, int, int) override { return true; }
    bool OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList* extends, int, int) override;
    bool OnField(CParseToken* declarator, CParseToken* type, int flags) override;
    bool OnLocalVariable(CParseToken* declarator, CParseToken* type, int flags) override;
    void OnNameReference(CParseToken* name) override;
    void OnMethodCall(CParseToken* method, CParseToken*) override;
    bool WantsReferences() override { return true; }
    void OnPackage(const char* name) override { m_scope.SetPackage(QString::fromUtf8(name)); }
    void OnImport(const char* name) override { m_scope.AddImport(QString::fromUtf8(name)); }
    void OnImportOnDemand(const char* name) override { m_scope.AddImportOnDemand(QString::fromUtf8(name)); }

protected:
    QString TypeText(const CParseToken& type) const override;

private:
    void AppendSuperTypes(int type, const CParseToken& at, int flags, CParseTokenList* interfaces);
    void AppendTypedName(const QString& typeKind, const QString& nameKind, const CParseToken* declarator,
        const CParseToken* type, int flags);

    CJavaImportScope m_scope;
};
