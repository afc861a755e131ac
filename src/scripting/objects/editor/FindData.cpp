/*
 * Answers a script's questions about one search from the record's fields, through a member table
 * built on first use. Ranges are given just for a found match. Sub-match ranges come from the
 * compiled expression that SetCompiledRegex stored, or from the program's find settings when the
 * record has the flag but no expression.
 */
#include "scripting/objects/editor/FindData.h"

#include "documents/FindSettings.h"
#include "scripting/objects/values/Range.h"
#include "text/RegexSearch.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXFindData::classCXFindData { "CXFindData", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXFindData> };
static const RegisterRuntimeClass registerFindData(CXFindData::classCXFindData);

CXFindData::~CXFindData() = default;

const MemberTable& CXFindData::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXFindData::GetCaseSensitive>(u"caseSensitive"), // 1
        ReadOnlyProperty<&CXFindData::GetKey>(u"key"), // 2
        ReadOnlyProperty<&CXFindData::GetFound>(u"found"), // 3
        ReadOnlyProperty<&CXFindData::GetSearchDown>(u"searchDown"), // 4
        ReadOnlyProperty<&CXFindData::GetRange>(u"range"), // 5
        Property<&CXFindData::GetStartLineIndex, &CXFindData::SetStartLineIndex>(u"startLineIndex"), // 6
        Property<&CXFindData::GetStartCharIndex, &CXFindData::SetStartCharIndex>(u"startCharIndex"), // 7
        ReadOnlyProperty<&CXFindData::GetType>(u"type"), // 8
        ReadOnlyProperty<&CXFindData::GetRegularExpression>(u"regularExpression"), // 9
        ReadOnlyProperty<&CXFindData::GetWholeWord>(u"wholeWord"), // 10
        Method<&CXFindData::GetSubRange>(u"getSubRange"), // 11
        Method<&CXFindData::GetReplaceValue>(u"getReplaceValue"), // 12
    };
    return table;
}

Variant CXFindData::GetRange() const
{
    return found ? MakeRangeValue(foundStart, foundEnd) : Variant();
}

Variant CXFindData::GetSubRange(std::int32_t index) const
{
    if (index < 0 || index > 9 || !found)
        return {};
    // The shared pointer is copied so that the expression lives through the call.
    // CXFindParameters::GetFindData makes records with the flag alone, and for these the settings'
    // current expression is asked.
    std::shared_ptr<CRegexSearch> expression = m_compiled;
    if (!expression && regularExpression && CFindSettings::Instance())
        expression = CFindSettings::Instance()->GetCompiledRegex();
    if (!expression)
        return {};
    const std::optional<CSearchRange> range = expression->GetSubmatch(index);
    return range ? MakeRangeValue(range->start, range->end) : Variant();
}

QString CXFindData::GetReplaceValue() const
{
    // The text prepared by the search wins over the one given. Escapes are expanded on each call,
    // and the fields stay unexpanded.
    return ExpandReplaceEscapes(replaceValue.isEmpty() ? replaceWith : replaceValue);
}

void CXFindData::SetCompiledRegex(std::shared_ptr<CRegexSearch> expression)
{
    m_compiled = std::move(expression);
    // The member is tested, not the parameter, which is empty after the move. Passing null thus
    // clears the flag as well.
    regularExpression = m_compiled != nullptr;
}
