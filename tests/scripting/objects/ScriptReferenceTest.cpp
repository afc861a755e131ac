/*
 * Reads the generated Markdown reference of the script objects and compares it with what the
 * program answers. One test parses the member rows of three objects and matches names and ids with
 * the member tables of live instances; the other looks for exact rows and example code in the
 * text. Both load the file through Reference() and cut out one object's part with Section(), so
 * they depend on its heading and table layout. The file must exist before the tests run, since
 * nothing here generates it.
 */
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

// One object's section of the reference.
QString Section(const QString& reference, const QString& object)
{
    // The line breaks on both sides make the whole heading match, so "Map" does not stop at a
    // longer name that begins with it. An unknown object gives an empty string, which then fails
    // the checks for contained text.
    const qsizetype start = reference.indexOf(u"\n## "_s + object + u'\n');
    if (start < 0)
        return QString();
    // The search starts 4 characters on, past the line break, the two number signs and the space
    // of this heading, or it would find the same heading again. Without a later heading the
    // section runs to the end of the text.
    const qsizetype end = reference.indexOf(u"\n## "_s, start + 4);
    return reference.mid(start, end < 0 ? -1 : end - start);
}

// The rows "| `name` | kind | parameters | result | id |" of one object's section: name -> id.
std::map<QString, QString> ReferenceRows(const QString& reference, const QString& object)
{
    // Keyed by name, so a member listed twice counts once and keeps its last id.
    std::map<QString, QString> rows;
    const QString section = Section(reference, object);
    // Captures the name between backticks, skips three cells and captures the last one. The row
    // for visible with the cells "read-only property", "-", "boolean" and "2" gives visible -> 2.
    // The table's heading has no backticks and is passed over.
    static const QRegularExpression row(
        uR"(^\| `([^`]+)` \|(?: [^|]+ \|){3} (\S+) \|$)"_s, QRegularExpression::MultilineOption);
    for (auto match = row.globalMatch(section); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        rows[found.captured(1)] = found.captured(2);
    }
    return rows;
}

// Equal sizes together with every table entry being found mean that the reference has no rows
// beyond the table's members.
void ExpectListed(const QString& reference, const QString& object, const platform::MemberTable& table)
{
    SCOPED_TRACE(object.toStdString());
    const std::map<QString, QString> rows = ReferenceRows(reference, object);
    EXPECT_EQ(rows.size(), table.Entries().size());
    for (const platform::MemberEntry& entry : table.Entries()) {
        const auto row = rows.find(entry.name);
        // A missing row ends this helper but not the calling test, so the other objects are still
        // compared.
        ASSERT_NE(row, rows.end()) << entry.name.toStdString();
        // Entries whose id is zero or negative are matched by name alone.
        if (entry.id > 0) {
            EXPECT_EQ(row->second, QString::number(entry.id)) << entry.name.toStdString();
        }
    }
}

} // namespace

QString Reference()
{
    return QString::fromUtf8(
        testsupport::ReadFile(QStringLiteral(TAVELIN_BINARY_DIR "/Documents/ScriptObjects.md")));
}

TEST(ScriptReference, ListsEveryMemberOfTheLiveTablesUnderItsNumber)
{
    const QString reference = Reference();
    // Stops here when there is no text, instead of reporting every member as missing.
    ASSERT_FALSE(reference.isEmpty());
    platform::DispatchRef<CXHost> host(new CXHost);
    platform::DispatchRef<CXArray> array(new CXArray);
    platform::DispatchRef<CXMap> map(new CXMap);
    ExpectListed(reference, u"Host"_s, host->DispatchMembers());
    ExpectListed(reference, u"Array"_s, array->DispatchMembers());
    ExpectListed(reference, u"Map"_s, map->DispatchMembers());
}

// Rows of members with required, optional and typed parameters, and results
// read from the declarations or given beside the rows; each object shows an
// example.
TEST(ScriptReference, GivesParametersResultsAndAnExamplePerObject)
{
    const QString reference = Reference();
    const struct {
        QString object;
        QString row;
    } cases[] = {
        { u"ToolBar"_s, u"| `enableButton` | method | `commandId` number, `enable` boolean | - | 13 |"_s },
        { u"ToolBar"_s, u"| `visible` | read-only property | - | boolean | 2 |"_s },
        { u"ToolBar"_s, u"| `buttonWidth` | property | - | number | 5 |"_s },
        { u"ToolBar"_s,
            u"| `appendButton` | method | `text` any (optional), `script` any (optional), `description` any "
            u"(optional), `toolTip` any (optional), `runAsync` any (optional), `data` any (optional) | number | 14 |"_s },
        { u"DocumentTemplate"_s,
            u"| `setMultilineComment` | method | `open` string, `close` string, `nest` any (optional) | boolean | 27 |"_s },
        // A result its declaration leaves open, given beside the member's row.
        { u"Application"_s,
            u"| `endMacroRecord` | method | - | [Association](#association) (key: the recorded script, "
            u"value: its "
            u"library code), empty when not recording | 101 |"_s },
    };
    // Each row is searched as literal text, so a change in a parameter's name, type or optional
    // mark, in the result or in the id fails the check.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.row.toStdString());
        EXPECT_TRUE(Section(reference, each.object).contains(each.row));
    }
    EXPECT_TRUE(Section(reference, u"ToolBar"_s).contains(u"```js\n// toolBar: a ToolBar object\n"_s));
    EXPECT_TRUE(Section(reference, u"ToolBar"_s).contains(u"toolBar.buttonWidth = 1;"_s));
    static const QRegularExpression heading(uR"(^## (\w+)$)"_s, QRegularExpression::MultilineOption);
    // Walks all the headings made of one word, so an object added later is covered without a
    // change here. Each needs an example block or the sentence that it has no members of its own.
    for (auto match = heading.globalMatch(reference); match.hasNext();) {
        const QString object = match.next().captured(1);
        const QString section = Section(reference, object);
        EXPECT_TRUE(section.contains(u"No members of its own."_s) || section.contains(u"```js\n"_s))
            << object.toStdString();
    }
    EXPECT_TRUE(Section(reference, u"Menu"_s).contains(u"```js\n// menu: a Menu object\n"_s));
}
