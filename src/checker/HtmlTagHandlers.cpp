/*
 * Reads the attributes of the tags that need more than a plain node, builds their object-model
 * nodes and passes their event code to the script parsers. A handler gathers attribute values in
 * local strings through ReadAttributes, expects the closing '>', and only then deals with node and
 * events, because LANGUAGE may come after the events it governs. Elements that hold others are
 * pushed on the context stack, where later handlers find them: an INPUT or SELECT looks there for
 * its form, an OPTION for its select list. The handlers for keys without attributes share their
 * last step with the full ones.
 */
#include "checker/HtmlTagHandlers.h"

#include "checker/CheckerTexts.h"
#include "checker/HtmlElements.h"
#include "checker/HtmlScanner.h"
#include "checker/ObjectModelContext.h"
#include "checker/ScriptBlocks.h"

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The event attributes a handler knows, in the order it hands them over,
// each under its own spelling whatever case the page writes it in.
class CEventAttributes {
public:
    // Values start out empty, and HandEvents takes empty to mean that the page has no such event.
    // An empty list is valid too: the bare FORM and TEXTAREA keys use one, and nothing is handed
    // over.
    CEventAttributes(std::initializer_list<QStringView> names)
    {
        for (const QStringView name : names)
            m_events.push_back({ name.toString(), {} });
    }
    // Reads the value when the attribute is one of the events.
    bool Read(CHtmlScanner& scanner, const QString& upper, const QString& written)
    {
        // The binding has to be a reference, so that the value lands in the stored pair. onclick,
        // ONCLICK and onClick all arrive here as ONCLICK and fill the onClick entry.
        for (auto& [name, value] : m_events) {
            if (name.toUpper() == upper) {
                // Nothing is cleared before the read, so a second onClick with an empty quoted
                // value keeps the text of the first.
                scanner.ReadAttributeValue(written, value, true);
                return true;
            }
        }
        // The value is still unread at this point, which leaves it for ReadAttributes to skip
        // after its report.
        return false;
    }
    const QString& Value(QStringView name) const
    {
        // The comparison below is exact, so callers use the spelling given to the constructor. A
        // name not in the list gives this shared empty string; it is static because the result is
        // a reference and must outlive the call.
        static const QString none;
        for (const auto& [event, value] : m_events) {
            if (event == name)
                return value;
        }
        return none;
    }
    const std::vector<std::pair<QString, QString>>& Events() const noexcept { return m_events; }

private:
    // Kept as a sequence and not as a map, so that the scripts are parsed in the order the
    // constructor was given.
    std::vector<std::pair<QString, QString>> m_events; // (event name, value)
};

// Reads the attribute list: `known` takes an attribute it recognises (given
// upper-cased and as written) and answers true; any other is reported with
// the display name and its value skipped.
void ReadAttributes(CHtmlScanner& scanner, QStringView displayName,
    const std::function<bool(const QString& upper, const QString& written)>& known)
{
    QString name;
    // A callback that answers true must have read the value already, or know that none follows.
    // Otherwise the next name would be looked for in the middle of the leftover value.
    while (scanner.ReadAttributeName(name)) {
        if (known(name.toUpper(), name))
            continue;
        // The report comes before the skip because -1 means the current line, and a quoted value
        // can run over several lines.
        scanner.ReportUnknownAttribute(-1, name, displayName);
        scanner.SkipAttributeValue();
    }
}

// Reads a value into `value` when the attribute is `name`.
bool ReadValue(CHtmlScanner& scanner, const QString& upper, const QString& written, QStringView name,
    QString& value, bool report = true)
{
    // The comparison is exact, so `name` has to be in capitals. A mismatch reads nothing, which
    // lets callers chain calls with || and be sure that at most one of them consumes the value.
    if (upper != name)
        return false;
    // True means that the name was recognised, not that a value was found: the reader's own answer
    // is dropped here.
    scanner.ReadAttributeValue(written, value, report);
    return true;
}

// Unknown stands for a LANGUAGE value that has no parser; the events of such a tag are not parsed.
enum class Language { JavaScript, VBScript, Unknown };

// Expects capitals. A tag without LANGUAGE passes an empty string and counts as JavaScript. The
// whole value has to match, so VBSCRIPT is recognised while JAVASCRIPT1.1 comes out as Unknown.
Language LanguageOf(const QString& upper)
{
    if (upper.isEmpty() || upper == u"JAVASCRIPT" || upper == u"JSCRIPT")
        return Language::JavaScript;
    if (upper == u"VBSCRIPT")
        return Language::VBScript;
    return Language::Unknown;
}

void ReportUnknownLanguage(CHtmlScanner& scanner, const QString& language)
{
    scanner.ReportScanMessage(-1, checktext::LanguageValueNotRecognized.toString().arg(language));
}

// Hands every event with a value to the parser of the language, with the node as `this`.
void HandEvents(CHtmlScanner& scanner, const CEventAttributes& events, Language language, CObjectModel* node)
{
    // Silent, because the callers write the language message themselves and it would otherwise
    // appear twice.
    if (language == Language::Unknown)
        return;
    for (const auto& [name, value] : events.Events()) {
        if (value.isEmpty())
            continue;
        // Unknown was ruled out above, so the else branch means VBScript. The line passed is the
        // one where the scanner stands after the tag, since the events keep their values but not
        // their lines.
        if (language == Language::JavaScript)
            ParseJavaScriptHandler(scanner, value, node, name, scanner.Line());
        else
            ParseVBScriptHandler(scanner, value, node, name, scanner.Line());
    }
}

// The language rule: the events by the language, or the language message.
void ApplyLanguageRule(
    CHtmlScanner& scanner, const QString& language, const CEventAttributes& events, CObjectModel* node)
{
    // A, BODY and FORM come through here. The controls call HandEvents and ReportLanguageLast
    // separately, because they name an unknown language even where no form is open and no event is
    // parsed.
    if (LanguageOf(language) == Language::Unknown)
        ReportUnknownLanguage(scanner, language);
    else
        HandEvents(scanner, events, LanguageOf(language), node);
}

// Finds the document under its script name and checks the class before the cast, so another kind
// of object with that name gives null. The null can go straight to AppendToArray, which then does
// nothing.
CDocumentOM* Document()
{
    CObjectModel* found = LookupName(u"document", NameCompare::CaseSensitive);
    return found && found->IsKindOf(CDocumentOM::StaticClass()) ? static_cast<CDocumentOM*>(found) : nullptr;
}

void AppendToArray(CObjectModel* owner, QStringView arrayName, CObjectModel* node)
{
    // With no owner, or no array of that name on it, the node is filed nowhere and no message is
    // written.
    if (!owner)
        return;
    if (CHtmlArrayOM* array = ArrayMember(*owner, arrayName))
        array->AppendElement(node);
}

// The script of a "javascript:", "jscript:" or "vbscript:" link.
void HandLinkScript(CHtmlScanner& scanner, const QString& href, CObjectModel* link)
{
    // In "javascript:alert(1)" the colon is at 10, so the script is what starts at 11, "alert(1)".
    // Only the first colon counts; a later one, as in a ?: expression, stays part of the script.
    const qsizetype colon = href.indexOf(u':');
    if (colon < 0)
        return;
    const QString script = href.mid(colon + 1);
    // The prefix alone picks the parser; the tag's LANGUAGE plays no part. An http: link matches
    // neither test and is left alone. A link has no event name to give, so the script text fills
    // that argument as well.
    if (href.startsWith(u"javascript", Qt::CaseInsensitive)
        || href.startsWith(u"jscript", Qt::CaseInsensitive))
        ParseJavaScriptHandler(scanner, script, link, script, scanner.Line());
    else if (href.startsWith(u"vbscript", Qt::CaseInsensitive))
        ParseVBScriptHandler(scanner, script, link, script, scanner.Line());
}

// Returns the node under its own type, so that the caller can make, name and push it in one
// expression and still use it afterwards.
template <class Node> Node* PushNamed(Node* node, const QString& name)
{
    node->SetName(name);
    PushContext(node);
    return node;
}

} // namespace

// The attributes decide what is built: NAME, URN or METHODS make an anchor; HREF, TITLE, REL or
// REV make a link. The anchor wins when both kinds are present: NAME=x with HREF=y gives an anchor
// named x, adds nothing to the links and leaves the HREF unchecked for script.
void HandleAnchorTag(CHtmlScanner& scanner)
{
    // Taken before the attributes are read, since they can span several lines; a missing '>' is
    // then reported where the tag began.
    const int tagLine = scanner.Line();
    QString language, name, href, ignored;
    bool anchor = false;
    bool link = false;
    CEventAttributes events { u"onClick", u"onMouseOver" };
    ReadAttributes(scanner, u"Anchor", [&](const QString& upper, const QString& written) {
        if (ReadValue(scanner, upper, written, u"LANGUAGE", language))
            return true;
        if (upper == u"URN" || upper == u"METHODS" || upper == u"NAME") {
            // Both branches are variables, so the conditional gives a reference and the value is
            // read straight into the chosen one. What goes into `ignored` is read only to move the
            // scanner past it.
            scanner.ReadAttributeValue(written, upper == u"NAME" ? name : ignored, true);
            anchor = true;
            return true;
        }
        if (upper == u"HREF" || upper == u"TITLE" || upper == u"REL" || upper == u"REV") {
            scanner.ReadAttributeValue(written, upper == u"HREF" ? href : ignored, true);
            link = true;
            return true;
        }
        if (ReadValue(scanner, upper, written, u"MAILTO", ignored)) {
            // The attribute is accepted with a message but sets neither flag, so an A with nothing
            // but MAILTO or TARGET also gets the message about a missing name or link.
            scanner.ReportBrowserOnlyAttribute(-1, u"Mosaic", u"MAILTO", u"Anchor");
            return true;
        }
        if (ReadValue(scanner, upper, written, u"TARGET", ignored)) {
            scanner.ReportBrowserOnlyAttribute(-1, u"Netscape", u"TARGET", u"Anchor");
            return true;
        }
        return events.Read(scanner, upper, written);
    });
    scanner.ExpectTagEnd(tagLine, u"Anchor");
    language = language.toUpper();

    CDocumentOM* document = Document();
    // Stays null when neither flag was set. The events are still handed over in that case, with no
    // node to serve as `this`.
    CObjectModel* node = nullptr;
    scanner.MarkTagPosition();
    if (anchor) {
        node = NewNode<CHtmlAnchorOM>(scanner.TagPosition());
        node->SetName(name);
        AppendToArray(document, u"anchors", node);
        PushContext(node);
    } else if (link) {
        node = NewNode<CHtmlLinkOM>(scanner.TagPosition());
        // A link goes by its address, since a NAME would have made it an anchor. With only TITLE,
        // REL or REV the name is empty.
        node->SetName(href);
        AppendToArray(document, u"links", node);
        PushContext(node);
        // Comes after the push, so the link is already an open element while its script is parsed.
        HandLinkScript(scanner, href, node);
    } else {
        scanner.ReportScanMessage(-1, checktext::AnchorNeedsNameOrHref.toString());
    }
    ApplyLanguageRule(scanner, language, events, node);
}

// This tag takes no events and no LANGUAGE, so both are reported as unknown attributes. Its NAME
// is accepted but not put on the node.
void HandleAppletTag(CHtmlScanner& scanner)
{
    QString code, width, height, ignored;
    ReadAttributes(scanner, u"Applet", [&](const QString& upper, const QString& written) {
        if (ReadValue(scanner, upper, written, u"CODE", code)
            || ReadValue(scanner, upper, written, u"WIDTH", width)
            || ReadValue(scanner, upper, written, u"HEIGHT", height))
            return true;
        for (const QStringView other : { u"CODEBASE", u"ALT", u"NAME", u"ALIGN", u"HSPACE", u"VSPACE" }) {
            if (ReadValue(scanner, upper, written, other, ignored))
                return true;
        }
        return false;
    });
    // The line is read after the attributes, so a missing '>' is reported where the list ended and
    // not where the tag began.
    scanner.ExpectTagEnd(scanner.Line(), u"Applet");
    const std::pair<const QString*, QStringView> required[]
        = { { &code, u"code" }, { &width, u"width" }, { &height, u"height" } };
    for (const auto& [value, attribute] : required) {
        // Empty stands for absent: a WIDTH with an empty quoted value is reported just like no
        // WIDTH.
        if (value->isEmpty())
            scanner.ReportMissingAttribute(-1, attribute, u"Applet");
    }
    scanner.MarkTagPosition();
    // Pushed even when a required attribute is missing, so that the end tag still finds its
    // applet.
    PushContext(NewNode<CHtmlAppletOM>(scanner.TagPosition()));
}

void HandleBodyTag(CHtmlScanner& scanner)
{
    const int tagLine = scanner.Line();
    QString language, ignored;
    CEventAttributes events { u"onLoad", u"onUnload" };
    ReadAttributes(scanner, u"BODY", [&](const QString& upper, const QString& written) {
        if (ReadValue(scanner, upper, written, u"LANGUAGE", language))
            return true;
        // Names in this list are accepted without a look at their values. A new one has to be
        // added in capitals to match.
        for (const QStringView other : { u"TOPMARGIN", u"BGPROPERTIES", u"LEFTMARGIN", u"BACKGROUND",
                 u"BGCOLOR", u"TEXT", u"LINK", u"ALINK", u"VLINK" }) {
            if (ReadValue(scanner, upper, written, other, ignored))
                return true;
        }
        return events.Read(scanner, upper, written);
    });
    scanner.ExpectTagEnd(tagLine, u"BODY");
    scanner.MarkTagPosition();
    PushContext(NewNode<CHtmlBodyOM>(scanner.TagPosition()));
    // The events go to the document and not to the body node, so onLoad is parsed with the
    // document as `this`, or with null when none is found.
    ApplyLanguageRule(scanner, language.toUpper(), events, Document());
}

namespace {

// Both form keys end here. The form goes on the context stack because INPUT, SELECT and TEXTAREA
// look there for the form whose elements they join.
void OpenForm(
    CHtmlScanner& scanner, const QString& name, const QString& language, const CEventAttributes& events)
{
    scanner.MarkTagPosition();
    CHtmlFormOM* form = NewNode<CHtmlFormOM>(scanner.TagPosition());
    form->SetName(name);
    AppendToArray(Document(), u"forms", form);
    PushContext(form);
    ApplyLanguageRule(scanner, language.toUpper(), events, form);
}

} // namespace

void HandleFormTag(CHtmlScanner& scanner)
{
    const int tagLine = scanner.Line();
    QString language, name, ignored;
    CEventAttributes events { u"onSubmit" };
    ReadAttributes(scanner, u"Form", [&](const QString& upper, const QString& written) {
        if (ReadValue(scanner, upper, written, u"LANGUAGE", language)
            || ReadValue(scanner, upper, written, u"NAME", name))
            return true;
        for (const QStringView other : { u"ACTION", u"METHOD", u"ENCTYPE", u"TARGET" }) {
            if (ReadValue(scanner, upper, written, other, ignored))
                return true;
        }
        return events.Read(scanner, upper, written);
    });
    scanner.ExpectTagEnd(tagLine, u"FORM");
    OpenForm(scanner, name, language, events);
}

void HandleFormTagWithoutAttributes(CHtmlScanner& scanner)
{
    // This key already contains its '>', so there are no attributes and no tag end to read. The
    // empty language counts as JavaScript and brings no message.
    OpenForm(scanner, QString(), QString(), CEventAttributes {});
}

namespace {

// The control an INPUT of a type makes; null for a type not recognised.
CObjectModel* NewControl(const QString& type)
{
    // Types are compared in lower case, which the caller has to supply. An INPUT without TYPE
    // arrives as an empty string and gets null, like an unknown type.
    if (type == u"hidden")
        return NewNode<CHtmlHiddenOM>();
    if (type == u"text")
        return NewNode<CHtmlTextOM>();
    if (type == u"password")
        return NewNode<CHtmlPasswordOM>();
    // Four types share one class, so the caller has to tell an image by its type text and not by
    // its node.
    if (type == u"submit" || type == u"reset" || type == u"button" || type == u"image")
        return NewNode<CHtmlSubmitOM>();
    if (type == u"checkbox")
        return NewNode<CHtmlCheckboxOM>();
    if (type == u"radio")
        return NewNode<CHtmlRadioOM>();
    return nullptr;
}

// The language message that INPUT, SELECT and TEXTAREA write last.
void ReportLanguageLast(CHtmlScanner& scanner, const QString& language)
{
    // HandEvents passes over an unknown language in silence, so it is named here, also for a
    // control outside a form.
    if (LanguageOf(language) == Language::Unknown)
        ReportUnknownLanguage(scanner, language);
}

} // namespace

void HandleInputTag(CHtmlScanner& scanner)
{
    const int tagLine = scanner.Line();
    QString type, language, name, checked, ignored;
    CEventAttributes events { u"onBlur", u"onChange", u"onFocus", u"onSelect", u"onClick" };
    ReadAttributes(scanner, u"INPUT", [&](const QString& upper, const QString& written) {
        if (ReadValue(scanner, upper, written, u"TYPE", type)
            || ReadValue(scanner, upper, written, u"LANGUAGE", language)
            || ReadValue(scanner, upper, written, u"NAME", name))
            return true;
        for (const QStringView other : { u"ALIGN", u"MAXLENGTH", u"SRC", u"VALUE", u"SIZE" }) {
            if (ReadValue(scanner, upper, written, other, ignored))
                return true;
        }
        // Reporting is off because CHECKED may stand alone; the string then stays empty and
        // passes. CHECKED=True is accepted in any case of letters, CHECKED=yes is reported.
        if (ReadValue(scanner, upper, written, u"CHECKED", checked, false)) {
            if (!checked.isEmpty() && checked.compare(u"true", Qt::CaseInsensitive) != 0
                && checked.compare(u"false", Qt::CaseInsensitive) != 0)
                scanner.ReportScanMessage(-1, checktext::UnknownCheckedValue.toString().arg(checked));
            return true;
        }
        return events.Read(scanner, upper, written);
    });
    scanner.ExpectTagEnd(tagLine, u"Input");
    type = type.toLower();
    language = language.toUpper();
    // Outside a form no control is built, and neither the type nor the events are examined.
    if (CHtmlFormOM* form = FindContextOf<CHtmlFormOM>()) {
        CObjectModel* control = NewControl(type);
        if (!control)
            scanner.ReportScanMessage(-1, checktext::UnknownInputType.toString().arg(type));
        else if (type == u"image" && !events.Value(u"onClick").isEmpty())
            scanner.ReportScanMessage(-1, checktext::ImageOnClick.toString());
        if (control) {
            control->SetName(name);
            // Filed with the form but not pushed, as nothing nests inside an INPUT and no end tag
            // closes it.
            AppendToArray(form, u"elements", control);
        }
        // Stands outside the test above, so the events of an unknown type are parsed too, with a
        // null node.
        HandEvents(scanner, events, LanguageOf(language), control);
    }
    ReportLanguageLast(scanner, language);
}

void HandleSelectTag(CHtmlScanner& scanner)
{
    const int tagLine = scanner.Line();
    QString language, name, ignored;
    CEventAttributes events { u"onBlur", u"onChange", u"onFocus" };
    ReadAttributes(scanner, u"Select", [&](const QString& upper, const QString& written) {
        // Trying to read a value here would report MULTIPLE as lacking one.
        if (upper == u"MULTIPLE")
            return true; // a flag: no value follows
        if (ReadValue(scanner, upper, written, u"LANGUAGE", language)
            || ReadValue(scanner, upper, written, u"NAME", name)
            || ReadValue(scanner, upper, written, u"SIZE", ignored))
            return true;
        return events.Read(scanner, upper, written);
    });
    scanner.ExpectTagEnd(tagLine, u"Select");
    language = language.toUpper();
    // Without a form no list is opened. Unless an earlier select is still open, the options that
    // follow are then reported as outside a select list, and the end tag as unmatched.
    if (CHtmlFormOM* form = FindContextOf<CHtmlFormOM>()) {
        scanner.MarkTagPosition();
        CHtmlSelectOM* select = PushNamed(NewNode<CHtmlSelectOM>(scanner.TagPosition()), name);
        AppendToArray(form, u"elements", select);
        HandEvents(scanner, events, LanguageOf(language), select);
    }
    ReportLanguageLast(scanner, language);
}

namespace {

void AddOption(CHtmlScanner& scanner)
{
    // The option is filed but not pushed, so it needs no end tag and the select stays in place for
    // the next option.
    if (CHtmlSelectOM* select = FindContextOf<CHtmlSelectOM>())
        AppendToArray(select, u"options", NewNode<CSelectOptionOM>());
    else
        scanner.ReportScanMessage(-1, checktext::OptionOutsideSelect.toString());
}

} // namespace

void HandleOptionTag(CHtmlScanner& scanner)
{
    const int tagLine = scanner.Line();
    QString ignored;
    ReadAttributes(scanner, u"Option", [&](const QString& upper, const QString& written) {
        if (upper == u"SELECTED")
            return true; // a flag: no value follows
        return ReadValue(scanner, upper, written, u"VALUE", ignored);
    });
    scanner.ExpectTagEnd(tagLine, u"Option");
    // Added once the tag has been read to its end, so attribute messages come before the one about
    // a missing select.
    AddOption(scanner);
}

void HandleOptionTagWithoutAttributes(CHtmlScanner& scanner)
{
    AddOption(scanner);
}

namespace {

void OpenTextArea(
    CHtmlScanner& scanner, const QString& name, const QString& language, const CEventAttributes& events)
{
    // Opened before the form is looked for: a text area outside a form still goes on the stack and
    // its end tag matches, though it joins no form and its events are not parsed. SELECT differs,
    // opening nothing without a form.
    CHtmlTextAreaOM* area = PushNamed(NewNode<CHtmlTextAreaOM>(), name);
    if (CHtmlFormOM* form = FindContextOf<CHtmlFormOM>()) {
        AppendToArray(form, u"elements", area);
        HandEvents(scanner, events, LanguageOf(language), area);
    }
    ReportLanguageLast(scanner, language);
}

} // namespace

void HandleTextAreaTag(CHtmlScanner& scanner)
{
    const int tagLine = scanner.Line();
    QString language, name, ignored;
    CEventAttributes events { u"onBlur", u"onChange", u"onFocus", u"onSelect" };
    ReadAttributes(scanner, u"TextArea", [&](const QString& upper, const QString& written) {
        if (ReadValue(scanner, upper, written, u"LANGUAGE", language)
            || ReadValue(scanner, upper, written, u"NAME", name))
            return true;
        for (const QStringView other : { u"ROWS", u"COLS", u"WRAP" }) {
            if (ReadValue(scanner, upper, written, other, ignored))
                return true;
        }
        return events.Read(scanner, upper, written);
    });
    scanner.ExpectTagEnd(tagLine, u"TextArea");
    // OpenTextArea compares the language as given, so the capitals are made here; OpenForm makes
    // its own.
    OpenTextArea(scanner, name, language.toUpper(), events);
}

void HandleTextAreaTagWithoutAttributes(CHtmlScanner& scanner)
{
    OpenTextArea(scanner, QString(), QString(), CEventAttributes {});
}
