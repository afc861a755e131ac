#pragma once

#include "languages/csharp/CSharpParseListener.h"

class CDotNetTypeInfo;

// What the variable-type look-up found: the full .NET type name (empty when
// it resolves to none), whether the name itself denotes a type, and whether
// no declaration of it was met.
struct CSharpVariableType {
    QString typeName;
    bool isClass = false;
    bool notFound = true;
};

// Finds the declared type of a variable, parameter, field, property or
// method name in a C# source (the whole document, or the text up to the
// place being completed, where the parse ends in the scopes that enclose
// it), and resolves it to a .NET type name through the type information.
// The C# names of the predefined types resolve as aliases; a local declared
// "var" has the type that its "new T(" initializer creates. A fatal syntax
// error before `lineLimit` is reported once per line while nothing was
// found. One parse, on the caller's thread.
class CCSharpVariableTypeListener : public CCSharpParseListener {
public:
    // `typeInfo` may be null: then nothing resolves.
    CCSharpVariableTypeListener(QString path, QString variableName, int lineLimit, int columnLimit,
        QByteArray text, CDotNetTypeInfo* typeInfo);

    void OnSyntaxError(int line, bool fatal) override;
    bool ContinueScan() override { return true; }
    int TokenAtEnd() override;
    bool BeginInterface(
        const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases) override;
    void EndClass(const CParseToken&) override { PopScope(); }
    void EndStruct(const CParseToken&) override { PopScope(); }
    void EndInterface(const CParseToken&) override { PopScope(); }
    void EndMethod(const CParseToken&) override { PopScope(); }
    void EndConstructor(const CParseToken&) override { PopScope(); }
    bool BeginMethod(unsigned modifiers, const CParseToken& returnType, const CParseToken& name,
        const CParseToken* parameters) override;
    bool BeginConstructor(
        unsigned modifiers, const CParseToken& name, const CParseToken* parameters) override;
    bool AddField(const CParseToken& declarator, const CParseToken& type, unsigned modifiers) override;
    bool AddLocal(const CParseToken& declarator, const CParseToken& type, unsigned modifiers) override;

    CSharpVariableType GetResult();
    // A type text as a loaded .NET type: itself, its alias's target, or
    // itself under a namespace the source uses; empty when none.
    QString ResolveTypeName(const QString& name);

    // The full names of the C# predefined type names.
    static const QHash<QString, QString>& PredefinedTypes();

private:
    void PopScope();
    void MatchParameters(const CParseToken* parameters);
    bool DeclaratorMatches(const CParseToken& declarator) const;
    bool NameMatches(const QString& name) const;
    void Declared(const CParseToken& declarator, const CParseToken& type);

    const QString m_path;
    const QString m_variableName;
    const int m_lineLimit;
    CDotNetTypeInfo* m_typeInfo;
    QStringList m_scopes { QString() }; // type texts, innermost last
    bool m_found = false;
    bool m_isClass = false;
    bool m_endTokenGiven = false;
};
