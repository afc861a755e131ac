#pragma once

#include "java/lookup/JavaImportScope.h"
#include "java/lookup/JavaMemberLookup.h"
#include "java/parser/JavaParserBase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Which type a name N has as seen at a caret in a source: the parse reads
// the text up to the caret (supplying an identifier there, so that `x.`
// completes), keeps one entry per open scope of the types of the
// declarations of N it met, and answers the innermost one as a qualified
// name. A name declared nowhere in the source is looked for among the
// members of the super classes; a name that is a class answers itself. "this"
// and "super" answer the enclosing class and its super class. Lines count
// from 1, the caret column in bytes. One parse on the calling thread.
class CJavaVariableTypeListener : public CJavaParserBase {
public:
    CJavaVariableTypeListener(const QString& fileName, const QString& wantedName, int caretLine,
        int caretColumn, const QByteArray& text, const QStringList& sourceFolders,
        const QStringList& classPath, CJavaLookupGuard& guard);

    // The answer, or nothing when the type is unknown.
    virtual std::optional<CJavaFoundType> GetFoundType();
    const CJavaImportScope& ImportScope() const noexcept { return m_scope; }
    // The classes of the source met by the parse, qualified.
    const QStringList& DeclaredClasses() const noexcept { return m_declaredClasses; }

    // Whether two names are equal, a '[' in both at the same place counting
    // as their end: x equals neither x[] nor y, v[] equals v[][].
    static bool NameEquals(const QString& a, const QString& b);
    // Whether the text is the name, alone or followed by one of the ends.
    static bool StartsWithName(const QString& text, const QString& name, QStringView ends);

    void OnSyntaxError(CJavaLexState* state, bool fatal) override;
    bool OnTokenPosition(int line, int column) override;
    void OnClassEnd(CParseToken* end) override { EndClass(end); }
    void OnAnonymousClassEnd(CParseToken* end) override { EndClass(end); }
    void OnInterfaceEnd(CParseToken* end) override { EndClass(end); }
    void OnMethodEnd(CParseToken* end) override { EndMember(end); }
    void OnConstructorEnd(CParseToken* end) override { EndMember(end); }
    bool OnClassBegin(CParseToken* name, CParseToken* extends, int, CParseTokenList*, int, int) override;
    bool OnAnonymousClassBegin(const char*, CParseToken* type, int, int, int) override;
    bool OnInterfaceBegin(CParseToken*, int, CParseTokenList*, int, int) override;
    bool OnConstructorBegin(int, CParseToken*, CParseToken* parameters, CParseToken*, int, int) override;
    bool OnMethodBegin(
        int, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int) override;
    bool OnField(CParseToken* declarator, CParseToken* type, int flags) override;
    bool OnLocalVariable(CParseToken* declarator, CParseToken* type, int flags) override;
    void OnMethodCall(CParseToken* method, CParseToken*) override;
    bool WantsReferences() override { return true; }
    void OnType(CParseToken* type) override;
    void OnPackage(const char* name) override { m_scope.SetPackage(QString::fromUtf8(name)); }
    void OnImport(const char* name) override { m_scope.AddImport(QString::fromUtf8(name)); }
    void OnImportOnDemand(const char* name) override { m_scope.AddImportOnDemand(QString::fromUtf8(name)); }
    int GetEndOfInputToken() override;
    bool KeepsErrorPosition() override { return m_found; }

protected:
    // The innermost non-empty entry, resolved; the entries above it are dropped.
    std::optional<CJavaFoundType> TypeOfInnermostEntry();
    bool IsAfterCaret(int line, int column) const noexcept;
    void SetInnermost(const QString& type);
    // A parameter named N gives the innermost scope its type.
    void MatchParameters(const CParseToken* firstType);
    void PushEntry(const QString& type = QString()) { m_foundTypes << type; }
    // The type of N as a member inherited from the super class.
    QString InheritedMemberType(const QString& superClass);
    // The type of N in the super class's file, empty when it has none.
    QString MemberTypeInClassFile(const QString& className);
    void EndClass(const CParseToken* end);
    void EndMember(const CParseToken* end);
    // Stops the parse at its next token.
    void Stop() noexcept { m_stopped = true; }

    CJavaImportScope m_scope;
    CJavaLookupGuard& m_guard;
    QString m_fileName;
    QString m_wantedName;
    QStringList m_foundTypes { QString() }; // one entry per open scope, innermost last; the file's first
    QStringList m_declaredClasses; // every class of the source met so far, qualified
    QStringList m_classStack; // the open classes, qualified
    QStringList m_superClasses; // the super class of each open class
    int m_caretLine;
    int m_caretColumn;
    bool m_identifierSupplied = false;
    bool m_declarationSeen = false;
    bool m_found = false;
    bool m_isType = false;
    bool m_stopped = false;
};

// The type of a member N of the classes of a whole source, found as the
// variable-type listener finds declarations and, at each class's end, in
// that class's super class, up to java.lang.Object.
class CJavaMemberTypeListener final : public CJavaVariableTypeListener {
public:
    CJavaMemberTypeListener(const QStringList& sourceFolders, const QByteArray& text,
        const QString& memberName, const QStringList& classPath, const QString& className,
        CJavaLookupGuard& guard);

    // Only a member's declaration answers: a member name that is also a class is no member.
    std::optional<CJavaFoundType> GetFoundType() override { return TypeOfInnermostEntry(); }
    bool OnTokenPosition(int, int) override { return !m_stopped; }
    void OnSyntaxError(CJavaLexState*, bool) override { }
    bool OnClassBegin(CParseToken* name, CParseToken* extends, int, CParseTokenList*, int, int) override;
    bool OnInterfaceBegin(CParseToken* name, int, CParseTokenList*, int, int) override;
    bool OnAnonymousClassBegin(const char*, CParseToken*, int, int, int) override;
    void OnAnonymousClassEnd(CParseToken*) override { --m_anonymousDepth; }
    bool OnMethodBegin(
        int, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int) override;
    bool OnField(CParseToken* declarator, CParseToken* type, int flags) override;
    bool OnLocalVariable(CParseToken*, CParseToken*, int) override { return true; }
    bool OnConstructorBegin(int, CParseToken*, CParseToken*, CParseToken*, int, int) override { return true; }
    void OnClassEnd(CParseToken*) override;
    void OnInterfaceEnd(CParseToken*) override { }
    void OnMethodEnd(CParseToken*) override { }
    void OnConstructorEnd(CParseToken*) override { }
    void OnType(CParseToken*) override { }
    void OnMethodCall(CParseToken*, CParseToken*) override { }
    int GetEndOfInputToken() override { return 0; }

private:
    QString m_extends; // the super class of the class being read, as written
    QString m_className; // the class asked about
    int m_anonymousDepth = 0;
};
