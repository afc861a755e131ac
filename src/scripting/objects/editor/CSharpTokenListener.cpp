/*
 * Turns the callbacks of one C# parse into a tree of CXToken objects. m_containers is the stack of
 * tokens still open: a Begin callback adds a token below the innermost one and pushes it, while
 * fields and locals are added without a push. An End callback pops before it adds its end token,
 * which therefore lands beside the token it closes. The root stays at the bottom of the stack, so
 * back() is valid throughout the parse, and the caller takes the finished tree from Root()
 * afterwards.
 */
#include "scripting/objects/editor/CSharpTokenListener.h"

#include "base/OutputWriter.h"
#include "base/ParseErrorReports.h"
#include "platform/grammar/ParseToken.h"
#include "scripting/objects/values/Token.h"

using namespace Qt::StringLiterals;
using platform::DispatchPtr;

CCSharpTokenListener::CCSharpTokenListener(
    QString path, QByteArray text, bool reportErrors, bool includeFields)
    : CCSharpParseListener(std::move(text))
    , m_path(std::move(path))
    , m_reportErrors(reportErrors)
    , m_includeFields(includeFields)
{
    auto* root = new CXToken;
    root->SetToken(QString(), 0, 0, u"file"_s, QString());
    root->SetAttributesInt(0);
    m_root = DispatchPtr(root);
    m_containers.push_back(m_root);
}

void CCSharpTokenListener::OnSyntaxError(int line, bool)
{
    // Marked before the checks below, so a script can tell a failed parse even when nothing is
    // reported.
    static_cast<CXToken*>(m_root.get())->SetAttributesInt(-1);
    if (!ReportParseErrors() || !m_reportErrors || m_path.isEmpty() || line <= m_lastErrorLine)
        return;
    m_lastErrorLine = line;
    ReportFileLineMessage(u"Syntax Error"_s, line, m_path);
}

namespace {

// A new token of the type at the record's place, a child of `parent`.
CXToken* AddChildToken(
    CXToken& parent, QStringView type, const QString& text, const CParseToken& at, int attributes)
{
    auto* token = new CXToken;
    token->SetToken(text, at.line - 1, at.column, type.toString(), QString());
    token->SetAttributesInt(attributes);
    parent.AddChild(DispatchPtr(token));
    return token;
}

} // namespace

CXToken* CCSharpTokenListener::AddToken(
    QStringView type, const QString& text, const CParseToken& at, int attributes)
{
    return AddChildToken(*static_cast<CXToken*>(m_containers.back().get()), type, text, at, attributes);
}

void CCSharpTokenListener::AddParameters(CXToken& owner, const CParseToken* parameters)
{
    // Type and name records alternate, so each step takes two: int, a, string, b gives two pairs.
    // A last type with no name after it ends the loop and makes no token.
    for (const CParseToken* type = parameters; type && type->next; type = type->next->next) {
        AddChildToken(owner, u"parameterType", RecordText(*type), *type, 0);
        AddChildToken(owner, u"parameterName", RecordText(*type->next), *type->next, 0);
    }
}

bool CCSharpTokenListener::Open(QStringView type, const CParseToken& name, unsigned modifiers)
{
    CXToken* token = AddToken(type, RecordText(name), name, int(modifiers));
    // From here until the matching End, whatever the parser reports goes below this token.
    m_containers.push_back(DispatchPtr(token));
    return true;
}

bool CCSharpTokenListener::BeginClass(
    const CParseToken& name, unsigned modifiers, std::span<const CParseToken>)
{
    return Open(u"class", name, modifiers);
}

bool CCSharpTokenListener::BeginStruct(
    const CParseToken& name, unsigned modifiers, std::span<const CParseToken>)
{
    return Open(u"class", name, modifiers);
}

bool CCSharpTokenListener::BeginInterface(
    const CParseToken& name, unsigned modifiers, std::span<const CParseToken>)
{
    return Open(u"class", name, modifiers);
}

bool CCSharpTokenListener::BeginMethod(
    unsigned modifiers, const CParseToken& returnType, const CParseToken& name, const CParseToken* parameters)
{
    Open(u"method", name, modifiers);
    // Open has just pushed the method, so the top of the stack is its token.
    auto& method = *static_cast<CXToken*>(m_containers.back().get());
    AddChildToken(method, u"returnType", RecordText(returnType), returnType, int(modifiers));
    AddParameters(method, parameters);
    return true;
}

bool CCSharpTokenListener::BeginConstructor(
    unsigned modifiers, const CParseToken& name, const CParseToken* parameters)
{
    Open(u"constructor", name, modifiers);
    AddParameters(*static_cast<CXToken*>(m_containers.back().get()), parameters);
    return true;
}

bool CCSharpTokenListener::AddField(const CParseToken& declarator, const CParseToken&, unsigned modifiers)
{
    // Structs and interfaces pass this test too, since they are opened as "class".
    if (m_includeFields && static_cast<CXToken*>(m_containers.back().get())->GetTokenType() == u"class"_s)
        AddToken(u"field", RecordText(declarator), declarator, int(modifiers));
    return true;
}

bool CCSharpTokenListener::AddLocal(const CParseToken& declarator, const CParseToken&, unsigned modifiers)
{
    // Locals share the type "field" with members and do not depend on m_includeFields; the parent
    // token tells the two apart.
    AddToken(u"field", RecordText(declarator), declarator, int(modifiers));
    return true;
}

void CCSharpTokenListener::End(const CParseToken& at, QStringView type)
{
    // An end that arrives with nothing open must not pop the root; its token then goes directly
    // below the root.
    if (m_containers.size() > 1)
        m_containers.pop_back();
    AddToken(type, QString(), at, 0);
}
