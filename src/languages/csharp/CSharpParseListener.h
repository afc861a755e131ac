#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <span>

struct CParseToken;

// Modifier bits of C# declarations, or-ed together; scripts see them in
// token attributes.
namespace CSharpModifier {
inline constexpr unsigned New = 0x0001;
inline constexpr unsigned Public = 0x0002;
inline constexpr unsigned Protected = 0x0004;
inline constexpr unsigned Internal = 0x0008;
inline constexpr unsigned Private = 0x0010;
inline constexpr unsigned Static = 0x0020;
inline constexpr unsigned Virtual = 0x0040;
inline constexpr unsigned Sealed = 0x0080;
inline constexpr unsigned Override = 0x0100;
inline constexpr unsigned Abstract = 0x0200;
inline constexpr unsigned Extern = 0x0400;
inline constexpr unsigned Readonly = 0x0800;
inline constexpr unsigned Unsafe = 0x1000;
} // namespace CSharpModifier

// What a C# parse reports, and the source it parses. ParseCSharpSource
// calls these operations as declarations complete; a subclass keeps what it
// needs (records are valid only during a call). The operations that answer
// bool stop the parse at once when they answer false. The text is UTF-8
// and held here for the whole parse. One listener serves one parse, on the
// thread that runs it.
class CCSharpParseListener {
public:
    explicit CCSharpParseListener(QByteArray text);
    virtual ~CCSharpParseListener();
    CCSharpParseListener(const CCSharpParseListener&) = delete;
    CCSharpParseListener& operator=(const CCSharpParseListener&) = delete;

    // `fatal` false: an error was absorbed and the parse goes on; true: the
    // parse is abandoned. `line` is the scanner's line.
    virtual void OnSyntaxError(int line, bool fatal) = 0;
    // Asked before every token; false stops the parse with no further reports.
    virtual bool ContinueScan() = 0;
    virtual void EndClass(const CParseToken& closingBrace);
    virtual void EndInterface(const CParseToken& closingBrace);
    virtual void EndMethod(const CParseToken& closingToken);
    virtual void EndConstructor(const CParseToken& closingBrace);
    virtual void EndStruct(const CParseToken& closingBrace);
    virtual bool BeginClass(const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases);
    virtual bool BeginInterface(
        const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases);
    virtual bool BeginStruct(const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases);
    // `parameters`: a chain through `next`, a type record then a name record
    // per parameter, or null.
    virtual bool BeginConstructor(unsigned modifiers, const CParseToken& name, const CParseToken* parameters);
    virtual bool BeginMethod(unsigned modifiers, const CParseToken& returnType, const CParseToken& name,
        const CParseToken* parameters);
    virtual bool AddField(const CParseToken& declarator, const CParseToken& type, unsigned modifiers);
    virtual bool AddLocal(const CParseToken& declarator, const CParseToken& type, unsigned modifiers);
    virtual void BeginNamespace(const CParseToken& name);
    virtual void EndNamespace();
    virtual void AddUsingAlias(const QString& alias, const QString& target);
    virtual void AddUsingNamespace(const QString& name);
    // Asked when the text is exhausted: the kind of one more token (0 ends it).
    virtual int TokenAtEnd();

    // The NUL-terminated source.
    const char* Text() const noexcept { return m_text.constData(); }
    const QStringList& NamespacePath() const noexcept { return m_namespacePath; }
    const QStringList& UsingNamespaces() const noexcept { return m_usingNamespaces; }
    const QHash<QString, QString>& UsingAliases() const noexcept { return m_usingAliases; }

protected:
    int m_lastErrorLine = -1; // for listeners that report each error line once

private:
    QByteArray m_text;
    QStringList m_namespacePath; // innermost last
    QStringList m_usingNamespaces; // in source order
    QHash<QString, QString> m_usingAliases; // alias to target
};

// The text of a record as a string.
QString RecordText(const CParseToken& record);
// A parameter chain as text: each parameter's type (with `showTypes`), then
// a blank when the type was written and its name (with `showNames`),
// parameters joined by ','; empty with both off.
QString ParameterListText(const CParseToken* parameters, bool showTypes, bool showNames);
