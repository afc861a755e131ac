/*
 * Gives the parse callbacks defaults that ignore the declaration and let the parse go on, so that
 * a subclass overrides only what it needs. The namespace and using callbacks do keep state: the
 * path of open namespaces, the imported names and the aliases. Two free functions turn the records
 * of a callback into strings while those records are still valid.
 */
#include "languages/csharp/CSharpParseListener.h"

#include "platform/grammar/ParseToken.h"

CCSharpParseListener::CCSharpParseListener(QByteArray text)
    : m_text(std::move(text))
{
}

CCSharpParseListener::~CCSharpParseListener() = default;

void CCSharpParseListener::EndClass(const CParseToken&)
{
}
void CCSharpParseListener::EndInterface(const CParseToken&)
{
}
void CCSharpParseListener::EndMethod(const CParseToken&)
{
}
void CCSharpParseListener::EndConstructor(const CParseToken&)
{
}
void CCSharpParseListener::EndStruct(const CParseToken&)
{
}

bool CCSharpParseListener::BeginClass(const CParseToken&, unsigned, std::span<const CParseToken>)
{
    return true;
}

bool CCSharpParseListener::BeginInterface(const CParseToken&, unsigned, std::span<const CParseToken>)
{
    return true;
}

bool CCSharpParseListener::BeginStruct(const CParseToken&, unsigned, std::span<const CParseToken>)
{
    return true;
}

bool CCSharpParseListener::BeginConstructor(unsigned, const CParseToken&, const CParseToken*)
{
    return true;
}

bool CCSharpParseListener::BeginMethod(unsigned, const CParseToken&, const CParseToken&, const CParseToken*)
{
    return true;
}

bool CCSharpParseListener::AddField(const CParseToken&, const CParseToken&, unsigned)
{
    return true;
}

bool CCSharpParseListener::AddLocal(const CParseToken&, const CParseToken&, unsigned)
{
    return true;
}

void CCSharpParseListener::BeginNamespace(const CParseToken& name)
{
    // One entry per call, even for a dotted name, so that one EndNamespace takes back exactly what
    // one BeginNamespace added.
    m_namespacePath.append(RecordText(name));
}

void CCSharpParseListener::EndNamespace()
{
    if (!m_namespacePath.isEmpty())
        m_namespacePath.removeLast();
}

void CCSharpParseListener::AddUsingAlias(const QString& alias, const QString& target)
{
    // A repeated alias replaces the earlier target.
    m_usingAliases.insert(alias, target);
}

void CCSharpParseListener::AddUsingNamespace(const QString& name)
{
    m_usingNamespaces.append(name);
}

int CCSharpParseListener::TokenAtEnd()
{
    return 0;
}

QString RecordText(const CParseToken& record)
{
    return QString::fromUtf8(record.text, record.textLength);
}

QString ParameterListText(const CParseToken* parameters, bool showTypes, bool showNames)
{
    QStringList texts;
    // Without this return, two parameters would give "," instead of an empty text.
    if (!showTypes && !showNames)
        return QString();
    // Steps over type and name together: the chain int, a, string, b gives "int a,string b", or
    // "int,string" without names. A chain that ends on a type ends the loop too.
    for (const CParseToken* type = parameters; type; type = type->next ? type->next->next : nullptr) {
        QString text = showTypes ? RecordText(*type) : QString();
        if (showNames && type->next) {
            if (showTypes)
                text += u' ';
            text += RecordText(*type->next);
        }
        texts << text;
    }
    return texts.join(u',');
}
