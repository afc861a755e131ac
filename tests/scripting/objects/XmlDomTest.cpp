// The XML document object scripts build: the nodes of a text with their
// links, a fault that says where, blank text only on request, and files
// read only when they are regular; a definition whose entities multiply
// each other is refused, not expanded.

#include "scripting/objects/markup/XmlDom.h"

#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Checks the document object by loading small XML texts and files and comparing what the node
// getters report. The tree comes back as Variants, which NodeOf turns into node pointers, and
// Outline flattens a tree into one line per node so that a whole document compares as a list.
// Failed loads must return false and leave no child nodes, whether the text is faulty, expands too
// far or comes from something other than a regular file.
CXXmlNode* NodeOf(const Variant& value)
{
    // Null when the value holds no CXXmlNode; loops and the checks for absent nodes rely on that.
    return dynamic_cast<CXXmlNode*>(value.DispatchValue());
}

// Each node of the tree in document order: type, name, value and its sibling positions.
QStringList Outline(const CXXmlNode& node)
{
    QStringList lines;
    QStringList path;
    for (const int position : node.SiblingPath())
        path.append(QString::number(position));
    const Variant value = node.GetNodeValue();
    // The last three texts go into one arg call, so a "%3" or "%4" inside a node's value is not
    // taken for a placeholder.
    lines.append(u"%1 %2 [%3] %4"_s.arg(node.GetNodeType())
                     .arg(node.GetNodeName(), value.IsNull() ? u"null"_s : value.ToText().ValueOr(QString()),
                         path.join(u':')));
    for (Variant child = node.GetFirstChild(); NodeOf(child); child = NodeOf(child)->GetNextSibling())
        lines += Outline(*NodeOf(child));
    return lines;
}

} // namespace

TEST(XmlDom, ATextBecomesItsNodesInDocumentOrder)
{
    CXXmlNode document;
    ASSERT_TRUE(
        document.LoadXML(u"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"ent\">]>\n<!-- c -->\n"
                         u"<r a=\"1\">\n  <x>t&amp;&e;<![CDATA[<c>]]></x>\n  <?pi data?>\n  <y/>\n</r>\n"_s));
    // Blank text between elements takes no position, so x is 4:1 and y is 4:3. The two references
    // merge with the "t" into one text node, while the CDATA section stays a node of its own.
    EXPECT_EQ(Outline(document),
        (QStringList { u"9 #document [null] "_s, u"7 xml [version=\"1.0\"] 1"_s, u"10 r [null] 2"_s,
            u"8 #comment [ c ] 3"_s, u"1 r [null] 4"_s, u"1 x [null] 4:1"_s, u"3 #text [t&ent] 4:1:1"_s,
            u"4 #cdata-section [<c>] 4:1:2"_s, u"7 pi [data] 4:2"_s, u"1 y [null] 4:3"_s }));
    const Variant element = document.GetDocumentElement();
    CXXmlNode* root = NodeOf(element);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetAttribute(u"a"_s).ToText().ValueOr(QString()), u"1"_s);
    EXPECT_TRUE(root->GetAttribute(u"b"_s).IsNull());
    EXPECT_EQ(root->GetText(), u"t&ent<c>"_s);
    EXPECT_EQ(NodeOf(root->GetParentNode())->GetNodeType(), 9);
    EXPECT_FALSE(NodeOf(document.GetParentNode()));
    const Variant list = document.GetElementsByTagName(u"*"_s);
    const auto* elements = dynamic_cast<CXXmlNodeList*>(list.DispatchValue());
    ASSERT_TRUE(elements);
    // The root counts too: r, x and y, at indexes 0 to 2, so Item(3) is past the end.
    EXPECT_EQ(elements->GetLength(), 3);
    EXPECT_EQ(NodeOf(elements->Item(2))->GetNodeName(), u"y"_s);
    EXPECT_FALSE(NodeOf(elements->Item(3)));
}

TEST(XmlDom, BlankTextIsKeptOnlyOnRequest)
{
    CXXmlNode document;
    document.SetPreserveWhiteSpace(true);
    ASSERT_TRUE(document.LoadXML(u"<r>\n  <x/>\n</r>"_s));
    // The document, r, the blank before x, x, and the blank after it.
    EXPECT_EQ(Outline(document).size(), 5);
}

TEST(XmlDom, AFaultSaysWhereAndLeavesAnEmptyDocument)
{
    CXXmlNode document;
    for (const QString& text : { u"<r><x></r>"_s, u""_s, u"<r>&undefined;</r>"_s }) {
        EXPECT_FALSE(document.LoadXML(text)) << text.toStdString();
        const Variant parseError = document.GetParseError();
        const auto* error = dynamic_cast<CXXmlParseError*>(parseError.DispatchValue());
        ASSERT_TRUE(error);
        EXPECT_NE(error->GetErrorCode(), 0);
        EXPECT_FALSE(error->GetReason().isEmpty());
        EXPECT_FALSE(document.HasChildNodes());
    }
    // Ten levels of ten references: refused by the reader's expansion cap.
    QString laughs = u"<!DOCTYPE r [<!ENTITY l0 \"lol\">"_s;
    // Level 1 is ten times "&l0;", level 2 ten times "&l1;", so &l10; would stand for 10^10 copies
    // of "lol".
    for (int level = 1; level <= 10; ++level)
        laughs += u"<!ENTITY l%1 \"%2\">"_s.arg(level).arg(QString(u"&l%1;"_s.arg(level - 1)).repeated(10));
    laughs += u"]><r>&l10;</r>"_s;
    EXPECT_FALSE(document.LoadXML(laughs));
}

TEST(XmlDom, OnlyARegularFileIsLoaded)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"a.xml"_s);
    const QString fifo = folder.filePath(u"pipe.xml"_s);
    ASSERT_TRUE(testsupport::WriteFile(file, "<a/>"));
    // Opening a pipe that has no writer blocks, and /dev/zero never ends, so a loader that tried
    // to read either would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    CXXmlNode document;
    EXPECT_TRUE(document.Load(Variant(file)));
    EXPECT_EQ(NodeOf(document.GetDocumentElement())->GetNodeName(), u"a"_s);
    // The document still holds a.xml when the first of these loads fails, so the failure must also
    // clear the earlier content.
    for (const QString& path : { fifo, u"/dev/zero"_s, folder.filePath(u"missing.xml"_s) }) {
        EXPECT_FALSE(document.Load(Variant(path))) << path.toStdString();
        EXPECT_FALSE(document.HasChildNodes());
    }
}
