#include "platform/automation/DispatchRef.h"
#include "platform/automation/MemberTable.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/objects/values/Array.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

// The reference of the script objects that the build writes beside the
// program lists, for live objects, every member their tables answer with,
// under the same number.

namespace {

// The rows "| `name` | kind | id |" of one object's section: name -> id.
std::map<QString, QString> ReferenceRows(const QString& reference, const QString& object)
{
    std::map<QString, QString> rows;
    const qsizetype start = reference.indexOf(u"\n## "_s + object + u'\n');
    if (start < 0)
        return rows;
    const qsizetype end = reference.indexOf(u"\n## "_s, start + 4);
    const QString section = reference.mid(start, end < 0 ? -1 : end - start);
    static const QRegularExpression row(
        uR"(^\| `([^`]+)` \| [^|]+ \| (\S+) \|$)"_s, QRegularExpression::MultilineOption);
    for (auto match = row.globalMatch(section); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        rows[found.captured(1)] = found.captured(2);
    }
    return rows;
}

void ExpectListed(const QString& reference, const QString& object, const platform::MemberTable& table)
{
    SCOPED_TRACE(object.toStdString());
    const std::map<QString, QString> rows = ReferenceRows(reference, object);
    EXPECT_EQ(rows.size(), table.Entries().size());
    for (const platform::MemberEntry& entry : table.Entries()) {
        const auto row = rows.find(entry.name);
        ASSERT_NE(row, rows.end()) << entry.name.toStdString();
        if (entry.id > 0) {
            EXPECT_EQ(row->second, QString::number(entry.id)) << entry.name.toStdString();
        }
    }
}

} // namespace

TEST(ScriptReference, ListsEveryMemberOfTheLiveTablesUnderItsNumber)
{
    const QString reference = QString::fromUtf8(
        testsupport::ReadFile(QStringLiteral(TAVELIN_BINARY_DIR "/Documents/ScriptObjects.md")));
    ASSERT_FALSE(reference.isEmpty());
    platform::DispatchRef<CXHost> host(new CXHost);
    platform::DispatchRef<CXArray> array(new CXArray);
    platform::DispatchRef<CXMap> map(new CXMap);
    ExpectListed(reference, u"Host"_s, host->DispatchMembers());
    ExpectListed(reference, u"Array"_s, array->DispatchMembers());
    ExpectListed(reference, u"Map"_s, map->DispatchMembers());
}
