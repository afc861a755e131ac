/*
 * Fills the class and method records from VM replies and answers questions about them: the fields
 * of one kind, and the mapping between lines and code indexes. The readers take each reply in wire
 * order and keep only entries read to their end, so a reply cut short leaves the complete ones.
 * The loaded flags are set in that case too: they say that a reply was processed, not that it was
 * whole. The line lookups see only what ReadLineTable stored before.
 */
#include "debuggers/jdwp/JPDAClassReference.h"

#include "debuggers/jdwp/JdwpPacket.h"

using namespace Qt::StringLiterals;

void CJPDAMethod::ReadLineTable(CJdwpReader& reader)
{
    lineTableLoaded = true;
    startIndex = qint64(reader.U64());
    endIndex = qint64(reader.U64());
    const int count = reader.I32();
    lines.clear();
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        const qint64 codeIndex = qint64(reader.U64());
        const int line = reader.I32();
        if (!reader.Failed())
            lines.push_back({ codeIndex, line });
    }
}

void CJPDAMethod::ReadVariableTable(CJdwpReader& reader)
{
    variableTableLoaded = true;
    argumentCount = reader.I32();
    const int count = reader.I32();
    variables.clear();
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        CJPDAVariable variable;
        if (variable.ReadFrom(reader))
            variables.push_back(std::move(variable));
    }
}

void CJPDAMethod::UseSignatureVariables()
{
    variableTableLoaded = true;
    variables = SignatureVariables(signature, IsStatic(), m_owner.signature);
    argumentCount = int(variables.size());
}

void CJPDAClassReference::ReadFields(CJdwpReader& reader)
{
    fieldsLoaded = true;
    const int count = reader.I32();
    fields.clear();
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        CJPDAField field;
        field.fieldID.ReadFrom(reader);
        field.name = reader.String();
        field.signature = reader.String();
        field.modifiers = reader.I32();
        if (!reader.Failed())
            fields.push_back(std::move(field));
    }
}

std::vector<const CJPDAField*> CJPDAClassReference::Fields(FieldKind kind) const
{
    // The pointers lead into the fields vector, so a later ReadFields invalidates them.
    std::vector<const CJPDAField*> found;
    for (const CJPDAField& field : fields) {
        if (field.IsStatic() == (kind == FieldKind::Static))
            found.push_back(&field);
    }
    return found;
}

void CJPDAClassReference::ReadMethods(CJdwpReader& reader)
{
    const int count = reader.I32();
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        // Each method is allocated on its own, so pointers to it survive growth of the vector. It
        // keeps a reference to this class, which must therefore stay at its address.
        auto method = std::make_unique<CJPDAMethod>(*this);
        method->methodID.ReadFrom(reader);
        method->name = reader.String();
        method->signature = reader.String();
        method->modifiers = reader.I32();
        if (!reader.Failed())
            methods.push_back(std::move(method));
    }
    methodsLoaded = true;
}

QString ClassNameOfSignature(const QString& signature)
{
    // Ljava/lang/String; has 18 characters; the 16 between L and ; become java.lang.String. An
    // array signature starts with [ and is returned unchanged.
    if (signature.size() >= 2 && signature.startsWith(u'L') && signature.endsWith(u';'))
        return signature.mid(1, signature.size() - 2).replace(u'/', u'.');
    return signature;
}

QString SignatureOfClassName(const QString& name)
{
    if (name.contains(u';'))
        return name;
    return u"L"_s + QString(name).replace(u'.', u'/') + u";"_s;
}

std::optional<qint64> CodeIndexOfLine(const CJPDAMethod& method, int line)
{
    for (const CJPDALineEntry& entry : method.lines) {
        if (entry.line == line)
            return entry.codeIndex;
    }
    return std::nullopt;
}

int LineOfCodeIndex(const CJPDAMethod& method, qint64 index)
{
    if (index < method.startIndex || index > method.endIndex)
        return -1;
    // The table need not be sorted by code index.
    const CJPDALineEntry* best = nullptr;
    for (const CJPDALineEntry& entry : method.lines) {
        if (entry.codeIndex <= index && (!best || entry.codeIndex > best->codeIndex))
            best = &entry;
    }
    return best ? best->line : -1;
}
