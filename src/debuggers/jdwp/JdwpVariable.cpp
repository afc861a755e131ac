#include "debuggers/jdwp/JdwpVariable.h"

#include "debuggers/jdwp/JdwpPacket.h"

using namespace Qt::StringLiterals;

bool CJPDAVariable::ReadFrom(CJdwpReader& reader)
{
    codeIndex = qint64(reader.U64());
    name = reader.String();
    signature = reader.String();
    length = reader.I32();
    slot = reader.I32();
    return !reader.Failed();
}

bool IsVariableInScope(const CJPDAVariable& variable, qint64 index) noexcept
{
    // The end is exclusive: index 4 with length 6 covers 4 to 9. The length is widened before the
    // sum so that it cannot overflow an int.
    return variable.codeIndex <= index && index < variable.codeIndex + qint64(variable.length);
}

int NextParameterSlots(const QString& signature, qsizetype& position, QString& type)
{
    if (position < signature.size() && signature[position] == u'(')
        ++position;
    const qsizetype start = position;
    while (position < signature.size() && signature[position] == u'[')
        ++position;
    // Brackets without an element type count as the end too, and the position goes back to where
    // they began.
    if (position >= signature.size() || signature[position] == u')') {
        position = start;
        return 0;
    }
    const char16_t kind = signature[position].unicode();
    if (kind == u'L') {
        const qsizetype end = signature.indexOf(u';', position);
        position = end < 0 ? signature.size() : end + 1;
    } else {
        ++position;
    }
    type = signature.mid(start, position - start);
    // The length test keeps arrays out: J takes two slots, but [J is a reference and takes one.
    const bool wide = position - start == 1 && (kind == u'J' || kind == u'D');
    return wide ? 2 : 1;
}

std::vector<CJPDAVariable> SignatureVariables(
    const QString& methodSignature, bool isStatic, const QString& classSignature)
{
    // Always in scope: the code range covers any index a frame can have.
    constexpr int WholeMethod = 0x7FFFFFFF;
    std::vector<CJPDAVariable> variables;
    int slot = 0;
    if (!isStatic) {
        variables.push_back({ 0, u"this"_s, classSignature, WholeMethod, slot++ });
    }
    int number = isStatic ? 0 : 1;
    qsizetype position = 0;
    QString type;
    // For an instance method with (IJLjava/lang/String;)V, "param 1" to "param 3" get slots 1, 2
    // and 4, because the long fills 2 and 3.
    while (const int slotCount = NextParameterSlots(methodSignature, position, type)) {
        variables.push_back({ 0, u"param %1"_s.arg(number++), type, WholeMethod, slot });
        slot += slotCount;
    }
    return variables;
}
