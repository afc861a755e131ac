/*
 * Declares the node classes that stand for HTML elements in the checker's object model. The simple
 * container elements come from one row list, CHECKER_PLAIN_TAG_CLASSES, which is expanded here to
 * declare the classes and again in the .cpp to define their constructors and records, so the two
 * sides cannot drift apart. Elements with members of their own are written out by hand, and their
 * constructors add those members. Container classes can be made with or without a source position;
 * control classes take none.
 */
#pragma once

#include "checker/BrowserObjects.h"

// The nodes of HTML elements. A container tag's node is open on the context
// stack from its start tag to its end tag; one still open when an enclosing
// element or the page ends reports that its end tag was not found. Forms,
// links and select lists carry the members and methods a browser gives
// them; form controls and options are nodes without an end-tag check.

// The base of the elements that need an end tag.
class CHtmlTagOM : public CHtmlOM {
    // Needs a matching OBJECT_MODEL_CLASS_RECORD in the .cpp, which names the base class a second
    // time; a change of base here must be made there too.
    OBJECT_MODEL_CLASS(CHtmlTagOM)

public:
    // Sets neither position nor description. The default constructors of form, link and select go
    // through here and do not set them either.
    CHtmlTagOM() = default;
    // The description is wording for messages, not the tag name: CHtmlBOM passes "bold", so its
    // report ends in "bold" and not in "b".
    CHtmlTagOM(PositionRecord position, const QString& description);
    // Reports "End tag not found for " and the description, at the start tag.
    void CheckEnd() override;
};

// The plain element classes, with the description each gives its node.
#define CHECKER_PLAIN_TAG_CLASSES(X)                                                                         \
    X(CHtmlAddressOM, "address")                                                                             \
    X(CHtmlAnchorOM, "anchor")                                                                               \
    X(CHtmlAppletOM, "applet")                                                                               \
    X(CHtmlBOM, "bold")                                                                                      \
    X(CHtmlBigOM, "big")                                                                                     \
    X(CHtmlBlinkOM, "blink")                                                                                 \
    X(CHtmlBlockQuoteOM, "block quote")                                                                      \
    X(CHtmlBodyOM, "body")                                                                                   \
    X(CHtmlCaptionOM, "caption")                                                                             \
    X(CHtmlCenterOM, "center")                                                                               \
    X(CHtmlCiteOM, "cite")                                                                                   \
    X(CHtmlCodeOM, "code")                                                                                   \
    X(CHtmlColOM, "col")                                                                                     \
    X(CHtmlColGroupOM, "colgroup")                                                                           \
    X(CHtmlCommentOM, "comment")                                                                             \
    X(CHtmlDFNOM, "definition")                                                                              \
    X(CHtmlDIROM, "directory")                                                                               \
    X(CHtmlDIVOM, "div")                                                                                     \
    X(CHtmlDLOM, "dl")                                                                                       \
    X(CHtmlEMOM, "em")                                                                                       \
    X(CHtmlFontOM, "font")                                                                                   \
    X(CHtmlFrameOM, "frame")                                                                                 \
    X(CHtmlFrameSetOM, "frameset")                                                                           \
    X(CHtmlH1OM, "h1")                                                                                       \
    X(CHtmlH2OM, "h2")                                                                                       \
    X(CHtmlH3OM, "h3")                                                                                       \
    X(CHtmlH4OM, "h4")                                                                                       \
    X(CHtmlH5OM, "h5")                                                                                       \
    X(CHtmlH6OM, "h6")                                                                                       \
    X(CHtmlHeadOM, "head")                                                                                   \
    X(CHtmlHtmlOM, "html")                                                                                   \
    X(CHtmlIOM, "italic")                                                                                    \
    X(CHtmlIFrameOM, "iframe")                                                                               \
    X(CHtmlKBDOM, "keyboard")                                                                                \
    X(CHtmlListingOM, "listing")                                                                             \
    X(CHtmlMapOM, "map")                                                                                     \
    X(CHtmlMarqueeOM, "marquee")                                                                             \
    X(CHtmlMenuOM, "menu")                                                                                   \
    X(CHtmlMultiColOM, "multicol")                                                                           \
    X(CHtmlNoFramesOM, "noframes")                                                                           \
    X(CHtmlNoScriptOM, "noscript")                                                                           \
    X(CHtmlObjectOM, "object")                                                                               \
    X(CHtmlOLOM, "ordered list")                                                                             \
    X(CHtmlPOM, "paragraph")                                                                                 \
    X(CHtmlPlainTextOM, "plain text")                                                                        \
    X(CHtmlPreOM, "preformatted")                                                                            \
    X(CHtmlSOM, "strike")                                                                                    \
    X(CHtmlSAMPOM, "sample")                                                                                 \
    X(CHtmlScriptOM, "script")                                                                               \
    X(CHtmlSmallOM, "small")                                                                                 \
    X(CHtmlSpanOM, "span")                                                                                   \
    X(CHtmlStrongOM, "strong")                                                                               \
    X(CHtmlStyleOM, "style")                                                                                 \
    X(CHtmlSubOM, "sub")                                                                                     \
    X(CHtmlSupOM, "sup")                                                                                     \
    X(CHtmlTableOM, "table")                                                                                 \
    X(CHtmlTbodyOM, "tbody")                                                                                 \
    X(CHtmlTDOM, "td")                                                                                       \
    X(CHtmlTfootOM, "tfoot")                                                                                 \
    X(CHtmlTHOM, "th")                                                                                       \
    X(CHtmlTheadOM, "thead")                                                                                 \
    X(CHtmlTitleOM, "title")                                                                                 \
    X(CHtmlTROM, "tr")                                                                                       \
    X(CHtmlTTOM, "teletype")                                                                                 \
    X(CHtmlUOM, "underline")                                                                                 \
    X(CHtmlULOM, "unordered list")                                                                           \
    X(CHtmlVarOM, "var")                                                                                     \
    X(CHtmlXMPOM, "xmp")

// The declaration each row turns into. The description is ignored here and matters only when the
// .cpp expands the same list. The class adds no behaviour, yet it has to be a type of its own,
// because open elements are looked up by class: the scanner asks for an open CHtmlPreOM to decide
// how to treat a quote.
#define CHECKER_DECLARE_PLAIN_TAG(Class, description)                                                        \
    class Class : public CHtmlTagOM {                                                                        \
        OBJECT_MODEL_CLASS(Class)                                                                            \
                                                                                                             \
    public:                                                                                                  \
        Class() = default;                                                                                   \
        explicit Class(PositionRecord position);                                                             \
    };
// The row for CHtmlBOM, for example, yields that class with its two constructors. A new row needs
// no further code in the header or the .cpp to define its class. The helper macro is dropped at
// once, while the list macro stays defined for the .cpp.
CHECKER_PLAIN_TAG_CLASSES(CHECKER_DECLARE_PLAIN_TAG)
#undef CHECKER_DECLARE_PLAIN_TAG

class CHtmlFormOM : public CHtmlTagOM {
    // Controls can be reached in two ways: through the elements array, or by name directly on the
    // form, so that form.city finds a control named city.
    OBJECT_MODEL_CLASS(CHtmlFormOM)

public:
    // Adds the same members as the constructor below, but leaves position and description unset.
    CHtmlFormOM();
    // Describes the node as "form" and keeps the position, which is where a missing end tag is
    // reported.
    explicit CHtmlFormOM(PositionRecord position);
    // A name that is no member is looked up among the form's elements.
    CObjectModel* FindMember(QStringView name, NameCompare compare) override;
    // Must agree with FindMember, and does so by calling it: a control found by name gives its own
    // kind. A miss returns null and sets kind to 0.
    CObjectModel* GetMemberKind(QStringView name, int& kind, NameCompare compare) override;

private:
    // Called by both constructors, so a form has its elements array however it was made; the
    // lookup by name depends on that array.
    void AddFormMembers();
};

// An A element with an HREF.
class CHtmlLinkOM : public CHtmlTagOM {
    // Described as "link", while the plain CHtmlAnchorOM is described as "anchor", so the end-tag
    // message shows which of the two was left open.
    OBJECT_MODEL_CLASS(CHtmlLinkOM)

public:
    // Adds the target member just as the other constructor does. No helper is shared, so a further
    // member has to be added in both.
    CHtmlLinkOM();
    explicit CHtmlLinkOM(PositionRecord position);
};

// A select list keeps its choices in an options array, beside selectedIndex, length and name.
// Unlike the form it has no FindMember of its own, so this class adds no lookup of options by name
// on the list itself.
class CHtmlSelectOM : public CHtmlTagOM {
    OBJECT_MODEL_CLASS(CHtmlSelectOM)

public:
    // Gives the list its members but no description; only the constructor with a position names it
    // "select".
    CHtmlSelectOM();
    explicit CHtmlSelectOM(PositionRecord position);

private:
    // Creates the options array but puts no option into it; that is left to the code that reads
    // the OPTION tags.
    void AddSelectMembers();
};

// ---- form controls: no position, no end-tag check ----

class CHtmlTextOM : public CHtmlOM {
    // The members and methods are the same as those of the password and textarea controls, but the
    // three classes are siblings. A change meant for all of them has to be made three times.
    OBJECT_MODEL_CLASS(CHtmlTextOM)

public:
    CHtmlTextOM();
};

// Offers scripts the same names as CHtmlTextOM and differs only in class and description. It does
// not derive from that class, so a lookup by class can tell the two apart.
class CHtmlPasswordOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CHtmlPasswordOM)

public:
    CHtmlPasswordOM();
};

// TEXTAREA does have an end tag in HTML, but this class derives from CHtmlOM and so does not take
// part in the end-tag report of CHtmlTagOM.
class CHtmlTextAreaOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CHtmlTextAreaOM)

public:
    CHtmlTextAreaOM();
};

// Has the three strings of the text control but none of its methods, as a hidden field can take
// neither focus nor a selection.
class CHtmlHiddenOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CHtmlHiddenOM)

public:
    CHtmlHiddenOM();
};

// The booleans checked and defaultChecked are separate members; the constructor does not set one
// from the other or from a CHECKED attribute.
class CHtmlCheckboxOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CHtmlCheckboxOM)

public:
    CHtmlCheckboxOM();
};

// Browsers show radio buttons of one name as a group with a length. Here that length sits on the
// button node itself, next to the members a checkbox has.
class CHtmlRadioOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CHtmlRadioOM)

public:
    CHtmlRadioOM();
};

// Messages that quote its description call it "button", not "submit". Scripts find value, name and
// click on it, but no focus, blur or select.
class CHtmlSubmitOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CHtmlSubmitOM)

public:
    CHtmlSubmitOM();
};

// An OPTION of a select list; its members start empty whatever the tag says.
class CSelectOptionOM : public CHtmlOM {
    // HTML lets the end tag of an OPTION be left out, which fits a base without the end-tag check.
    OBJECT_MODEL_CLASS(CSelectOptionOM)

public:
    // Takes nothing from the tag, so a caller that wants text or value filled in has to do it
    // after construction.
    CSelectOptionOM();
};
