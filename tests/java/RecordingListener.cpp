/*
 * Writes the parser's callbacks down as lines of text in m_calls, in the order they arrive, so
 * that a test can compare a whole parse with a golden file or search it for single calls. The
 * callbacks format their tokens with the small helpers at the top and pass the line to Record,
 * which adds the position. Those that must return a decision to the parser get it from Answer
 * under their own name. The wording of the lines is what the tests match, so a change here changes
 * their expected texts.
 */
#include "RecordingListener.h"

#include "java/parser/JavaLexer.h"

using namespace Qt::StringLiterals;

namespace {

// A missing token is written out as "(null)", so a class without a superclass still gives a line
// of the same shape.
QString TextOf(const CParseToken* token)
{
    return token ? QString::fromUtf8(token->Text()) : u"(null)"_s;
}

// Hexadecimal, so 18 reads as flags=0x12.
QString Flags(int flags)
{
    return u"flags=0x"_s + QString::number(flags, 16);
}

// The list itself must not be null; an empty one gives "[]".
QString ListTexts(const CParseTokenList* list)
{
    QStringList texts;
    for (const auto& token : *list)
        texts << QString::fromUtf8(token->Text());
    return u"["_s + texts.join(u", "_s) + u"]"_s;
}

} // namespace

std::string Joined(const QStringList& calls)
{
    return calls.join(u'\n').toStdString();
}

// The head is left out: for a method it is the declarator, and the parameters follow it. The limit
// of 5000 texts ends the walk even if a chain should lead back into itself.
QStringList ChainTexts(const CParseToken* head)
{
    QStringList texts;
    for (const CParseToken* slot = head ? head->next : nullptr; slot && texts.size() < 5000;
         slot = slot->next)
        texts << QString::fromUtf8(slot->Text());
    return texts;
}

CRecordingListener::CRecordingListener(const QByteArray& source)
{
    SetSourceText(source);
}

void CRecordingListener::Record(const QString& call, const CParseToken* at)
{
    if (at && m_recordPositions)
        m_calls << call + u" @"_s + QString::number(at->line) + u':' + QString::number(at->column);
    else
        m_calls << call;
}

QStringList CRecordingListener::CallsStartingWith(const QString& prefix) const
{
    QStringList found;
    for (const QString& call : m_calls) {
        if (call.startsWith(prefix))
            found << call;
    }
    return found;
}

void CRecordingListener::OnSyntaxError(CJavaLexState* state, bool fatal)
{
    // The line number is part of the text here, -1 when the state has no token, so no token is
    // passed for a position.
    Record(u"OnSyntaxError "_s + (fatal ? u"fatal"_s : u"recovered"_s) + u" line "_s
        + QString::number(state->token ? state->token->line : -1));
}

bool CRecordingListener::OnTokenPosition(int, int)
{
    // Nothing is recorded, so token positions leave no trace among the calls.
    return true;
}

void CRecordingListener::OnClassEnd(CParseToken* end)
{
    Record(u"OnClassEnd"_s, end);
}

void CRecordingListener::OnAnonymousClassEnd(CParseToken* end)
{
    Record(u"OnAnonymousClassEnd"_s, end);
}

void CRecordingListener::OnInterfaceEnd(CParseToken* end)
{
    Record(u"OnInterfaceEnd"_s, end);
}

void CRecordingListener::OnMethodEnd(CParseToken* end)
{
    Record(u"OnMethodEnd"_s, end);
}

void CRecordingListener::OnConstructorEnd(CParseToken* end)
{
    Record(u"OnConstructorEnd"_s, end);
}

bool CRecordingListener::OnClassBegin(
    CParseToken* name, CParseToken* extends, int flags, CParseTokenList* implements, int, int)
{
    Record(u"OnClassBegin "_s + TextOf(name) + u" extends "_s + TextOf(extends) + u" implements "_s
            + ListTexts(implements) + u' ' + Flags(flags),
        name);
    // Answer is asked after recording, so the call is listed whatever the answer is.
    return Answer(u"OnClassBegin"_s);
}

bool CRecordingListener::OnAnonymousClassBegin(const char* name, CParseToken* type, int, int, int)
{
    // The type is named but not passed as the position, so this line never ends in one.
    Record(u"OnAnonymousClassBegin \""_s + QString::fromUtf8(name) + u"\" "_s + TextOf(type));
    return Answer(u"OnAnonymousClassBegin"_s);
}

bool CRecordingListener::OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList* extends, int, int)
{
    Record(u"OnInterfaceBegin "_s + TextOf(name) + u" extends "_s + ListTexts(extends) + u' ' + Flags(flags),
        name);
    return Answer(u"OnInterfaceBegin"_s);
}

bool CRecordingListener::OnConstructorBegin(
    int flags, CParseToken* name, CParseToken* parameters, CParseToken* throws, int, int)
{
    // Here the head is itself the first parameter token, unlike in OnMethodBegin, so it is put
    // before its chain: "int" and then "x, int, y" give "(int, x, int, y)". Without parameters the
    // pointer is null and the text "()".
    const QString parameterTexts = parameters
        ? u"("_s + (QStringList { TextOf(parameters) } + ChainTexts(parameters)).join(u", "_s) + u")"_s
        : u"()"_s;
    Record(u"OnConstructorBegin "_s + TextOf(name) + parameterTexts + u" throws "_s + TextOf(throws) + u' '
            + Flags(flags),
        name);
    return Answer(u"OnConstructorBegin"_s);
}

bool CRecordingListener::OnMethodBegin(
    int flags, CParseToken* resultType, CParseToken* declarator, CParseToken* throws, int, int)
{
    // The declarator gives the name, and the chain behind it the types and names of the parameters
    // in turn, as in "arrows(int, day)".
    Record(u"OnMethodBegin "_s + TextOf(resultType) + u' ' + TextOf(declarator) + u"("_s
            + ChainTexts(declarator).join(u", "_s) + u") throws "_s + TextOf(throws) + u' ' + Flags(flags),
        declarator);
    return Answer(u"OnMethodBegin"_s);
}

bool CRecordingListener::OnField(CParseToken* declarator, CParseToken* type, int flags)
{
    Record(u"OnField "_s + TextOf(declarator) + u" : "_s + TextOf(type) + u' ' + Flags(flags), declarator);
    return Answer(u"OnField"_s);
}

bool CRecordingListener::OnLocalVariable(CParseToken* declarator, CParseToken* type, int flags)
{
    Record(u"OnLocalVariable "_s + TextOf(declarator) + u" : "_s + TextOf(type) + u' ' + Flags(flags),
        declarator);
    return Answer(u"OnLocalVariable"_s);
}

void CRecordingListener::OnNameReference(CParseToken* name)
{
    Record(u"OnNameReference "_s + TextOf(name), name);
}

void CRecordingListener::OnMethodCall(CParseToken* method, CParseToken* firstArgument)
{
    // Only the first argument is written; when there is none to pass, it reads "(null)".
    Record(u"OnMethodCall "_s + TextOf(method) + u" first "_s + TextOf(firstArgument), method);
}

void CRecordingListener::OnType(CParseToken* type)
{
    // Types are listed only on request, which keeps them out of the calls of tests that do not ask
    // for them.
    if (m_recordTypes)
        Record(u"OnType "_s + TextOf(type), type);
}

void CRecordingListener::OnPackage(const char* name)
{
    // Package and import names arrive as plain text and not as tokens, so these lines have no
    // position.
    Record(u"OnPackage "_s + QString::fromUtf8(name));
}

void CRecordingListener::OnImport(const char* name)
{
    Record(u"OnImport "_s + QString::fromUtf8(name));
}

void CRecordingListener::OnImportOnDemand(const char* name)
{
    Record(u"OnImportOnDemand "_s + QString::fromUtf8(name));
}
