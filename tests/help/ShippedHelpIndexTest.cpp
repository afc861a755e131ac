// The help index the build ships beside the program: over the program's own
// Documents folder it gives keywords of the help pages and of the script
// objects whose targets are pages that exist, a search finds them, and the
// contents hold both books.

#include "HelpIndexFixture.h"
#include "help/HelpIndexBuild.h"
#include "help/HelpTargets.h"
#include "help/IndexSearch.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "stores/IndexFile.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

const QString ProgramDocuments = QStringLiteral(TAVELIN_BINARY_DIR "/Documents");

// Takes the address out of the value of each association, in the order of the list, so the front
// address belongs to the first target collected. The elements must be CXAssociation objects, as
// the conversion's result is used at once.
QStringList AddressesOf(CXList& targets)
{
    QStringList addresses;
    for (const Variant& value : targets.Values())
        addresses << VariantToObjectOf<CXAssociation>(value, CXAssociation::classCXAssociation)
                         ->GetValue()
                         .StringValue();
    return addresses;
}

class ShippedHelpIndex : public ::testing::Test, public HelpIndexFixture {
protected:
    // UpdateHelpPaths works on the finished index, so it comes after BuildHelpIndex, which takes
    // both the Documents folder and the master index file.
    ShippedHelpIndex()
    {
        GetMapFile(false, u"HelpPaths.map"_s, true);
        m_index = BuildHelpIndex({ ProgramDocuments, MasterIndexFile() });
        UpdateHelpPaths(m_index);
    }

    CHelpIndex m_index;
};

TEST_F(ShippedHelpIndex, KeywordsOfThePagesAndTheScriptObjectsReachPagesThatExist)
{
    // The contents check at the end reads Entry(1), so the index must hold exactly one file before
    // anything else is asked of it.
    ASSERT_EQ(m_index.FileCount(), 1);
    const struct {
        QString keyword;
        QString page; // the address's end, before any anchor
        QString anchor;
    } cases[] = {
        { u"Find in Files"_s, u"/Ide/Help Topics/findInFilesDialog.html"_s, QString() },
        { u"CAL templates"_s, u"/Ide/Help Topics/calTemplates.html"_s, QString() },
        { u"Example: a table with a loop and a variable"_s, u"/Ide/Help Topics/calTemplates.html"_s,
            QString() },
        { u"ToolBar object"_s, u"/ScriptObjects.html"_s, u"#toolbar"_s },
        { u"appendButton (ToolBar)"_s, u"/ScriptObjects.html"_s, u"#toolbar"_s },
        { u"setMultilineComment (DocumentTemplate)"_s, u"/ScriptObjects.html"_s, u"#documenttemplate"_s },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.keyword.toStdString());
        DispatchRef<CXList> targets(new CXList);
        // A keyword may have several targets; only the first is followed to its page.
        EXPECT_GE(CollectKeywordTargets(m_index, each.keyword, *targets), 1);
        const QStringList addresses = AddressesOf(*targets);
        ASSERT_FALSE(addresses.isEmpty());
        const QString address = addresses.front();
        // Without an anchor indexOf gives -1, and left(-1) returns the whole address. With one,
        // "/ScriptObjects.html#toolbar" splits into the page "/ScriptObjects.html" and the anchor
        // "#toolbar", which keeps its hash sign.
        const qsizetype hash = address.indexOf(u'#');
        const QString page = address.left(hash);
        EXPECT_TRUE(page.endsWith(each.page)) << address.toStdString();
        // The page is looked up without its anchor, since the anchor is no part of a file name.
        EXPECT_TRUE(QFileInfo::exists(page)) << address.toStdString();
        EXPECT_EQ(hash < 0 ? QString() : address.mid(hash), each.anchor);
    }

    DispatchRef<CXList> found(new CXList);
    SearchIndex(m_index, u"*ftp*"_s, IndexSearchMethod::Wildcards, *found);
    EXPECT_GE(found->GetCount(), 1);

    // The contents: the help topics and the script objects, each a book of pages.
    const CIndexFile& file = m_index.Entry(1).File();
    // The cast gives null both when there is no such property and when it is a node of another
    // kind.
    auto* content = dynamic_cast<CIndexSequenceNode*>(file.GetProperty(u"Content"_s));
    ASSERT_NE(content, nullptr);
    QStringList books;
    for (const IndexNodePtr& element : content->Elements()) {
        auto* book = dynamic_cast<CIndexPairNode*>(file.ResolveNode(element.get()));
        ASSERT_NE(book, nullptr);
        auto* label = dynamic_cast<CIndexStringNode*>(file.ResolveNode(book->First()));
        auto* pages = dynamic_cast<CIndexSequenceNode*>(file.ResolveNode(book->Second()));
        ASSERT_TRUE(label && pages);
        // Joins the title and whether the book has more than five pages, 1 or 0, so one comparison
        // checks titles, order and size: a book of three pages would read "Help topics 0".
        books << label->Text() + u' ' + QString::number(pages->Elements().size() > 5);
    }
    EXPECT_EQ(books, (QStringList { u"Help topics 1"_s, u"Script objects 1"_s }));
}

} // namespace
