#include "browser/ChangedTextRun.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

template <std::size_t N> bool IsOneOf(QStringView name, const std::array<QStringView, N>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Start tags that close an open p element before they open.
constexpr std::array<QStringView, 24> ClosesParagraph = { u"address", u"article", u"aside", u"blockquote",
    u"center", u"details", u"dialog", u"dir", u"div", u"dl", u"fieldset", u"figcaption", u"figure", u"footer",
    u"header", u"hgroup", u"main", u"menu", u"nav", u"ol", u"p", u"section", u"summary", u"ul" };
// End tags that close the element of their name when it is in scope.
constexpr std::array<QStringView, 28> ClosesInScope
    = { u"address", u"article", u"aside", u"blockquote", u"button", u"center", u"details", u"dialog", u"dir",
          u"div", u"dl", u"fieldset", u"figcaption", u"figure", u"footer", u"header", u"hgroup", u"listing",
          u"main", u"menu", u"nav", u"ol", u"pre", u"section", u"summary", u"ul", u"dd", u"dt" };
constexpr std::array<QStringView, 6> Headings = { u"h1", u"h2", u"h3", u"h4", u"h5", u"h6" };
constexpr std::array<QStringView, 14> Formatting = { u"a", u"b", u"big", u"code", u"em", u"font", u"i",
    u"nobr", u"s", u"small", u"strike", u"strong", u"tt", u"u" };
constexpr std::array<QStringView, 15> Void = { u"area", u"br", u"embed", u"img", u"keygen", u"wbr", u"input",
    u"param", u"source", u"track", u"base", u"basefont", u"bgsound", u"link", u"meta" };
// Elements the head holds: empty ones, and ones whose content is text.
constexpr std::array<QStringView, 5> HeadVoid = { u"base", u"basefont", u"bgsound", u"link", u"meta" };
constexpr std::array<QStringView, 5> HeadText = { u"title", u"noscript", u"noframes", u"style", u"script" };
// Elements whose content is text up to their own end tag.
constexpr std::array<QStringView, 9> RawText
    = { u"title", u"textarea", u"style", u"xmp", u"iframe", u"noembed", u"noframes", u"noscript", u"script" };
// Elements whose start tag in the body is not followed here: they reshape
// what comes before or around them, or open content of other rules.
constexpr std::array<QStringView, 31> NotFollowed = { u"html", u"body", u"head", u"frameset", u"frame",
    u"form", u"plaintext", u"applet", u"marquee", u"object", u"table", u"caption", u"col", u"colgroup",
    u"tbody", u"thead", u"tfoot", u"tr", u"td", u"th", u"image", u"select", u"optgroup", u"option", u"rb",
    u"rp", u"rt", u"rtc", u"math", u"svg", u"template" };
constexpr std::array<QStringView, 80> Special = { u"address", u"applet", u"area", u"article", u"aside",
    u"base", u"basefont", u"bgsound", u"blockquote", u"body", u"br", u"button", u"caption", u"center", u"col",
    u"colgroup", u"dd", u"details", u"dir", u"div", u"dl", u"dt", u"embed", u"fieldset", u"figcaption",
    u"figure", u"footer", u"form", u"frame", u"frameset", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"head",
    u"header", u"hgroup", u"hr", u"html", u"iframe", u"img", u"input", u"keygen", u"li", u"link", u"listing",
    u"main", u"marquee", u"menu", u"meta", u"nav", u"noembed", u"noframes", u"noscript", u"object", u"ol",
    u"p", u"param", u"plaintext", u"pre", u"script", u"section", u"select", u"source", u"style", u"summary",
    u"table", u"tbody", u"td", u"template", u"textarea", u"tfoot", u"th", u"thead", u"title", u"tr", u"track",
    u"ul" };
// The two the lists above leave out of the special elements.
constexpr std::array<QStringView, 2> AlsoSpecial = { u"wbr", u"xmp" };

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsSpecial(QStringView name)
{
    return IsOneOf(name, Special) || IsOneOf(name, AlsoSpecial);
}

// Where the run of text that starts at `from` ends: at the next '<' that
// starts a tag, a comment or a declaration, or at the end.
qsizetype RunEnd(const QString& text, qsizetype from)
{
    for (qsizetype at = text.indexOf(u'<', from); at >= 0; at = text.indexOf(u'<', at + 1)) {
        if (at + 1 >= text.size())
            return text.size();
        const QChar next = text[at + 1];
        if (IsAsciiLetter(next) || next == u'/' || next == u'!' || next == u'?')
            return at;
    }
    return text.size();
}

// The length of the line feed at `at`, as the parser reads line ends (a
// carriage return, with a line feed after it or not, is one); 0 when none.
qsizetype LineFeedLength(const QString& text, qsizetype at, qsizetype to)
{
    if (at >= to)
        return 0;
    if (text[at] == u'\r')
        return at + 1 < to && text[at + 1] == u'\n' ? 2 : 1;
    return text[at] == u'\n' ? 1 : 0;
}

struct Tag {
    QString name;
    bool end = false;
    qsizetype after = 0; // just past its '>'
};

// Reads the tag at `at` (a '<' and a letter, or "</" and a letter) as the
// tokenizer does, attributes and all; none when the text ends inside it.
std::optional<Tag> ReadTag(const QString& text, qsizetype at)
{
    Tag tag;
    qsizetype i = at + 1;
    if (text[i] == u'/') {
        tag.end = true;
        ++i;
    }
    const qsizetype size = text.size();
    for (; i < size && !IsSpace(text[i]) && text[i] != u'/' && text[i] != u'>'; ++i) {
        const QChar c = text[i];
        if (c.isNull())
            return std::nullopt;
        tag.name += c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c;
    }
    while (i < size) {
        if (IsSpace(text[i]) || text[i] == u'/') {
            ++i;
            continue;
        }
        if (text[i] == u'>') {
            tag.after = i + 1;
            return tag;
        }
        // An attribute: its name (whose first character may be '='), then maybe a value.
        for (++i; i < size && !IsSpace(text[i]) && text[i] != u'/' && text[i] != u'>' && text[i] != u'=';
             ++i) { }
        while (i < size && IsSpace(text[i]))
            ++i;
        if (i >= size || text[i] != u'=')
            continue;
        for (++i; i < size && IsSpace(text[i]); ++i) { }
        if (i < size && (text[i] == u'"' || text[i] == u'\'')) {
            const qsizetype close = text.indexOf(text[i], i + 1);
            if (close < 0)
                return std::nullopt;
            i = close + 1;
        } else {
            while (i < size && !IsSpace(text[i]) && text[i] != u'>')
                ++i;
        }
    }
    return std::nullopt;
}

// Whether the page may change its own tree: it has a script, or an
// attribute that may be an event handler (a name of letters starting with
// "on" and given a value; a word like it in the text counts as well).
bool MayChangeItsOwnTree(const QString& text)
{
    if (text.contains(u"<script"_s, Qt::CaseInsensitive))
        return true;
    const qsizetype size = text.size();
    for (qsizetype at = text.indexOf(u"on"_s, 1, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(u"on"_s, at + 2, Qt::CaseInsensitive)) {
        const QChar before = text[at - 1];
        if (!IsSpace(before) && before != u'/' && before != u'"' && before != u'\'')
            continue;
        qsizetype end = at + 2;
        while (end < size && IsAsciiLetter(text[end]))
            ++end;
        if (end == at + 2)
            continue;
        while (end < size && IsSpace(text[end]))
            ++end;
        if (end < size && text[end] == u'=')
            return true;
    }
    return false;
}

enum class Mode { Initial, BeforeHtml, BeforeHead, InHead, AfterHead, InBody, AfterBody, AfterAfterBody };

struct OpenElement {
    QString name;
    int index = 0; // among its parent's children
    int children = 0;
    bool lastIsText = false;
    qsizetype lastTextLength = 0; // as written, never shorter than the text it makes
    qsizetype from = 0; // where the token that made it starts
    int watched = -1; // its record among the watched elements, if any
};

// What became of an element the walk was asked to watch.
struct WatchedElement {
    QList<int> path;
    QStringList names; // along the path, the element's own last
    qsizetype from = 0;
    qsizetype end = -1; // just past the token that closed it
    int children = 0;
    bool closedByOwnEndTag = false; // its own end tag closed it, with nothing the walk does not follow inside
};

// The engine keeps a longer text in several nodes, which puts the nodes after
// it further along than the parser's rules count.
constexpr qsizetype LongestTextNode = 65536;

// The parser's tree building, for the plain pages it follows: the open
// elements with their places, and where the last text went.
class TreeWalk {
public:
    explicit TreeWalk(const QString& text)
        : m_text(&text)
    {
        m_open.push_back({ u"#document"_s });
    }

    // The same walk, going on in another text that holds the same text up to
    // where this one stands.
    TreeWalk GoingOnIn(const QString& text) const
    {
        TreeWalk copy = *this;
        copy.m_text = &text;
        return copy;
    }

    qsizetype At() const noexcept { return m_at; }
    bool Failed() const noexcept { return m_failed; }
    bool AtEnd() const noexcept { return m_at >= m_text->size(); }
    bool AtRun() const { return RunEnd(*m_text, m_at) > m_at; }
    Mode CurrentMode() const noexcept { return m_mode; }

    // Where the token at the current place ends, or -1 when it is not followed.
    qsizetype TokenEnd() const
    {
        if (AtRun())
            return RunEnd(*m_text, m_at);
        if (m_text->mid(m_at, 4) == u"<!--"_s) {
            const qsizetype close = m_text->indexOf(u"-->"_s, m_at + 4);
            const QStringView body = QStringView(*m_text).mid(m_at + 4, close - m_at - 4);
            if (close < 0 || body.startsWith(u'>') || body.startsWith(u"->") || body.contains(u"--!>"))
                return -1;
            return close + 3;
        }
        if ((*m_text)[m_at + 1] == u'!' || (*m_text)[m_at + 1] == u'?')
            return DoctypeEnd();
        if ((*m_text)[m_at + 1] == u'/'
            && (m_at + 2 >= m_text->size() || !IsAsciiLetter((*m_text)[m_at + 2])))
            return -1;
        const std::optional<Tag> tag = ReadTag(*m_text, m_at);
        if (!tag)
            return -1;
        if (tag->end || !IsOneOf(QStringView(tag->name), RawText))
            return tag->after;
        // The element's text runs to its end tag, which goes with it.
        const qsizetype close = RawTextEnd(tag->name, tag->after);
        if (close < 0)
            return -1;
        const std::optional<Tag> end = ReadTag(*m_text, close);
        return end ? end->after : -1;
    }

    // How much of the run at the current place the parser takes before it
    // reaches the body: the line feed after a pre element's start tag, or
    // the white space before the body begins.
    qsizetype LeadingSkip(const QString& text, qsizetype from, qsizetype to) const
    {
        if (m_skipLineFeed)
            return LineFeedLength(text, from, to);
        if (m_mode >= Mode::InBody)
            return 0;
        qsizetype at = from;
        while (at < to && IsSpace(text[at]))
            ++at;
        return at - from;
    }

    // Follows the token at the current place.
    void Step()
    {
        const qsizetype end = TokenEnd();
        if (end < 0) {
            m_failed = true;
            return;
        }
        m_tokenEnd = end;
        const bool skipLineFeed = std::exchange(m_skipLineFeed, false);
        if (AtRun())
            Run(m_at + (skipLineFeed ? LineFeedLength(*m_text, m_at, end) : 0), end);
        else if (m_text->mid(m_at, 4) == u"<!--"_s)
            Comment();
        else if ((*m_text)[m_at + 1] == u'!' || (*m_text)[m_at + 1] == u'?')
            Doctype();
        else
            TagToken(*ReadTag(*m_text, m_at));
        m_at = end;
    }

    // Where the text of the last run went: its first character in the text,
    // and whether it joined a text node before it.
    qsizetype LastTextFrom() const noexcept { return m_lastTextFrom; }
    bool LastTextJoined() const noexcept { return m_lastTextJoined; }

    // The path of the last child of the current node, with the names of the elements above it.
    QList<int> PathOfLastChild() const
    {
        QList<int> path;
        for (std::size_t i = 1; i < m_open.size(); ++i)
            path << m_open[i].index;
        path << m_open.back().children - 1;
        return path;
    }
    QStringList OpenNames() const
    {
        QStringList names;
        for (std::size_t i = 1; i < m_open.size(); ++i)
            names << m_open[i].name;
        return names;
    }
    // Whether what follows could still move the open elements' children
    // elsewhere: a formatting element with a special element inside it,
    // closed out of order later.
    bool OpenElementsMayMove() const
    {
        const auto formatting = std::find_if(m_open.begin() + 1, m_open.end(),
            [](const OpenElement& element) { return IsOneOf(QStringView(element.name), Formatting); });
        return std::any_of(
            formatting, m_open.end(), [](const OpenElement& element) { return IsSpecial(element.name); });
    }

    // Watches the open elements of the body whose tokens start before
    // `before`: how each closes is recorded from now on.
    void WatchOpenElements(qsizetype before)
    {
        if (m_open.size() < 4 || m_open[2].name != u"body"_s)
            return;
        for (std::size_t i = 3; i < m_open.size(); ++i) {
            OpenElement& element = m_open[i];
            if (element.watched >= 0 || element.from >= before)
                continue;
            WatchedElement record;
            for (std::size_t j = 1; j <= i; ++j) {
                record.path << m_open[j].index;
                record.names << m_open[j].name;
            }
            record.from = element.from;
            element.watched = static_cast<int>(m_watched.size());
            m_watched.push_back(std::move(record));
            ++m_watchedOpen;
        }
    }
    bool WatchesOpenElements() const noexcept { return m_watchedOpen > 0; }
    const std::vector<WatchedElement>& Watched() const noexcept { return m_watched; }

private:
    qsizetype DoctypeEnd() const
    {
        if (m_mode != Mode::Initial || (*m_text)[m_at + 1] != u'!'
            || m_text->mid(m_at + 2, 7).compare(u"doctype"_s, Qt::CaseInsensitive) != 0)
            return -1;
        const qsizetype close = m_text->indexOf(u'>', m_at);
        if (close < 0)
            return -1;
        const QStringView body = QStringView(*m_text).mid(m_at, close - m_at);
        return body.contains(u'"') || body.contains(u'\'') ? -1 : close + 1;
    }

    qsizetype RawTextEnd(const QString& name, qsizetype from) const
    {
        for (qsizetype at = m_text->indexOf(u"</"_s, from); at >= 0; at = m_text->indexOf(u"</"_s, at + 2)) {
            const qsizetype after = at + 2 + name.size();
            if (after < m_text->size()
                && m_text->mid(at + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0
                && (IsSpace((*m_text)[after]) || (*m_text)[after] == u'/' || (*m_text)[after] == u'>')) {
                // A script's text with comment markup in it follows other rules.
                if (name == u"script"_s && QStringView(*m_text).mid(from, at - from).contains(u"<!--"))
                    return -1;
                return at;
            }
        }
        return -1;
    }

    OpenElement& Current() { return m_open.back(); }

    void Insert(const QString& name, bool keepOpen)
    {
        OpenElement& parent = Current();
        const int index = parent.children++;
        parent.lastIsText = false;
        if (keepOpen)
            m_open.push_back({ name, index, 0, false, 0, m_at });
    }

    // Closes the current element: by its own end tag, or implied by another token.
    void Pop(bool byOwnEndTag)
    {
        const OpenElement& element = m_open.back();
        if (element.watched >= 0) {
            WatchedElement& record = m_watched[element.watched];
            record.closedByOwnEndTag = byOwnEndTag && !m_failed;
            record.end = m_tokenEnd;
            record.children = element.children;
            --m_watchedOpen;
        }
        m_open.pop_back();
    }

    void InsertText(qsizetype from, qsizetype to)
    {
        OpenElement& parent = Current();
        m_lastTextFrom = from;
        m_lastTextJoined = parent.lastIsText;
        parent.lastTextLength = (parent.lastIsText ? parent.lastTextLength : 0) + (to - from);
        if (parent.lastTextLength > LongestTextNode)
            m_failed = true;
        if (!parent.lastIsText)
            ++parent.children;
        parent.lastIsText = true;
    }

    void InsertNode()
    {
        ++Current().children;
        Current().lastIsText = false;
    }

    bool HasInScope(QStringView name, QStringView boundary = {}, QStringView other = {}) const
    {
        for (auto element = m_open.rbegin(); element != m_open.rend(); ++element) {
            if (element->name == name)
                return true;
            if (element->name == u"html"_s || element->name == boundary || element->name == other)
                return false;
        }
        return false;
    }

    // Pops up to the first element the test takes, which the end tag named
    // `endTag` (if any) closes as its own when the names agree; a formatting
    // element popped on the way stays in the parser's list of them, which is
    // not followed.
    template <class Test> void PopUntil(Test taken, QStringView endTag = {})
    {
        while (m_open.size() > 1) {
            const QString name = m_open.back().name;
            if (taken(name)) {
                Pop(name == endTag);
                return;
            }
            if (IsOneOf(QStringView(name), Formatting))
                m_failed = true;
            Pop(false);
            if (m_failed)
                return;
        }
        m_failed = true;
    }
    void PopUntilNamed(const QString& name, QStringView endTag = {})
    {
        PopUntil([&name](const QString& popped) { return popped == name; }, endTag);
    }
    void CloseParagraphInButtonScope()
    {
        if (HasInScope(u"p", u"button"))
            PopUntilNamed(u"p"_s);
    }

    void Run(qsizetype from, qsizetype to)
    {
        while (from < to && !m_failed) {
            qsizetype white = from;
            while (white < to && IsSpace((*m_text)[white]))
                ++white;
            switch (m_mode) {
            case Mode::Initial:
            case Mode::BeforeHtml:
            case Mode::BeforeHead:
                if (white == to)
                    return;
                ImplyUpToHead();
                from = white;
                break;
            case Mode::InHead:
            case Mode::AfterHead:
                if (white > from)
                    InsertText(from, white);
                if (white == to)
                    return;
                LeaveHead();
                from = white;
                break;
            case Mode::InBody:
            case Mode::AfterBody:
            case Mode::AfterAfterBody:
                InsertText(from, to);
                if (white < to)
                    m_mode = Mode::InBody;
                return;
            }
        }
    }

    void ImplyUpToHead()
    {
        if (m_mode == Mode::Initial)
            m_mode = Mode::BeforeHtml;
        if (m_mode == Mode::BeforeHtml) {
            Insert(u"html"_s, true);
            m_mode = Mode::BeforeHead;
        }
        if (m_mode == Mode::BeforeHead) {
            Insert(u"head"_s, true);
            m_mode = Mode::InHead;
        }
    }

    // From the head, or after it, into an implied body.
    void LeaveHead()
    {
        if (m_mode == Mode::InHead) {
            Pop(false);
            m_mode = Mode::AfterHead;
        }
        Insert(u"body"_s, true);
        m_mode = Mode::InBody;
    }

    void Comment()
    {
        switch (m_mode) {
        case Mode::Initial:
        case Mode::BeforeHtml:
        case Mode::AfterAfterBody:
            m_open.front().children++;
            m_open.front().lastIsText = false;
            return;
        case Mode::AfterBody:
            m_open[1].children++;
            m_open[1].lastIsText = false;
            return;
        default:
            InsertNode();
        }
    }

    void Doctype()
    {
        InsertNode();
        m_mode = Mode::BeforeHtml;
    }

    void TagToken(const Tag& tag)
    {
        const QStringView name = tag.name;
        while (!m_failed) {
            switch (m_mode) {
            case Mode::Initial:
                m_mode = Mode::BeforeHtml;
                continue;
            case Mode::BeforeHtml:
                if (!tag.end && name == u"html") {
                    Insert(tag.name, true);
                    m_mode = Mode::BeforeHead;
                    return;
                }
                if (tag.end
                    && !IsOneOf(name, std::array<QStringView, 4> { u"head", u"body", u"html", u"br" })) {
                    m_failed = true;
                    return;
                }
                ImplyUpToHead();
                continue;
            case Mode::BeforeHead:
                if (!tag.end && name == u"head") {
                    Insert(tag.name, true);
                    m_mode = Mode::InHead;
                    return;
                }
                if (name == u"html"
                    || (tag.end && !IsOneOf(name, std::array<QStringView, 3> { u"body", u"html", u"br" }))) {
                    m_failed = true;
                    return;
                }
                ImplyUpToHead();
                continue;
            case Mode::InHead:
                if (tag.end && name == u"head") {
                    Pop(true);
                    m_mode = Mode::AfterHead;
                    return;
                }
                if (!tag.end && (IsOneOf(name, HeadVoid) || IsOneOf(name, HeadText))) {
                    Insert(tag.name, false);
                    return;
                }
                if (name == u"html" || name == u"head" || name == u"template"
                    || (tag.end && !IsOneOf(name, std::array<QStringView, 3> { u"body", u"html", u"br" }))) {
                    m_failed = true;
                    return;
                }
                Pop(false);
                m_mode = Mode::AfterHead;
                continue;
            case Mode::AfterHead:
                if (!tag.end && name == u"body") {
                    Insert(tag.name, true);
                    m_mode = Mode::InBody;
                    return;
                }
                if (name == u"html" || name == u"head" || name == u"frameset"
                    || (!tag.end
                        && (IsOneOf(name, HeadVoid) || IsOneOf(name, HeadText) || name == u"template"))
                    || (tag.end && !IsOneOf(name, std::array<QStringView, 3> { u"body", u"html", u"br" }))) {
                    m_failed = true;
                    return;
                }
                LeaveHead();
                continue;
            case Mode::InBody:
                if (tag.end)
                    EndTagInBody(tag.name);
                else
                    StartTagInBody(tag.name);
                return;
            case Mode::AfterBody:
                if (tag.end && name == u"html") {
                    m_mode = Mode::AfterAfterBody;
                    return;
                }
                m_mode = Mode::InBody;
                continue;
            case Mode::AfterAfterBody:
                m_mode = Mode::InBody;
                continue;
            }
        }
    }

    void StartTagInBody(const QString& name)
    {
        const QStringView view = name;
        if (IsOneOf(view, NotFollowed)) {
            m_failed = true;
            return;
        }
        if (IsOneOf(view, ClosesParagraph)) {
            CloseParagraphInButtonScope();
            Insert(name, true);
        } else if (IsOneOf(view, Headings)) {
            CloseParagraphInButtonScope();
            if (IsOneOf(QStringView(Current().name), Headings))
                Pop(false);
            Insert(name, true);
        } else if (view == u"pre" || view == u"listing") {
            CloseParagraphInButtonScope();
            Insert(name, true);
            m_skipLineFeed = true;
        } else if (view == u"li" || view == u"dd" || view == u"dt") {
            CloseListItem(name);
            CloseParagraphInButtonScope();
            Insert(name, true);
        } else if (view == u"button") {
            if (HasInScope(u"button")) {
                m_failed = true;
                return;
            }
            Insert(name, true);
        } else if (IsOneOf(view, Formatting)) {
            const auto same = std::count_if(m_open.begin(), m_open.end(),
                [&name](const OpenElement& element) { return element.name == name; });
            if (same >= 2 || ((view == u"a" || view == u"nobr") && same > 0)) {
                m_failed = true;
                return;
            }
            Insert(name, true);
        } else if (view == u"hr") {
            CloseParagraphInButtonScope();
            Insert(name, false);
        } else if (IsOneOf(view, Void)) {
            Insert(name, false);
        } else if (IsOneOf(view, RawText)) {
            if (view == u"xmp")
                CloseParagraphInButtonScope();
            Insert(name, false);
        } else {
            Insert(name, true);
        }
    }

    // An li closes the li open around it, a dd or dt the dd or dt, unless a
    // special element other than address, div and p comes first.
    void CloseListItem(const QString& name)
    {
        const bool definition = name != u"li"_s;
        for (auto element = m_open.rbegin(); element != m_open.rend(); ++element) {
            const QStringView open = element->name;
            if (definition ? open == u"dd" || open == u"dt" : open == u"li") {
                const QString closed = element->name;
                PopUntilNamed(closed);
                return;
            }
            if (IsSpecial(open) && open != u"address" && open != u"div" && open != u"p")
                return;
        }
    }

    void EndTagInBody(const QString& name)
    {
        const QStringView view = name;
        if (view == u"body" || view == u"html") {
            if (!HasInScope(u"body")) {
                m_failed = true;
                return;
            }
            m_mode = view == u"html" ? Mode::AfterAfterBody : Mode::AfterBody;
            return;
        }
        std::optional<bool> inScope;
        if (view == u"p")
            inScope = HasInScope(view, u"button");
        else if (view == u"li")
            inScope = HasInScope(view, u"ol", u"ul");
        else if (IsOneOf(view, ClosesInScope))
            inScope = HasInScope(view);
        if (inScope) {
            // A "</p>" without a p to close makes an empty one.
            if (!*inScope && view == u"p")
                Insert(name, false);
            else if (!*inScope)
                m_failed = true;
            else
                PopUntilNamed(name, name);
            return;
        }
        if (IsOneOf(view, Headings)) {
            const bool any = std::any_of(Headings.begin(), Headings.end(),
                [this](QStringView heading) { return HasInScope(heading); });
            if (!any)
                m_failed = true;
            else
                PopUntil([](const QString& popped) { return IsOneOf(QStringView(popped), Headings); }, name);
            return;
        }
        if (IsOneOf(view, Formatting)) {
            // Only the plain case: it closes the element just opened.
            if (Current().name == name)
                Pop(true);
            else
                m_failed = true;
            return;
        }
        if (IsOneOf(view, NotFollowed) || view == u"br") {
            m_failed = true;
            return;
        }
        for (auto element = m_open.rbegin(); element != m_open.rend(); ++element) {
            if (element->name == name) {
                PopUntilNamed(name, name);
                return;
            }
            if (IsSpecial(element->name)) {
                m_failed = true;
                return;
            }
        }
        m_failed = true;
    }

    const QString* m_text;
    qsizetype m_at = 0;
    Mode m_mode = Mode::Initial;
    std::vector<OpenElement> m_open; // the document first
    bool m_skipLineFeed = false;
    bool m_failed = false;
    qsizetype m_tokenEnd = 0; // of the token being followed
    std::vector<WatchedElement> m_watched;
    int m_watchedOpen = 0;
    qsizetype m_lastTextFrom = -1;
    bool m_lastTextJoined = false;
};

// The edit between two texts: what lies between the text both share at either end.
struct Edit {
    qsizetype start = 0;
    qsizetype tail = 0; // the length of the end both share
};

// Whether an edit of the page may be shown in place at all, and where it is.
std::optional<Edit> EditToShowInPlace(const QString& before, const QString& after)
{
    if (before == after || after.contains(u"<frameset"_s, Qt::CaseInsensitive) || MayChangeItsOwnTree(after))
        return std::nullopt;
    const qsizetype shorter = std::min(before.size(), after.size());
    Edit edit;
    while (edit.start < shorter && before[edit.start] == after[edit.start])
        ++edit.start;
    while (edit.tail < shorter - edit.start
        && before[before.size() - 1 - edit.tail] == after[after.size() - 1 - edit.tail])
        ++edit.tail;
    return edit;
}

// Follows the tokens both texts share: those that end before the edit
// starts (a run of text ends where a tag starts, which the character after
// its '<' tells).
TreeWalk WalkUpToEdit(const QString& after, qsizetype start)
{
    TreeWalk walk(after);
    while (!walk.AtEnd() && !walk.Failed()) {
        const qsizetype end = walk.TokenEnd();
        if (end < 0 || end > start || (walk.AtRun() && end + 1 >= start))
            break;
        walk.Step();
    }
    return walk;
}

// What became of the elements open around the edit in one of the texts:
// those open as the token it starts in comes, and the one that token opens.
std::vector<WatchedElement> ElementsAroundEdit(TreeWalk walk, qsizetype start)
{
    walk.WatchOpenElements(start);
    while (!walk.AtEnd() && !walk.Failed() && walk.At() < start) {
        walk.Step();
        walk.WatchOpenElements(start);
    }
    if (walk.Failed() || walk.OpenElementsMayMove())
        return {};
    // After the body, comments go elsewhere than a part of the page parsed
    // on its own would put them.
    while (
        walk.WatchesOpenElements() && !walk.AtEnd() && !walk.Failed() && walk.CurrentMode() < Mode::AfterBody)
        walk.Step();
    return walk.Watched();
}

} // namespace

std::optional<CChangedElement> FindChangedElement(const QString& before, const QString& after)
{
    const std::optional<Edit> edit = EditToShowInPlace(before, after);
    if (!edit)
        return std::nullopt;
    const TreeWalk shared = WalkUpToEdit(after, edit->start);
    if (shared.Failed())
        return std::nullopt;
    const std::vector<WatchedElement> now = ElementsAroundEdit(shared, edit->start);
    const std::vector<WatchedElement> was = ElementsAroundEdit(shared.GoingOnIn(before), edit->start);
    // The innermost element of the body that holds the whole edit and that
    // its own end tag closes, in both texts, at the same place of the end
    // they share: the rest of the page is the same tree before and after.
    for (auto element = now.rbegin(); element != now.rend(); ++element) {
        if (!element->closedByOwnEndTag || element->end < after.size() - edit->tail)
            continue;
        const auto old = std::find_if(was.begin(), was.end(), [&](const WatchedElement& candidate) {
            return candidate.path == element->path && candidate.from == element->from;
        });
        if (old == was.end() || !old->closedByOwnEndTag
            || old->end - before.size() != element->end - after.size())
            continue;
        CChangedElement changed { element->path, element->names.first(element->names.size() - 1),
            old->names.last(), old->children, after.mid(element->from, element->end - element->from) };
        if (changed.source.contains(QChar::Null))
            return std::nullopt;
        return changed;
    }
    return std::nullopt;
}

std::optional<CChangedTextRun> FindChangedTextRun(const QString& before, const QString& after)
{
    const std::optional<Edit> edit = EditToShowInPlace(before, after);
    if (!edit)
        return std::nullopt;
    const qsizetype start = edit->start;
    const qsizetype changeEnd = after.size() - edit->tail;
    const qsizetype growth = after.size() - before.size();

    TreeWalk walk(after);
    while (!walk.AtEnd() && !walk.Failed()) {
        const qsizetype from = walk.At();
        const qsizetype end = walk.TokenEnd();
        if (end < 0 || from > start)
            return std::nullopt;
        if (end < start || (end == start && !walk.AtRun())) {
            walk.Step();
            continue;
        }
        // The token holds the edit's start: it must be a run of text holding all of it.
        if (!walk.AtRun() || end < changeEnd)
            return std::nullopt;
        const qsizetype oldEnd = end - growth;
        if (RunEnd(before, from) != oldEnd)
            return std::nullopt;
        const qsizetype skip = walk.LeadingSkip(after, from, end);
        // After the body, text that is only white space leaves the parser where it was.
        if (skip != walk.LeadingSkip(before, from, oldEnd) || from + skip > start || from + skip >= oldEnd
            || from + skip >= end || walk.CurrentMode() >= Mode::AfterBody)
            return std::nullopt;
        walk.Step();
        if (walk.Failed() || walk.LastTextFrom() != from + skip || walk.LastTextJoined()
            || walk.OpenElementsMayMove())
            return std::nullopt;
        CChangedTextRun run { walk.PathOfLastChild(), walk.OpenNames(),
            before.mid(from + skip, oldEnd - from - skip), after.mid(from + skip, end - from - skip) };
        if (run.before.contains(QChar::Null) || run.after.contains(QChar::Null))
            return std::nullopt;
        // What comes next must leave the run a text node of its own.
        if (!walk.AtEnd())
            walk.Step();
        return walk.Failed() ? std::nullopt : std::optional(std::move(run));
    }
    return std::nullopt;
}
