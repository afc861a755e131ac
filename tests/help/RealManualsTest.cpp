// The help index over real installed manuals (the GLib, GIO and GObject
// devhelp books): searches agree with grep over the same keyword lists, and
// every target names a page that exists.

#include "DevhelpIndex.h"
#include "HelpIndexFixture.h"
#include "base/ScriptArguments.h"
#include "help/HelpIndexBuild.h"
#include "help/HelpTargets.h"
#include "help/IndexSearch.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Fixture over manuals installed on the machine: each devhelp book is turned into an index file,
// the three are built into one index, and the help paths are updated from it. The keywords
// returned by the conversion are kept aside, so that grep can count matches independently of the
// search code.
class RealManuals : public ::testing::Test, public HelpIndexFixture {
protected:
    RealManuals()
    {
        GetMapFile(false, u"HelpPaths.map"_s, true);
        for (const QString& book : { u"glib"_s, u"gio"_s, u"gobject"_s }) {
            // arg() replaces both places, giving for example
            // /usr/share/gtk-doc/html/glib/glib.devhelp2.
            const QString devhelp = u"/usr/share/gtk-doc/html/%1/%1.devhelp2"_s.arg(book);
            const QStringList keywords
                = WriteDevhelpIndex(devhelp, DocumentsFolder() + u'/' + book + u".index"_s);
            // An EXPECT, because the ASSERT macros return from the function and cannot be used in
            // a constructor. A test that needs all the books checks the file count itself.
            EXPECT_FALSE(keywords.isEmpty()) << "no index made from " << devhelp.toStdString();
            m_itemKeywords += keywords;
        }
        m_index = BuildHelpIndex({ DocumentsFolder(), MasterIndexFile() });
        // Needs the finished index, so it has to follow the build.
        UpdateHelpPaths(m_index);
    }

    // Returns only the addresses. The note about too many matches is an entry too, and shows up
    // here as an empty address at the front.
    std::vector<QString> Addresses(const QString& text, IndexSearchMethod method)
    {
        DispatchRef<CXList> results(new CXList);
        SearchIndex(m_index, text, method, *results);
        std::vector<QString> addresses;
        for (const Variant& value : results->Values())
            addresses.push_back(VariantToObjectOf<CXAssociation>(value, CXAssociation::classCXAssociation)
                                    ->GetValue()
                                    .StringValue());
        return addresses;
    }

    // Passes the keywords to grep one per line; with -c it prints the number of matching lines.
    // Without an answer from the tool the result is -1, which no list size can equal.
    int GrepCount(const QStringList& arguments) const
    {
        const std::optional<QByteArray> count
            = testsupport::RunTool(u"grep"_s, arguments, m_itemKeywords.join(u'\n').toUtf8() + '\n');
        return count ? count->trimmed().toInt() : -1;
    }

    // One entry per item: the number of matching lines is compared with the number of targets
    // found.
    QStringList m_itemKeywords;
    CHelpIndex m_index;
};

TEST_F(RealManuals, SearchesAgreeWithGrepAndReachRealPages)
{
    ASSERT_EQ(m_index.FileCount(), 3);
    // The grep arguments restate each search: "^" anchors a wild card pattern at the start, its
    // final star is dropped and "?" becomes ".". The option i ignores case and is left out for the
    // case-sensitive method.
    const struct {
        QString text;
        IndexSearchMethod method;
        QStringList grep;
    } rows[] = {
        { u"g_hash_table_*"_s, IndexSearchMethod::Wildcards, { u"-ci"_s, u"^g_hash_table_"_s } },
        { u"G_?ARIANT_TYPE*"_s, IndexSearchMethod::Wildcards, { u"-ci"_s, u"^g_.ariant_type"_s } },
        { u"utf8.*valid"_s, IndexSearchMethod::Expression, { u"-ci"_s, u"utf8.*valid"_s } },
        { u"^GDBus[A-Z]"_s, IndexSearchMethod::ExpressionCaseSensitive, { u"-c"_s, u"^GDBus[A-Z]"_s } },
    };
    for (const auto& row : rows) {
        const std::vector<QString> addresses = Addresses(row.text, row.method);
        EXPECT_GT(addresses.size(), 0u) << row.text.toStdString();
        // Beyond the cap the list would be cut short and start with the note, and its size could
        // no longer be compared with grep's count.
        EXPECT_LE(addresses.size(), std::size_t(MaxSearchTargets)) << row.text.toStdString();
        EXPECT_EQ(int(addresses.size()), GrepCount(row.grep)) << row.text.toStdString();
        for (const QString& address : addresses) {
            // Cuts off the anchor to leave a file path. Without a "#" indexOf gives -1, and
            // left(-1) returns the whole address.
            const QString page = address.left(address.indexOf(u'#'));
            EXPECT_TRUE(QFileInfo::exists(page)) << address.toStdString();
        }
    }
    // More than the cap: the search says so first.
    const std::vector<QString> all = Addresses(u"g*"_s, IndexSearchMethod::Wildcards);
    // The two extra entries are the note in front and the one target that went over the cap.
    ASSERT_EQ(all.size(), std::size_t(MaxSearchTargets + 2));
    EXPECT_TRUE(all.front().isEmpty());
}

TEST_F(RealManuals, AKeywordNamesItsPageAndAnchor)
{
    // The books put a no-break space before "()"; keywords compare case aside.
    DispatchRef<CXList> targets(new CXList);
    EXPECT_EQ(CollectKeywordTargets(m_index, u"G_HASH_TABLE_FOREACH\u00a0()"_s, *targets), 1);
    // Checked before front() is used below.
    ASSERT_EQ(targets->GetCount(), 1);
    const QString address
        = VariantToObjectOf<CXAssociation>(targets->Values().front(), CXAssociation::classCXAssociation)
              ->GetValue()
              .StringValue();
    EXPECT_EQ(address, u"/usr/share/gtk-doc/html/glib/glib-Hash-Tables.html#g-hash-table-foreach"_s);
}

} // namespace
