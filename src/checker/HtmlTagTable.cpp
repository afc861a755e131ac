/*
 * Maps tag keys such as "<B>", "<B" and "</B>" to rows that say what the check does on meeting
 * them, and carries those rows out. BuildHtmlTagTable fills the table once, first from a keyword
 * file and then with the rows written here, which replace file rows of the same key.
 * RunHtmlTagHandler looks a key up and acts on the row's kind. Opening rows push a node on the
 * context stack; closing rows pop back to the matching node and let the unclosed ones inside it
 * report themselves. The table has to be built before the first lookup.
 */
#include "checker/HtmlTagTable.h"

#include "base/FolderLayout.h"
#include "checker/CheckerTexts.h"
#include "checker/HtmlElements.h"
#include "checker/HtmlScanner.h"
#include "checker/HtmlTagHandlers.h"
#include "checker/ObjectModelContext.h"
#include "checker/ScriptBlocks.h"
#include "languages/KeywordFiles.h"
#include "languages/KeywordMap.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Open and OpenWithAttributes both push a node, but the second also passes over the rest of the
// tag. Skip passes over the rest without making a node. Ignore does nothing beyond recognising the
// key. CloseAnchor exists because an A tag can have made either of two classes.
enum class RowKind { Open, OpenWithAttributes, Close, CloseAnchor, Skip, Ignore, Custom };

using NodeMaker = CObjectModel* (*)(PositionRecord);

// The kind decides which of the other fields is set, and RunHtmlTagHandler reads a field only for
// its own kind. The row helpers below fill the fields by position, so a change in their order has
// to be made there too.
struct CHtmlTagRow {
    RowKind kind = RowKind::Ignore;
    NodeMaker make = nullptr; // Open rows
    // Not owned: it points at the class's static description, which must outlive the table.
    const platform::RuntimeClass* nodeClass = nullptr; // Close rows
    QString message; // Close rows: the Unmatched message
    void (*handler)(CHtmlScanner&) = nullptr; // Custom rows
};

// Gives the node classes one common function signature, so that a row can hold the maker as a
// plain pointer.
template <class Node> CObjectModel* MakeTag(PositionRecord position)
{
    return NewNode<Node>(position);
}

QHash<QString, CHtmlTagRow>& Table()
{
    // Created on first use and kept for the life of the program.
    static QHash<QString, CHtmlTagRow> table;
    return table;
}

QString Unmatched(QStringView tag)
{
    // For the tag B the message is filled with "</B>", the form the end tag has on the page.
    return checktext::UnmatchedEndTag.toString().arg(u"</"_s + tag.toString() + u'>');
}

void OpenRow(QStringView key, NodeMaker make, RowKind kind)
{
    // Takes the full key, bracket included. An insert replaces a row already filed under that key,
    // and the build relies on this.
    Table().insert(key.toString(), { kind, make, nullptr, {}, nullptr });
}

// Takes the bare tag name, unlike the other row helpers, and builds the key itself: B is filed as
// "</B>".
void CloseRow(QStringView tag, const platform::RuntimeClass& nodeClass, const QString& message)
{
    Table().insert(
        u"</"_s + tag.toString() + u'>', { RowKind::Close, nullptr, &nodeClass, message, nullptr });
}

void CustomRow(QStringView key, void (*handler)(CHtmlScanner&))
{
    Table().insert(key.toString(), { RowKind::Custom, nullptr, nullptr, {}, handler });
}

void PlainRow(QStringView key, RowKind kind)
{
    Table().insert(key.toString(), { kind, nullptr, nullptr, {}, nullptr });
}

// Which keys a container tag has.
enum class Keys { All, OpenWithBracketOnly, OpenWithoutBracketOnly };

// Files the opening keys that `keys` allows, and the end tag in every case. B with All gives
// "<B>", "<B" and "</B>"; HEAD gives "<HEAD>" and "</HEAD>"; FONT gives "<FONT" and "</FONT>".
template <class Node> void ContainerRows(QStringView tag, Keys keys)
{
    // The tests name the option that leaves a key out, so All passes both of them.
    if (keys != Keys::OpenWithoutBracketOnly)
        OpenRow(u"<"_s + tag.toString() + u'>', &MakeTag<Node>, RowKind::Open);
    if (keys != Keys::OpenWithBracketOnly)
        OpenRow(u"<"_s + tag.toString(), &MakeTag<Node>, RowKind::OpenWithAttributes);
    CloseRow(tag, Node::StaticClass(), Unmatched(tag));
}

void AddContainerRows()
{
    ContainerRows<CHtmlAddressOM>(u"ADDRESS", Keys::All);
    ContainerRows<CHtmlBOM>(u"B", Keys::All);
    ContainerRows<CHtmlBigOM>(u"BIG", Keys::All);
    ContainerRows<CHtmlBlockQuoteOM>(u"BLOCKQUOTE", Keys::All);
    ContainerRows<CHtmlCaptionOM>(u"CAPTION", Keys::All);
    ContainerRows<CHtmlCenterOM>(u"CENTER", Keys::All);
    ContainerRows<CHtmlCiteOM>(u"CITE", Keys::All);
    ContainerRows<CHtmlCodeOM>(u"CODE", Keys::All);
    ContainerRows<CHtmlColOM>(u"COL", Keys::All);
    ContainerRows<CHtmlColGroupOM>(u"COLGROUP", Keys::All);
    ContainerRows<CHtmlDFNOM>(u"DFN", Keys::All);
    ContainerRows<CHtmlDIROM>(u"DIR", Keys::All);
    ContainerRows<CHtmlDIVOM>(u"DIV", Keys::All);
    ContainerRows<CHtmlDLOM>(u"DL", Keys::All);
    ContainerRows<CHtmlEMOM>(u"EM", Keys::All);
    ContainerRows<CHtmlH1OM>(u"H1", Keys::All);
    ContainerRows<CHtmlH2OM>(u"H2", Keys::All);
    ContainerRows<CHtmlH3OM>(u"H3", Keys::All);
    ContainerRows<CHtmlH4OM>(u"H4", Keys::All);
    ContainerRows<CHtmlH5OM>(u"H5", Keys::All);
    ContainerRows<CHtmlH6OM>(u"H6", Keys::All);
    ContainerRows<CHtmlIOM>(u"I", Keys::All);
    ContainerRows<CHtmlIFrameOM>(u"IFRAME", Keys::All);
    ContainerRows<CHtmlKBDOM>(u"KBD", Keys::All);
    ContainerRows<CHtmlListingOM>(u"LISTING", Keys::All);
    ContainerRows<CHtmlMapOM>(u"MAP", Keys::All);
    ContainerRows<CHtmlMarqueeOM>(u"MARQUEE", Keys::All);
    ContainerRows<CHtmlMenuOM>(u"MENU", Keys::All);
    ContainerRows<CHtmlOLOM>(u"OL", Keys::All);
    ContainerRows<CHtmlPlainTextOM>(u"PLAINTEXT", Keys::All);
    ContainerRows<CHtmlPreOM>(u"PRE", Keys::All);
    ContainerRows<CHtmlSAMPOM>(u"SAMP", Keys::All);
    ContainerRows<CHtmlSmallOM>(u"SMALL", Keys::All);
    ContainerRows<CHtmlSpanOM>(u"SPAN", Keys::All);
    ContainerRows<CHtmlStrongOM>(u"STRONG", Keys::All);
    ContainerRows<CHtmlStyleOM>(u"STYLE", Keys::All);
    ContainerRows<CHtmlSubOM>(u"SUB", Keys::All);
    ContainerRows<CHtmlSupOM>(u"SUP", Keys::All);
    ContainerRows<CHtmlTableOM>(u"TABLE", Keys::All);
    ContainerRows<CHtmlTDOM>(u"TD", Keys::All);
    ContainerRows<CHtmlTHOM>(u"TH", Keys::All);
    ContainerRows<CHtmlTROM>(u"TR", Keys::All);
    ContainerRows<CHtmlTTOM>(u"TT", Keys::All);
    ContainerRows<CHtmlUOM>(u"U", Keys::All);
    ContainerRows<CHtmlULOM>(u"UL", Keys::All);
    ContainerRows<CHtmlVarOM>(u"VAR", Keys::All);
    ContainerRows<CHtmlXMPOM>(u"XMP", Keys::All);
    // S and STRIKE share one class and one message.
    for (const QStringView tag : { u"S", u"STRIKE" }) {
        ContainerRows<CHtmlSOM>(tag, Keys::All);
        // Has to follow ContainerRows, whose own end-tag row it replaces to bring in the shared
        // message. End tags are matched by class, so "</S>" also closes a STRIKE.
        CloseRow(tag, CHtmlSOM::StaticClass(), checktext::UnmatchedStrike.toString());
    }

    ContainerRows<CHtmlBlinkOM>(u"BLINK", Keys::OpenWithBracketOnly);
    ContainerRows<CHtmlCommentOM>(u"COMMENT", Keys::OpenWithBracketOnly);
    ContainerRows<CHtmlHeadOM>(u"HEAD", Keys::OpenWithBracketOnly);
    ContainerRows<CHtmlHtmlOM>(u"HTML", Keys::OpenWithBracketOnly);
    ContainerRows<CHtmlNoFramesOM>(u"NOFRAMES", Keys::OpenWithBracketOnly);
    ContainerRows<CHtmlNoScriptOM>(u"NOSCRIPT", Keys::OpenWithBracketOnly);
    ContainerRows<CHtmlTbodyOM>(u"TBODY", Keys::OpenWithBracketOnly);
    ContainerRows<CHtmlTfootOM>(u"TFOOT", Keys::OpenWithBracketOnly);
    ContainerRows<CHtmlTheadOM>(u"THEAD", Keys::OpenWithBracketOnly);
    ContainerRows<CHtmlTitleOM>(u"TITLE", Keys::OpenWithBracketOnly);

    ContainerRows<CHtmlFontOM>(u"FONT", Keys::OpenWithoutBracketOnly);
    ContainerRows<CHtmlFrameSetOM>(u"FRAMESET", Keys::OpenWithoutBracketOnly);
    ContainerRows<CHtmlMultiColOM>(u"MULTICOL", Keys::OpenWithoutBracketOnly);
    ContainerRows<CHtmlObjectOM>(u"OBJECT", Keys::OpenWithoutBracketOnly);
}

void AddOtherRows()
{
    // These tags get no node, so they never wait for an end tag; only their attributes are passed
    // over.
    for (const QStringView key : { u"<!DOCTYPE", u"<BASE", u"<BASEFONT", u"<BGSOUND", u"<DD", u"<DT",
             u"<EMBED", u"<FRAME", u"<HR", u"<IMG", u"<ISINDEX", u"<LI", u"<LINK", u"<META", u"<NEXTID",
             u"<P", u"<PARAM", u"<SOUND", u"<SPACER" })
        PlainRow(key, RowKind::Skip);
    // These keys already include their '>'. As Skip rows they would run on to the '>' of some
    // later tag and swallow the text between.
    for (const QStringView key : { u"<FRAME>", u"<P>", u"</P>" })
        PlainRow(key, RowKind::Ignore);

    CustomRow(u"<A", &HandleAnchorTag);
    PlainRow(u"</A>", RowKind::CloseAnchor);
    CustomRow(u"<APPLET", &HandleAppletTag);
    CloseRow(u"APPLET", CHtmlAppletOM::StaticClass(), Unmatched(u"APPLET"));
    // A bare BODY has no attributes to read, so a plain node is enough; the key without the
    // bracket goes to the handler.
    OpenRow(u"<BODY>", &MakeTag<CHtmlBodyOM>, RowKind::Open);
    CustomRow(u"<BODY", &HandleBodyTag);
    CloseRow(u"BODY", CHtmlBodyOM::StaticClass(), Unmatched(u"BODY"));
    CustomRow(u"<FORM>", &HandleFormTagWithoutAttributes);
    CustomRow(u"<FORM", &HandleFormTag);
    CloseRow(u"FORM", CHtmlFormOM::StaticClass(), Unmatched(u"FORM"));
    // INPUT and OPTION get no closing row here, because their handlers push nothing on the stack.
    CustomRow(u"<INPUT", &HandleInputTag);
    CustomRow(u"<OPTION>", &HandleOptionTagWithoutAttributes);
    CustomRow(u"<OPTION", &HandleOptionTag);
    CustomRow(u"<SCRIPT>", &HandleScriptTagWithoutAttributes);
    CustomRow(u"<SCRIPT", &HandleScriptTag);
    CloseRow(u"SCRIPT", CHtmlScriptOM::StaticClass(), Unmatched(u"SCRIPT"));
    CustomRow(u"<SELECT", &HandleSelectTag);
    CloseRow(u"SELECT", CHtmlSelectOM::StaticClass(), Unmatched(u"SELECT"));
    CustomRow(u"<TEXTAREA>", &HandleTextAreaTagWithoutAttributes);
    CustomRow(u"<TEXTAREA", &HandleTextAreaTag);
    CloseRow(u"TEXTAREA", CHtmlTextAreaOM::StaticClass(), Unmatched(u"TEXTAREA"));
}

// Removes nodes down to the innermost one of a class, letting each inner
// node report its missing end tag; the node of the class reports nothing.
void CloseDownTo(const platform::RuntimeClass& first, const platform::RuntimeClass* second)
{
    while (!IsContextEmpty()) {
        CObjectModel* node = PopContext();
        // An empty entry on the stack is dropped without a message.
        if (!node)
            continue;
        if (node->IsKindOf(first) || (second && node->IsKindOf(*second)))
            return;
        node->CheckEnd();
    }
}

void Close(CHtmlScanner& scanner, const CHtmlTagRow& row)
{
    // The search leaves the stack as it is when it fails, so a stray end tag costs one message and
    // closes nothing.
    if (FindContextOfClass(*row.nodeClass))
        CloseDownTo(*row.nodeClass, nullptr);
    else
        scanner.ReportScanMessage(-1, row.message);
}

void CloseAnchor(CHtmlScanner& scanner)
{
    // Whichever of the two is innermost ends the loop, so an anchor inside a link closes first and
    // the link stays open.
    if (FindContextOf<CHtmlAnchorOM>() || FindContextOf<CHtmlLinkOM>())
        CloseDownTo(CHtmlAnchorOM::StaticClass(), &CHtmlLinkOM::StaticClass());
    else
        scanner.ReportScanMessage(-1, Unmatched(u"A"));
}

} // namespace

void BuildHtmlTagTable()
{
    // Makes later calls harmless: a filled table is neither read from the file again nor changed.
    if (!Table().isEmpty())
        return;
    CKeywordMap keywords;
    LoadKeywordFile(u"html\\html tags.data", keywords, nullptr, KeywordCase::Sensitive, GetToolsFolder());
    // File keys go in first, as Ignore rows. Adding them after the two calls below would overwrite
    // the working rows and turn those tags off.
    keywords.ForEach([](const QString& key, CColorClass*) { PlainRow(key, RowKind::Ignore); });
    AddContainerRows();
    AddOtherRows();
}

// Answers whether the key has a row, not whether the tag was right: a tag that drew messages still
// gives true. The lookup is exact and the rows written here are in capitals, so the key has to be
// too. On false the scanner has not been touched.
bool RunHtmlTagHandler(const QString& key, CHtmlScanner& scanner)
{
    const auto found = Table().constFind(key);
    if (found == Table().cend())
        return false;
    // Refers into the table, so a handler must not add rows while it runs.
    const CHtmlTagRow& row = *found;
    switch (row.kind) {
    case RowKind::Open:
        // The position has to be marked before the next line, which passes it to the new node.
        scanner.MarkTagPosition();
        PushContext(row.make(scanner.TagPosition()));
        break;
    case RowKind::OpenWithAttributes:
        // Marked before the attributes are skipped, so the node gets the position right after the
        // key and not that of the tag's end.
        scanner.MarkTagPosition();
        PushContext(row.make(scanner.TagPosition()));
        scanner.SkipToTagEnd();
        break;
    case RowKind::Close:
        Close(scanner, row);
        break;
    case RowKind::CloseAnchor:
        CloseAnchor(scanner);
        break;
    case RowKind::Skip:
        scanner.SkipToTagEnd();
        break;
    case RowKind::Ignore:
        break;
    case RowKind::Custom:
        row.handler(scanner);
        break;
    }
    return true;
}

int HtmlTagTableSize()
{
    // Counts keys and not tags, so B alone accounts for three. It is 0 until the table is built.
    return int(Table().size());
}
