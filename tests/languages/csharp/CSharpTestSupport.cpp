/*
 * Turns the calls a C# parse makes on its listener into lines of text, in the order they arrive.
 * The Begin and Add calls that return a bool go through Answer, which records them and can refuse
 * one to stop the parse. The End calls and syntax errors are only recorded, and the namespace and
 * using calls run the base class first. ParseCalls joins it together: it parses a text with a new
 * listener and puts the result after the calls.
 */
#include "CSharpTestSupport.h"

#include "languages/csharp/CSharpParse.h"
#include "platform/grammar/ParseToken.h"

using namespace Qt::StringLiterals;

namespace {

// Lower-case digits without padding: 18 gives 0x12 and 0 gives 0x0.
QString Hex(unsigned bits)
{
    return u"0x"_s + QString::number(bits, 16);
}

// For records that lie side by side in memory. An empty span gives [].
QString Names(std::span<const CParseToken> records)
{
    QStringList names;
    for (const CParseToken& record : records)
        names.append(RecordText(record));
    return u"["_s + names.join(u", "_s) + u"]"_s;
}

// For records linked through next, unlike the span above. A null first record gives [], so an
// empty list looks the same in both forms.
QString Chain(const CParseToken* first)
{
    QStringList texts;
    for (const CParseToken* record = first; record; record = record->next)
        texts.append(RecordText(*record));
    return u"["_s + texts.join(u", "_s) + u"]"_s;
}

QString At(const CParseToken& record)
{
    return u"@"_s + QString::number(record.line) + u":"_s + QString::number(record.column);
}

} // namespace

CRecordingListener::CRecordingListener(QByteArray text, int stopAfterTokens)
    : CCSharpParseListener(std::move(text))
    , m_stopAfterTokens(stopAfterTokens)
{
}

// Records before it decides, so a refused call still appears in the list. The test for an empty
// refuse is needed because every text starts with the empty string, and without it each call would
// be refused. A longer prefix narrows the choice: "BeginClass(A" refuses only classes whose names
// start with A.
bool CRecordingListener::Answer(const QString& call)
{
    calls.append(call);
    return refuse.isEmpty() || !call.startsWith(refuse);
}

void CRecordingListener::OnSyntaxError(int line, bool fatal)
{
    calls.append(u"OnSyntaxError(%1, %2)"_s.arg(line).arg(fatal ? u"true"_s : u"false"_s));
}

// Counts the call before comparing. With a limit of 2 the first two calls answer true and the
// third false, which leaves tokensAsked at 3; a limit of 0 refuses the first call.
bool CRecordingListener::ContinueScan()
{
    ++tokensAsked;
    return m_stopAfterTokens < 0 || tokensAsked <= m_stopAfterTokens;
}

// Like the other End calls of types and methods, this notes the position of the closing token in
// place of a name, which shows which brace ended the construct.
void CRecordingListener::EndClass(const CParseToken& brace)
{
    calls.append(u"EndClass"_s + At(brace));
}

void CRecordingListener::EndInterface(const CParseToken& brace)
{
    calls.append(u"EndInterface"_s + At(brace));
}

void CRecordingListener::EndMethod(const CParseToken& token)
{
    calls.append(u"EndMethod"_s + At(token));
}

void CRecordingListener::EndConstructor(const CParseToken& brace)
{
    calls.append(u"EndConstructor"_s + At(brace));
}

void CRecordingListener::EndStruct(const CParseToken& brace)
{
    calls.append(u"EndStruct"_s + At(brace));
}

bool CRecordingListener::BeginClass(
    const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases)
{
    // The arguments go to one arg call, which fills all places in a single pass. A percent sign
    // inside a record's text is then not mistaken for a place to fill.
    return Answer(u"BeginClass(%1, %2, %3)"_s.arg(RecordText(name), Hex(modifiers), Names(bases)));
}

bool CRecordingListener::BeginInterface(
    const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases)
{
    return Answer(u"BeginInterface(%1, %2, %3)"_s.arg(RecordText(name), Hex(modifiers), Names(bases)));
}

bool CRecordingListener::BeginStruct(
    const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases)
{
    return Answer(u"BeginStruct(%1, %2, %3)"_s.arg(RecordText(name), Hex(modifiers), Names(bases)));
}

bool CRecordingListener::BeginConstructor(
    unsigned modifiers, const CParseToken& name, const CParseToken* parameters)
{
    // The texts keep the parameter order of the call itself, so here the modifiers come before the
    // name, unlike in the class, interface and struct calls.
    return Answer(u"BeginConstructor(%1, %2, %3)"_s.arg(Hex(modifiers), RecordText(name), Chain(parameters)));
}

bool CRecordingListener::BeginMethod(
    unsigned modifiers, const CParseToken& returnType, const CParseToken& name, const CParseToken* parameters)
{
    return Answer(u"BeginMethod(%1, %2, %3, %4)"_s.arg(
        Hex(modifiers), RecordText(returnType), RecordText(name), Chain(parameters)));
}

bool CRecordingListener::AddField(const CParseToken& declarator, const CParseToken& type, unsigned modifiers)
{
    return Answer(u"AddField(%1, %2, %3)"_s.arg(RecordText(declarator), RecordText(type), Hex(modifiers)));
}

bool CRecordingListener::AddLocal(const CParseToken& declarator, const CParseToken& type, unsigned modifiers)
{
    return Answer(u"AddLocal(%1, %2, %3)"_s.arg(RecordText(declarator), RecordText(type), Hex(modifiers)));
}

// The base class goes first, so its own handling still takes place while the call is recorded.
// There is no answer to give, so refuse has no effect on this call or on the other namespace and
// using calls.
void CRecordingListener::BeginNamespace(const CParseToken& name)
{
    CCSharpParseListener::BeginNamespace(name);
    calls.append(u"BeginNamespace(%1)"_s.arg(RecordText(name)));
}

void CRecordingListener::EndNamespace()
{
    CCSharpParseListener::EndNamespace();
    calls.append(u"EndNamespace"_s);
}

void CRecordingListener::AddUsingAlias(const QString& alias, const QString& target)
{
    CCSharpParseListener::AddUsingAlias(alias, target);
    calls.append(u"AddUsingAlias(%1, %2)"_s.arg(alias, target));
}

void CRecordingListener::AddUsingNamespace(const QString& name)
{
    CCSharpParseListener::AddUsingNamespace(name);
    calls.append(u"AddUsingNamespace(%1)"_s.arg(name));
}

QStringList ParseCalls(const std::string& text)
{
    // The text is copied by its length, so a zero character inside it does not cut it short.
    CRecordingListener listener(QByteArray::fromStdString(text));
    const int result = ParseCSharpSource(listener);
    listener.calls.append(u"result %1"_s.arg(result));
    return listener.calls;
}
