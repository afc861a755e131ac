#pragma once

#include "languages/csharp/CSharpParseListener.h"
#include "languages/csharp/DotNetTypeInfo.h"

#include <vector>

// Lists the fields, methods and constructors of one class of a C# source,
// as completion shows them ("field" x : int, "method" F(int a) : void,
// "constructor" A()), at their places in the source. Members of an
// interface count as having no modifiers (those of a type declared inside
// one have their own); a member without an access modifier counts as
// private. Syntax errors are ignored: what was reported
// before an abandoned parse stays. One parse, on the caller's thread.
class CCSharpMembersListener : public CCSharpParseListener {
public:
    CCSharpMembersListener(QString className, QByteArray text, CSharpMemberFilter filter);

    void OnSyntaxError(int, bool) override { }
    bool ContinueScan() override { return true; }
    bool BeginClass(const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases) override;
    bool BeginInterface(
        const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases) override;
    bool BeginStruct(
        const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases) override;
    void EndClass(const CParseToken& closingBrace) override;
    void EndInterface(const CParseToken& closingBrace) override;
    void EndStruct(const CParseToken& closingBrace) override;
    bool AddField(const CParseToken& declarator, const CParseToken& type, unsigned modifiers) override;
    bool BeginMethod(unsigned modifiers, const CParseToken& returnType, const CParseToken& name,
        const CParseToken* parameters) override;
    bool BeginConstructor(
        unsigned modifiers, const CParseToken& name, const CParseToken* parameters) override;

    // The listed members; line and column are 0-based.
    const std::vector<DotNetMember>& Result() const noexcept { return m_result; }
    bool SawParameterlessConstructor() const noexcept { return m_parameterlessConstructor; }

    unsigned NormalizeModifiers(unsigned modifiers) const noexcept;

private:
    void OpenType(const CParseToken& name, bool isInterface);
    void CloseType();
    bool Passes(unsigned bits) const noexcept;
    void Append(QString kind, QString text, const CParseToken& at, unsigned bits);

    const QString m_className;
    const CSharpMemberFilter m_filter;
    std::vector<DotNetMember> m_result;
    struct COpenType {
        QString name;
        bool isInterface;
    };
    std::vector<COpenType> m_openTypes; // innermost last
    bool m_inClass = false; // the innermost open type is the class asked for
    bool m_parameterlessConstructor = false;
};
