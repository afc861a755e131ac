/*
 * Looks up definitions and matches text against function and parser records, trying this table
 * first and then each parent in turn. Records sit newest first, so the first match found is the
 * latest one added to its table.
 */
#include "scripthost/cal/CalNames.h"

using namespace Qt::StringLiterals;

std::optional<QString> CCALNameTable::FindDefinition(const QString& name) const
{
    for (const CCALNameTable* table = this; table; table = table->m_parent) {
        const auto found = table->m_definitions.constFind(name);
        if (found != table->m_definitions.constEnd())
            return *found;
    }
    return std::nullopt;
}

void CCALNameTable::Add(CCALParser record)
{
    m_parsers.insert(m_parsers.begin(), std::move(record));
}

void CCALNameTable::AddFunction(const QString& name)
{
    CCALParser record;
    record.pattern = name;
    // Wildcards cannot stand in a JScript name: "get*" becomes "function_getS".
    record.generatedName = u"function_"_s + QString(name).replace(u'?', u'Q').replace(u'*', u'S');
    // Anchored at the start alone: "Show" matches "showAll(1)" and takes "show".
    record.match = QRegularExpression(
        u"\\A"_s + QRegularExpression::escape(name), QRegularExpression::CaseInsensitiveOption);
    Add(std::move(record));
}

void CCALNameTable::RegisterFunctions(const QString& jscript)
{
    static const QRegularExpression function(u"function[ \\t\\r\\n]+([A-Z|a-z|0-9|_]+)"_s);
    QRegularExpressionMatchIterator it = function.globalMatch(jscript);
    while (it.hasNext())
        AddFunction(it.next().captured(1));
}

// The result points into m_parsers, and a later Add to that table moves the records, so use it
// before adding.
CCALParser* CCALNameTable::FindParser(const QString& text, qsizetype at)
{
    qsizetype lineEnd = at;
    while (lineEnd < text.size() && text[lineEnd] != u'\r' && text[lineEnd] != u'\n')
        ++lineEnd;
    // \A holds just at the start of a subject, so these patterns need the line cut out from the
    // position.
    const QString line = text.mid(at, lineEnd - at);
    for (CCALNameTable* table = this; table; table = table->m_parent) {
        for (CCALParser& parser : table->m_parsers) {
            const QRegularExpressionMatch match = parser.isRegex
                ? parser.match.match(
                    text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                : parser.match.match(line);
            // A pattern such as x* succeeds anywhere without taking text; such empty matches do
            // not count.
            if (match.hasMatch() && match.capturedLength() > 0) {
                parser.matched = match.captured();
                return &parser;
            }
        }
    }
    return nullptr;
}
