/*
 * Implements the script object for a text range: its member table, comparison, copying and archive
 * form. Comparison and copying work on the Start() and End() pairs, while the archive handles the
 * four numbers singly. Nothing here sorts the two ends, so a range whose end precedes its start
 * stays that way through Clone() and Serialize().
 */
#include "scripting/objects/values/Range.h"

#include "base/ScriptArguments.h"
#include "platform/Archive.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXRange::classCXRange { "CXRange", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXRange> };
static const RegisterRuntimeClass registerRange(CXRange::classCXRange);

CXRange::CXRange(std::int32_t startLine, std::int32_t startChar, std::int32_t endLine, std::int32_t endChar)
    : m_startChar(startChar)
    , m_endChar(endChar)
    , m_startLine(startLine)
    , m_endLine(endLine)
{
}

const MemberTable& CXRange::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXRange::GetStartCharIndex, &CXRange::SetStartCharIndex>(u"startCharIndex"), // 1
        Property<&CXRange::GetEndCharIndex, &CXRange::SetEndCharIndex>(u"endCharIndex"), // 2
        Property<&CXRange::GetStartLineIndex, &CXRange::SetStartLineIndex>(u"startLineIndex"), // 3
        Property<&CXRange::GetEndLineIndex, &CXRange::SetEndLineIndex>(u"endLineIndex"), // 4
        ReadOnlyProperty<&CXRange::GetType>(u"type"), // 5
        Method<&CXRange::Compare>(u"compare"), // 6
        Method<&CXRange::Empty>(u"empty"), // 7
        Method<&CXRange::Clone>(u"clone"), // 8
    };
    return table;
}

std::int32_t CXRange::Compare(Variant other)
{
    const auto* range = static_cast<const CXRange*>(
        RequireObjectParameter(u"1"_s, other, classCXRange, u"Range.compare()"_s));
    // Each side read once, so that a range compared with itself gives 0.
    const CTextPos start = Start(), end = End();
    const CTextPos otherStart = range->Start(), otherEnd = range->End();
    // Both tests are strict, so touching ranges give 0: for 1:0-1:5 against 1:5-1:9 neither end
    // lies before the other's start. A result of 0 therefore does not mean that the ranges are
    // equal.
    if (end < otherStart)
        return -1;
    if (otherEnd < start)
        return 1;
    return 0;
}

bool CXRange::Empty() const noexcept
{
    // Only equal ends count as empty; a reversed range such as 2:5-2:3 does not.
    return Start() == End();
}

Variant CXRange::Clone() const
{
    return MakeRangeValue(Start(), End());
}

void CXRange::Set(CTextPos start, CTextPos end) noexcept
{
    // These are four separate stores, so a reader on another thread can see new lines with old
    // characters.
    SetStartLineIndex(start.m_line);
    SetStartCharIndex(start.m_char);
    SetEndLineIndex(end.m_line);
    SetEndCharIndex(end.m_char);
}

void CXRange::Serialize(Archive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteLong(GetStartLineIndex());
        archive.WriteLong(GetStartCharIndex());
        archive.WriteLong(GetEndLineIndex());
        archive.WriteLong(GetEndCharIndex());
        return;
    }
    // The reads must follow the order of the writes above. Separate statements fix that order,
    // which function arguments would not, and the range changes only after all four are read.
    const qint32 startLine = archive.ReadLong();
    const qint32 startChar = archive.ReadLong();
    const qint32 endLine = archive.ReadLong();
    const qint32 endChar = archive.ReadLong();
    Set({ startLine, startChar }, { endLine, endChar });
}

Variant MakeRangeValue(CTextPos start, CTextPos end)
{
    return Variant(DispatchPtr(new CXRange(start, end)));
}
