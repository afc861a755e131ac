// The XML object's markup queries against real editors: the document's
// tags, the tag that holds a position, and DTD lists from the document's
// DOCTYPE (its internal subset first) or a named file.

#include "EditorObjectsFixture.h"
#include "languages/WebKeywords.h"

namespace {

// Opens small markup documents in editors, runs inline scripts against them and compares the text
// the scripts log. OpenFile shows the document, the script reaches it through getActiveEditor, and
// the XML object or the editor answers with tags or ranges. Three tests put these helpers in front
// of their script: tags prints each entry as its text and position, and container prints the kind
// of hit, the tag name and its range. Both print "none" for undefined, so a missing answer shows
// up in the log and does not stop the script. Lines and characters count from zero, and a range
// ends just past its last character.
const char* const TagsHelpers = R"(
function tags(list) {
    if (list === undefined) return "none";
    var parts = [];
    for (var i = 0; i < list.count; ++i) {
        var t = list.item(i);
        parts.push(t.string + "@" + t.lineIndex + "," + t.charIndex);
    }
    return parts.join(" ");
}
function container(e, line, ch) {
    var a = XML.getTagContainer(e, newRange(line, ch, line, ch));
    if (a === undefined) return "none";
    var r = a.info;
    return a.key + " " + a.value + " " + r.startLineIndex + "," + r.startCharIndex + "-" + r.endLineIndex + "," + r.endCharIndex;
}
)";

} // namespace

TEST_F(EditorObjects, TheXmlObjectListsADocumentsTagsWithAFilter)
{
    CSourceDoc* document = OpenFile(u"tags.html"_s,
        "<!DOCTYPE html>\n"
        "<table border=1>\n"
        "<tr><td>x</td></tr><!-- c -->\n"
        "</table><%= a %><br>\n");
    ASSERT_NE(ViewOf(document), nullptr);
    // A filter is matched from the start of the tag's name: "t" finds table, tr and td but not
    // /td, and "/t[ad]" finds /td and /table but not /tr. A pattern that cannot be read, such as
    // "[", gives undefined, while a first argument that is no editor is an error.
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf8(TagsHelpers) + uR"(
var e = getActiveEditor();
log(tags(XML.getTags(e)));
log(tags(XML.getTags(e, "t")));
log(tags(XML.getTags(e, "/t[ad]")));
log(tags(XML.getTags(e, "[")));
log(attempt(function () { return XML.getTags("page.html"); }));
log(attempt(function () { return XML.getChildTags(0, "p"); }));
)"_s));
    EXPECT_EQ(
        log, uR"(!DOCTYPE@0,0 table@1,0 tr@2,0 td@2,4 /td@2,9 /tr@2,14 !--@2,19 /table@3,0 %=@3,8 br@3,16
table@1,0 tr@2,0 td@2,4
/td@2,9 /table@3,0
none
error 1000: Invalid parameter 1 in call to getTags. Expected Editor object.
error 1000: Invalid parameter 1 in call to getChildTags. Expected Editor object.
)"_s);
}

TEST_F(EditorObjects, TheXmlObjectFindsTheTagThatHoldsAPosition)
{
    // br opens no element (the keyword data's list of empty elements).
    const QStringList excludedOpen = ExcludedOpenTags();
    // Both lists are kept because SetExcludedTags replaces them for the whole program.
    const QStringList excludedClose = ExcludedCloseTags();
    // Entries carry the opening bracket and stand in capitals, yet this one has to cover the
    // lower-case <br> in the document.
    SetExcludedTags({ u"<BR"_s }, {});
    CSourceDoc* document = OpenFile(u"container.html"_s,
        "<html>\n"
        "<body class=\"x\">\n"
        "<p>one <b>two</b> three</p>\n"
        "<br> after\n"
        "</body></html>\n");
    ASSERT_NE(ViewOf(document), nullptr);
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf8(TagsHelpers) + uR"(
var e = getActiveEditor();
log(container(e, 1, 7));   // inside <body ...>'s own text
log(container(e, 2, 5));   // in p's text
log(container(e, 2, 11));  // in b's text
log(container(e, 2, 19));  // after </b>, in p
log(container(e, 2, 14));  // inside </b>
log(container(e, 3, 7));   // after <br>, in body
log(String(XML.getTagContainer(e, 5)));
)"_s));
    // A start tag's matching tag is the close just past its ">".
    EXPECT_EQ(log, uR"(attributes body 1,0-1,16
tags p 2,0-2,3
tags b 2,7-2,10
tags p 2,0-2,3
attributes /b 2,13-2,17
tags body 1,0-1,16
undefined
)"_s);
    // Later tests rely on the lists from the keyword data, so they are put back.
    SetExcludedTags(excludedOpen, excludedClose);
}

TEST_F(EditorObjects, TheXmlObjectAnswersDtdListsInternalSubsetFirst)
{
    // The external file also declares body, with different children, so the answer shows which
    // declaration won.
    testsupport::WriteFile(PathOf(u"note.dtd"_s),
        "<!ELEMENT note (to, from, body)>\n<!ELEMENT body (#PCDATA|em)*>\n"
        "<!ATTLIST note kind (memo|letter) \"memo\" id ID #IMPLIED>\n");
    testsupport::WriteFile(PathOf(u"other.dtd"_s), "<!ELEMENT note (other)>\n");
    CSourceDoc* document = OpenFile(u"note.html"_s,
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE note SYSTEM \"note.dtd\" [\n"
        "  <!ELEMENT body (p|q)>\n"
        "]>\n"
        "<note><body></body></note>\n");
    ASSERT_NE(ViewOf(document), nullptr);
    // The last two calls name a DTD file themselves, which is then read in place of the document's
    // DOCTYPE; a file that does not exist gives undefined.
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf8(TagsHelpers) + uR"(
var e = getActiveEditor();
log(tags(XML.getChildTags(e, "note")));
log(tags(XML.getChildTags(e, "body")));
log(tags(XML.getTagAttributes(e, "note")));
log(tags(XML.getTagAttributes(e, "NOTE")));
log(tags(XML.getChildTags(e, "note", e.path.replace(/note\.html$/, "other.dtd"))));
log(tags(XML.getTagAttributes(e, "note", e.path + ".missing.dtd")));
)"_s));
    // Entries come sorted by name and not as declared: to, from, body turns into body, from, to.
    // An attribute with listed values gives one entry for each value, and one without gives an
    // empty pair of quotes. Element names keep their case, so NOTE finds nothing. The positions
    // are all 0,0 because these entries are not taken from a place in the document.
    EXPECT_EQ(log, uR"(<body@0,0 <from@0,0 <to@0,0
<p@0,0 <q@0,0
id=""@0,0 kind="letter"@0,0 kind="memo"@0,0
none
<other@0,0
none
)"_s);
}

TEST_F(EditorObjects, AnXmlNodesRangeIsFoundByItsSiblingPositions)
{
    CSourceDoc* document = OpenFile(u"list.html"_s,
        "<!-- list -->\n"
        "<list>\n"
        "  <item id=\"1\">one</item>\n"
        "  <item id=\"2\"/>\n"
        "  <item><item>x</item></item>\n"
        "</list>\n");
    ASSERT_NE(ViewOf(document), nullptr);
    // The DOM is loaded from the file separately from the editor, so a node has to be matched to
    // the text by its place in the tree. Without a second argument the range is the start tag, 1
    // is the content, 2 the whole element, and 3 gives nothing.
    const QString log = Run(u"JScript"_s, JScript(uR"(
function range(r) {
    if (r === undefined) return "none";
    return r.startLineIndex + "," + r.startCharIndex + "-" + r.endLineIndex + "," + r.endCharIndex;
}
function ranges(e, node) {
    return node.nodeName + " " + range(e.getXMLNodeRange(node)) + " " + range(e.getXMLNodeRange(node, 1)) + " "
        + range(e.getXMLNodeRange(node, 2)) + " " + range(e.getXMLNodeRange(node, 3));
}
var e = getActiveEditor();
var dom = createObject("Microsoft.XMLDOM");
log(dom.load(e.path) + " " + dom.parseError.errorCode + " " + dom.childNodes.length);
var list = dom.documentElement;
log(ranges(e, dom.firstChild));
log(ranges(e, list));
var items = list.getElementsByTagName("item");
for (var i = 0; i < items.length; ++i)
    log(ranges(e, items.item(i)));
log(range(e.getXMLNodeRange(dom)) + " " + range(e.getXMLNodeRange("list")));
)"_s));
    // The first item starts at 2 and its start tag has 13 characters, so the content is 15 to 18
    // and the whole ends at 25. An element closed in its own tag gives the same range three times,
    // and a comment has no content. The item inside another item gets its own range and not that
    // of its parent, though both have the same name. The document node and a plain string give
    // nothing.
    EXPECT_EQ(log, uR"(true 0 2
#comment 0,0-0,13 none 0,0-0,13 none
list 1,0-1,6 1,6-5,0 1,0-5,7 none
item 2,2-2,15 2,15-2,18 2,2-2,25 none
item 3,2-3,16 3,2-3,16 3,2-3,16 none
item 4,2-4,8 4,8-4,22 4,2-4,29 none
item 4,8-4,14 4,14-4,15 4,8-4,22 none
none none
)"_s);
}

// Every way a script makes an object by name reaches the same classes.
TEST_F(EditorObjects, ActiveXObjectAndCreateObjectMakeTheClassesHostCreateObjectKnows)
{
    // An unknown class name must come out as error 429, which a script can catch.
    const QString js = Run(u"JScript"_s, JScript(uR"(
var dom = new ActiveXObject("Microsoft.XMLDOM");
log(dom.loadXML("<a><b/></a>") + " " + dom.documentElement.firstChild.nodeName);
log(attempt(function () { return new ActiveXObject("No.Such.Class"); }));
)"_s));
    EXPECT_EQ(js, u"true b\nerror 429: Automation server can't create object\n"_s);
    // The class name is in small letters here, so the lookup has to ignore case.
    const QString vb = Run(u"VBScript"_s, VBScript(uR"(
Set dom = CreateObject("msxml2.domdocument")
log dom.loadXML("<a><c/></a>") & " " & dom.documentElement.firstChild.nodeName
)"_s));
    EXPECT_EQ(vb, u"True c\n"_s);
}
