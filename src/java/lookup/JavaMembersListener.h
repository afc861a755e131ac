#pragma once

#include "java/classes/JavaClassFile.h"
#include "java/lookup/JavaImportScope.h"
#include "java/lookup/JavaSourceText.h"
#include "java/parser/JavaParserBase.h"

#include <QString>
#include <QStringList>
#include <vector>

// Which members of a class the members listener lists, and how it labels them.
struct CJavaMemberOptions {
    int required = 0; // modifier bits; a member needs at least one of them
    int excluded = 0; // a member with any of these bits is left out
    bool fields = false;
    bool methods = false;
    bool constructors = false;
    bool parameterTypes = false;
    bool parameterNames = false;
    bool throwsClauses = false;
};

// The listener behind Java.getClassMembers for a class declared in a
// source: every constructor, method and field of the wanted class (named
// with its package) that passes the modifier filter becomes a member token
// with a label ("get(int i) : String") and its place in the source, after
// the class's super class and interfaces ("super" tokens), so that the
// caller can go on with them. Members of nested classes are not the wanted
// class's. Package members count as protected, interface members as public.
// One parse on the calling thread.
class CJavaMembersListener final : public CJavaParserBase {
public:
    CJavaMembersListener(const QString& wantedClass, const QString& text, const CJavaMemberOptions& options,
        const QStringList& sourceFolders, const QStringList& classPath);

    const std::vector<CJavaMemberToken>& Members() const noexcept { return m_members; }
    bool MetParameterlessConstructor() const noexcept { return m_parameterlessConstructor; }
    // Whether the wanted class declares a constructor of its own.
    bool MetConstructor() const noexcept { return m_metConstructor; }
    // Inside an interface every member is public; elsewhere a member without
    // an access modifier counts as protected.
    int AdjustMemberFlags(int flags) const noexcept;

    void OnSyntaxError(CJavaLexState*, bool) override { }
    bool OnTokenPosition(int, int) override { return true; }
    void OnClassEnd(CParseToken*) override { EndClass(); }
    void OnAnonymousClassEnd(CParseToken*) override { EndClass(); }
    void OnInterfaceEnd(CParseToken*) override;
    void OnMethodEnd(CParseToken*) override { }
    void OnConstructorEnd(CParseToken*) override { }
    bool OnClassBegin(
        CParseToken* name, CParseToken* extends, int flags, CParseTokenList* implements, int, int) override;
    bool OnAnonymousClassBegin(const char* name, CParseToken* type, int firstOption, int, int) override;
    bool OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList* extends, int, int) override;
    bool OnConstructorBegin(
        int flags, CParseToken* name, CParseToken* parameters, CParseToken* throws, int, int) override;
    bool OnMethodBegin(
        int flags, CParseToken* resultType, CParseToken* declarator, CParseToken* throws, int, int) override;
    bool OnField(CParseToken* declarator, CParseToken* type, int flags) override;
    bool OnLocalVariable(CParseToken*, CParseToken*, int) override { return true; }
    void OnType(CParseToken*) override { }
    void OnPackage(const char* name) override { m_scope.SetPackage(QString::fromUtf8(name)); }
    void OnImport(const char* name) override { m_scope.AddImport(QString::fromUtf8(name)); }
    void OnImportOnDemand(const char* name) override { m_scope.AddImportOnDemand(QString::fromUtf8(name)); }

private:
    void BeginClass(
        const CParseToken& name, const CParseToken* extends, bool isInterface, CParseTokenList* interfaces);
    void EndClass();
    bool Passes(int flags) const noexcept;
    QString ParameterLabel(const CParseToken* firstType) const;
    void Add(const QString& type, const QString& text, const CParseToken& at, int flags);

    CJavaSourceText m_source;
    CJavaImportScope m_scope;
    QString m_wantedClass;
    CJavaMemberOptions m_options;
    std::vector<CJavaMemberToken> m_members; // in source order
    QStringList m_classStack; // qualified names of the open classes, innermost last
    bool m_inInterface = false;
    bool m_inWantedClass = false;
    bool m_parameterlessConstructor = false;
    bool m_metConstructor = false;
};
