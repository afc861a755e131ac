#pragma once

#include "languages/csharp/CSharpParseListener.h"
#include "platform/automation/DispatchRef.h"

#include <vector>

class CXToken;

// Builds the token tree of a C# source for scripts: a "file" root holding,
// in source order, a "class" token per type (structs and interfaces too)
// followed by its "end of class" sibling; a type holds its nested types,
// fields (when asked for), methods and constructors, each followed by its
// end sibling; a method holds "returnType", its "parameterType" and
// "parameterName" pairs and its locals ("field"). Namespaces make no
// tokens. Lines are 0-based, columns the parser's byte columns. After any
// syntax error the root's attributes are -1; with `reportErrors` each error
// line is written once to the output panel, unless the panel is following an
// error line meanwhile (ReportParseErrors). One parse, on the caller's
// thread.
class CCSharpTokenListener : public CCSharpParseListener {
public:
    CCSharpTokenListener(QString path, QByteArray text, bool reportErrors, bool includeFields);

    void OnSyntaxError(int line, bool fatal) override;
    bool ContinueScan() override { return true; }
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
    void EndClass(const CParseToken& closingBrace) override { End(closingBrace, u"end of class"); }
    void EndStruct(const CParseToken& closingBrace) override { End(closingBrace, u"end of class"); }
    void EndInterface(const CParseToken& closingBrace) override { End(closingBrace, u"end of class"); }
    void EndMethod(const CParseToken& closingToken) override { End(closingToken, u"end of method"); }
    void EndConstructor(const CParseToken& closingBrace) override
    {
        End(closingBrace, u"end of constructor");
    }

    const platform::DispatchPtr& Root() const noexcept { return m_root; }

private:
    // A new token of the type at the record's place, a child of the top container.
    CXToken* AddToken(QStringView type, const QString& text, const CParseToken& at, int attributes);
    void AddParameters(CXToken& owner, const CParseToken* parameters);
    bool Open(QStringView type, const CParseToken& name, unsigned modifiers);
    void End(const CParseToken& at, QStringView type);

    const QString m_path;
    const bool m_reportErrors;
    const bool m_includeFields;
    platform::DispatchPtr m_root;
    std::vector<platform::DispatchPtr> m_containers; // the root first, the innermost last
};
