/*
 * Builds the outline of C# text from its tokens, without a full grammar. The tokenizer hands over
 * words and punctuation one at a time; the reader gathers them into a head until a brace or
 * semicolon ends it, then decides from the head whether it declares a type, a method or fields. A
 * stack of scopes tells where the next node belongs and lets bodies pass unread. Inside the
 * reader, false means that the builder refused a node and parsing must end; a head that declares
 * nothing shown still answers true.
 */
#include "workspace/classview/SourceOutline.h"

#include <QStringList>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Punctuation is one character or one of the tokenizer's pairs. A word written with a leading @ is
// stored without it.
struct Token {
    QString text;
    int line = 1;
    bool word = false; // an identifier, keyword or number
};

bool IsWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$';
}

bool IsWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Splits a source into tokens, leaving out comments, strings, character
// literals and preprocessor lines.
class CTokenizer {
public:
    explicit CTokenizer(const QString& text)
        : m_text(text)
    {
    }

    bool Next(Token& token)
    {
        for (;;) {
            SkipSpace();
            // The position can be one beyond the size, after a literal cut off right behind a
            // backslash, so this must not test for equality.
            if (m_at >= m_text.size())
                return false;
            // Spaces and non-code can alternate for any stretch, as with a comment, a newline and
            // another comment, so both are skipped in turn until code begins.
            if (!SkipNonCode())
                break;
        }
        token.line = m_line;
        const QChar c = m_text[m_at];
        const qsizetype start = m_at;
        if (IsWordStart(c) || c.isDigit() || (c == u'@' && At(1).isLetter())) {
            if (c == u'@')
                ++m_at;
            const qsizetype wordStart = m_at;
            while (m_at < m_text.size() && IsWordPart(m_text[m_at]))
                ++m_at;
            token.text = m_text.mid(wordStart, m_at - wordStart);
            token.word = true;
            return true;
        }
        // Arrows and comparisons must stay whole, because later steps look for a lone "=" and
        // count lone "<" and ">" as brackets. ">>" is left out on purpose of that count:
        // List<List<int>> gives two ">" tokens and closes both levels.
        static constexpr QStringView Pairs[] = { u"...", u"=>", u"->", u"::", u"==", u"!=", u"<=", u">=" };
        token.word = false;
        for (QStringView pair : Pairs) {
            if (QStringView(m_text).mid(start, pair.size()) == pair) {
                m_at += pair.size();
                token.text = pair.toString();
                return true;
            }
        }
        ++m_at;
        token.text = c;
        return true;
    }

private:
    // Past the end this gives a null character, which matches none of the marks looked for, so
    // lookahead needs no bounds check of its own.
    QChar At(qsizetype offset) const
    {
        return m_at + offset < m_text.size() ? m_text[m_at + offset] : QChar();
    }

    void SkipSpace()
    {
        while (m_at < m_text.size() && m_text[m_at].isSpace()) {
            if (m_text[m_at] == u'\n') {
                ++m_line;
                m_atLineStart = true;
            }
            ++m_at;
        }
    }

    // Passes over one comment, literal or preprocessor line; false when the
    // next character begins code.
    bool SkipNonCode()
    {
        const QChar c = m_text[m_at];
        // The flag is cleared by whatever stands first on the line, code included, so a # further
        // along is not taken for a directive.
        const bool lineStart = std::exchange(m_atLineStart, false);
        if (c == u'/' && At(1) == u'/') {
            // The newline stays unread, so that SkipSpace counts it and marks the start of the
            // next line.
            SkipTo(u"\n", false);
            return true;
        }
        if (c == u'/' && At(1) == u'*') {
            m_at += 2;
            SkipTo(u"*/", true);
            return true;
        }
        // Only the directive's own line is passed over; the lines between #if and #endif are read
        // as code whatever the condition says.
        if (c == u'#' && lineStart) {
            SkipTo(u"\n", false);
            return true;
        }
        // Three quotes are tested before one, or they would read as an empty string followed by
        // the start of another.
        if (c == u'"' && At(1) == u'"' && At(2) == u'"') {
            m_at += 3;
            SkipTo(u"\"\"\"", true);
            return true;
        }
        if (c == u'@' && At(1) == u'"') {
            m_at += 2;
            SkipVerbatimString();
            return true;
        }
        // The $ must be taken here together with its quote, since Next would otherwise begin a
        // word with it.
        if ((c == u'$' && At(1) == u'"') || c == u'"' || c == u'\'') {
            if (c == u'$')
                ++m_at;
            SkipQuoted(m_text[m_at]);
            return true;
        }
        return false;
    }

    // Up to and (when `past`) past the end mark, counting lines.
    void SkipTo(QStringView end, bool past)
    {
        while (m_at < m_text.size() && QStringView(m_text).mid(m_at, end.size()) != end) {
            if (m_text[m_at] == u'\n')
                ++m_line;
            ++m_at;
        }
        // With no end mark the loop stops at the end of the text, and the clamp keeps the position
        // there.
        if (past)
            m_at = std::min(m_text.size(), m_at + end.size());
    }

    // A literal that ends at its quote or, unclosed, at the end of the line.
    void SkipQuoted(QChar quote)
    {
        // Starts on the opening quote, hence the increment before the first test. A backslash
        // takes the next character with it, so \" does not close the literal. An unclosed literal
        // stops on the newline, which SkipSpace then counts.
        for (++m_at; m_at < m_text.size(); ++m_at) {
            const QChar c = m_text[m_at];
            if (c == u'\\')
                ++m_at;
            else if (c == quote) {
                ++m_at;
                return;
            } else if (c == u'\n')
                return;
        }
    }

    // Backslashes mean nothing here and newlines are allowed. A doubled quote stands for one
    // quote: in @"a""b" the two in the middle are stepped over together and the last one ends the
    // string.
    void SkipVerbatimString()
    {
        for (; m_at < m_text.size(); ++m_at) {
            const QChar c = m_text[m_at];
            if (c == u'\n')
                ++m_line;
            else if (c == u'"') {
                if (At(1) != u'"') {
                    ++m_at;
                    return;
                }
                ++m_at;
            }
        }
    }

    // A reference, not a copy: the text must outlive the tokenizer.
    const QString& m_text;
    qsizetype m_at = 0;
    int m_line = 1;
    bool m_atLineStart = true;
};

using Head = std::vector<Token>;

// These words are kept out of the shown return type and are never the start of a field's type,
// because ReadModifiers steps over them.
bool IsModifier(const QString& word)
{
    static const QStringList Modifiers { u"public"_s, u"protected"_s, u"private"_s, u"static"_s, u"final"_s,
        u"abstract"_s, u"native"_s, u"synchronized"_s, u"transient"_s, u"volatile"_s, u"strictfp"_s,
        u"default"_s, u"sealed"_s, u"non"_s, u"internal"_s, u"readonly"_s, u"const"_s, u"virtual"_s,
        u"override"_s, u"extern"_s, u"unsafe"_s, u"new"_s, u"async"_s, u"partial"_s, u"event"_s, u"fixed"_s,
        u"required"_s };
    return Modifiers.contains(word);
}

bool IsTypeKeyword(const QString& word)
{
    return word == u"class"_s || word == u"interface"_s || word == u"enum"_s || word == u"record"_s
        || word == u"struct"_s;
}

// The index after a bracketed group that opens at `at` (its closing partner
// matched by depth), or the head's end.
std::size_t SkipGroup(const Head& head, std::size_t at, QStringView open, QStringView close)
{
    // Expects `at` to be on the opening token; the depth then returns to 0 only at its own
    // partner, as with the outer pair in "(a(b)c)".
    int depth = 0;
    for (; at < head.size(); ++at) {
        if (head[at].text == open)
            ++depth;
        else if (head[at].text == close && --depth == 0)
            return at + 1;
    }
    return at;
}

// Leaves out attributes before a declaration.
Head WithoutAttributes(const Head& head)
{
    Head kept;
    for (std::size_t i = 0; i < head.size();) {
        // Brackets count as attributes only while nothing has been kept, so "[A] [B] int[] x"
        // becomes "int[] x" and the array brackets stay.
        if (kept.empty() && head[i].text == u"["_s) {
            i = SkipGroup(head, i, u"[", u"]");
            continue;
        }
        kept.push_back(head[i++]);
    }
    return kept;
}

// Tokens as one text: words apart, punctuation joined ("Map<K,V>", "int[]").
QString Joined(const Head& head, std::size_t from, std::size_t to)
{
    // Takes the tokens from `from` up to but not including `to`. A "?" is spaced like a word,
    // which keeps "? extends T" readable.
    QString text;
    for (std::size_t i = from; i < to && i < head.size(); ++i) {
        if (i > from
            && ((head[i].word || head[i].text == u"?"_s) && (head[i - 1].word || head[i - 1].text == u"?"_s)))
            text += u' ';
        text += head[i].text;
    }
    return text;
}

struct Modifiers {
    bool isPublic = false;
    bool isPrivate = false;
    bool isStatic = false;
    std::size_t end = 0; // the first token after them
};

// Stops at the first token that is no modifier: "public static int a" gives end 2, where the type
// begins. A const counts as static and so gets the static picture.
Modifiers ReadModifiers(const Head& head)
{
    Modifiers modifiers;
    for (; modifiers.end < head.size() && head[modifiers.end].word && IsModifier(head[modifiers.end].text);
         ++modifiers.end) {
        const QString& word = head[modifiers.end].text;
        modifiers.isPublic = modifiers.isPublic || word == u"public"_s;
        modifiers.isPrivate = modifiers.isPrivate || word == u"private"_s;
        modifiers.isStatic = modifiers.isStatic || word == u"static"_s || word == u"const"_s;
    }
    return modifiers;
}

// The member pictures come in pairs (instance, static) by access.
int MemberImage(
    const Modifiers& modifiers, ClassImage publicImage, ClassImage protectedImage, ClassImage privateImage)
{
    // Without public or private, the declaration gets the protected picture, also when it names no
    // access at all. Adding 1 relies on each static picture directly following its instance
    // picture in ClassImage.
    const ClassImage base
        = modifiers.isPublic ? publicImage : (modifiers.isPrivate ? privateImage : protectedImage);
    return int(base) + (modifiers.isStatic ? 1 : 0);
}

// Splits the tokens from `from` to `to` at commas outside brackets.
std::vector<std::pair<std::size_t, std::size_t>> SplitAtCommas(
    const Head& head, std::size_t from, std::size_t to)
{
    // The parts are half-open index ranges. For "Map<K,V> m, int n" they are [0,7) and [8,10), as
    // the comma inside the angle brackets is at depth 1. An empty range gives no parts, so "()"
    // has no parameters.
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    int depth = 0;
    std::size_t start = from;
    for (std::size_t i = from; i < to; ++i) {
        const QString& text = head[i].text;
        if (text == u"("_s || text == u"<"_s || text == u"["_s || text == u"{"_s)
            ++depth;
        else if (text == u")"_s || text == u">"_s || text == u"]"_s || text == u"}"_s)
            --depth;
        else if (text == u","_s && depth == 0) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (start < to)
        parts.emplace_back(start, to);
    return parts;
}

// One reader serves one text, fed token by token in order. The bottom scope is made here and stays
// to the end, so there is an innermost scope at every moment.
class COutlineReader {
public:
    COutlineReader(IClassOutlineBuilder& builder, TreeItemHandle parent, const COutlineOptions& options)
        : m_builder(builder)
        , m_options(options)
    {
        m_scopes.push_back({ Scope::Kind::Outer, parent });
    }

    // False once the builder stops.
    bool Feed(const Token& token)
    {
        // This reference is good only until a scope is pushed or popped, which may move or destroy
        // it; each branch that does so returns without touching it again.
        Scope& top = m_scopes.back();
        // Inside a body only braces matter: each one opens or closes another Body scope, so the
        // scope that ends with the last "}" gives way to the enclosing type. No head is gathered
        // meanwhile. A Body is never the bottom scope, so the pop needs no check.
        if (top.kind == Scope::Kind::Body) {
            if (token.text == u"{"_s)
                m_scopes.push_back({ Scope::Kind::Body, NoTreeItem });
            else if (token.text == u"}"_s)
                m_scopes.pop_back();
            return true;
        }
        // Braces inside parentheses belong to the declaration, as in the attribute [A(new[] { 1
        // })], and go into the head instead of ending it.
        if (token.text == u"("_s)
            ++m_parenDepth;
        else if (token.text == u")"_s && m_parenDepth > 0)
            --m_parenDepth;
        else if (token.text == u";"_s)
            m_parenDepth = 0; // never inside a declaration's parentheses: they were unbalanced
        if (m_parenDepth > 0 || (token.text != u"{"_s && token.text != u"}"_s && token.text != u";"_s)) {
            // Enum constants are dropped here, so the first member after them starts with an empty
            // head.
            if (!(top.kind == Scope::Kind::Enum && !top.constantsDone))
                m_head.push_back(token);
            return true;
        }
        // The head is taken and cleared before any branch, so tokens of one declaration cannot
        // leak into the next.
        const Head head = WithoutAttributes(m_head);
        m_head.clear();
        if (token.text == u"}"_s) {
            // A surplus "}" leaves the bottom scope in place; later code calls back() without
            // checking.
            if (m_scopes.size() > 1)
                m_scopes.pop_back();
            return true;
        }
        // Before the first ";" a brace in an enum opens the body of a constant, which is skipped.
        // After the ";" the enum's members are read like those of a class.
        if (top.kind == Scope::Kind::Enum && !top.constantsDone) {
            if (token.text == u";"_s)
                top.constantsDone = true;
            else
                m_scopes.push_back({ Scope::Kind::Body, NoTreeItem });
            return true;
        }
        return token.text == u"{"_s ? OpenBrace(head) : EndStatement(head);
    }

private:
    // Outer is the file or a namespace, where only types are shown. Type and Enum hold members.
    // Body is skipped text with no node. The two groups belong to the scope, so each type gets its
    // own.
    struct Scope {
        enum class Kind { Outer, Type, Enum, Body };
        Scope(Kind kindOfScope, TreeItemHandle nodeOfScope)
            : kind(kindOfScope)
            , node(nodeOfScope)
        {
        }
        Kind kind;
        TreeItemHandle node;
        bool isInterface = false;
        bool constantsDone = false;
        TreeItemHandle fieldsGroup = NoTreeItem;
        TreeItemHandle constructorsGroup = NoTreeItem;
    };

    // Feed handles Body scopes before this is asked, so here the answer is true for a type or an
    // enum past its constants.
    bool InType() const { return m_scopes.back().kind != Scope::Kind::Outer; }

    // The index of the declaration's type keyword, when it comes before any
    // parenthesis or initializer and names something.
    static std::optional<std::size_t> TypeKeyword(const Head& head)
    {
        // Stopping at "(" keeps constraints out: in "void F<T, U>() where T : class where U :
        // new()" the word class is followed by a word, yet declares no type.
        for (std::size_t i = 0; i + 1 < head.size(); ++i) {
            const QString& text = head[i].text;
            if (text == u"("_s || text == u"="_s || text == u"=>"_s)
                return std::nullopt;
            if (head[i].word && IsTypeKeyword(text) && head[i + 1].word)
                return i;
        }
        return std::nullopt;
    }

    static std::optional<std::size_t> FirstOf(const Head& head, QStringView text)
    {
        for (std::size_t i = 0; i < head.size(); ++i)
            if (head[i].text == text)
                return i;
        return std::nullopt;
    }

    bool OpenBrace(const Head& head)
    {
        // The namespace gets no node: its scope reuses the enclosing one, so its types go directly
        // under that node.
        if (!head.empty() && head[0].text == u"namespace"_s) {
            m_scopes.push_back({ Scope::Kind::Outer, m_scopes.back().node });
            return true;
        }
        if (const std::optional<std::size_t> keyword = TypeKeyword(head))
            return AddType(head, *keyword, true);
        // A member with a body or an initializer; other blocks (properties,
        // initializer blocks) declare nothing the outline shows.
        if (InType() && (FirstOf(head, u"(") || FirstOf(head, u"=")) && !DeclareMember(head))
            return false;
        // Pushed whether or not a node was made, so that the closing brace is matched. For "int[]
        // a = { 1, 2 };" the field is added at the brace, and the final ";" then comes with an
        // empty head.
        m_scopes.push_back({ Scope::Kind::Body, NoTreeItem });
        return true;
    }

    bool EndStatement(const Head& head)
    {
        // Using directives and a "namespace A;" end here in the outer scope without a node.
        if (!InType() || head.empty())
            return true;
        if (const std::optional<std::size_t> keyword = TypeKeyword(head))
            return AddType(head, *keyword, false);
        return DeclareMember(head);
    }

    bool AddType(const Head& head, std::size_t keyword, bool hasBody)
    {
        const Modifiers modifiers = ReadModifiers(head);
        const int image = modifiers.isPublic
            ? int(ClassImage::PublicClass)
            : (modifiers.isPrivate ? int(ClassImage::PrivateClass) : int(ClassImage::ProtectedClass));
        const Token& name = head[keyword + 1];
        const TreeItemHandle node
            = m_builder.AddMemberNode(image, name.text, m_scopes.back().node, name.line);
        if (node == NoTreeItem)
            return false;
        // A type that ends in ";" has no closing brace to come, so a scope pushed for it would
        // swallow what follows.
        if (hasBody) {
            const QString& kind = head[keyword].text;
            Scope scope(kind == u"enum"_s ? Scope::Kind::Enum : Scope::Kind::Type, node);
            scope.isInterface = kind == u"interface"_s;
            m_scopes.push_back(scope);
        }
        return true;
    }

    // A method, constructor or fields: the first '(' before any '=' makes a
    // method; otherwise the names before each '=' or ',' are fields.
    bool DeclareMember(const Head& head)
    {
        if (FirstOf(head, u"operator"))
            return true;
        const std::optional<std::size_t> paren = FirstOf(head, u"(");
        const std::optional<std::size_t> assign = FirstOf(head, u"=");
        // "void F(int a = 1)" has its parenthesis first and is a method; "int a = F(1)" has it
        // after the "=" and is a field. A head that begins with "(" has no name before it and adds
        // nothing.
        if (paren && (!assign || *paren < *assign))
            return *paren > 0 ? AddMethod(head, *paren) : true;
        // A property such as "int Size => m_size;" gets no node.
        if (FirstOf(head, u"=>"))
            return true;
        return AddFields(head);
    }

    bool AddMethod(const Head& head, std::size_t paren)
    {
        const Modifiers modifiers = ReadModifiers(head);
        std::size_t nameAt = paren - 1;
        // Walks back over the type parameters to the name. In "T Max<T>(T a)" it goes from index 4
        // to the "<" at 2, then one more to Max at 1, leaving "T" as the return type.
        if (head[nameAt].text == u">"_s) { // C#'s F<T>(...)
            int depth = 0;
            for (; nameAt > 0; --nameAt) {
                if (head[nameAt].text == u">"_s)
                    ++depth;
                else if (head[nameAt].text == u"<"_s && --depth == 0)
                    break;
            }
            // Nothing stands before the bracket, and stepping back from 0 would wrap the unsigned
            // index.
            if (nameAt == 0)
                return true;
            --nameAt;
        }
        if (!head[nameAt].word || nameAt < modifiers.end)
            return true;
        const QString returnType = Joined(head, modifiers.end, nameAt);
        // The "~" falls into the range of the return type, so a destructor would not pass the
        // empty test and is recognized by itself. It shares the Constructors group.
        const bool destructor = nameAt > 0 && head[nameAt - 1].text == u"~"_s;
        const bool constructor = returnType.isEmpty() || destructor;
        QString text = (destructor ? u"~"_s : QString()) + head[nameAt].text + u'('
            + ParameterTypes(head, paren) + u')';
        Scope& scope = m_scopes.back();
        const int line = head[nameAt].line;
        if (constructor) {
            const int image = MemberImage(
                modifiers, ClassImage::PublicMethod, ClassImage::ProtectedMethod, ClassImage::PrivateMethod);
            // The group is made with the first constructor, so a type without any has no empty
            // group. If the group is refused, the leaf is not tried.
            if (scope.constructorsGroup == NoTreeItem)
                scope.constructorsGroup = m_builder.AddMemberGroupNode(
                    scope.node, u"Constructors"_s, int(ClassImage::Folder), false);
            return scope.constructorsGroup != NoTreeItem
                && m_builder.AddLeafNode(scope.constructorsGroup, line, image, text, QString()) != NoTreeItem;
        }
        text += u": "_s + returnType;
        // Interface methods show as public instance methods whatever their modifiers, since they
        // usually carry none.
        const int image = scope.isInterface ? int(ClassImage::PublicMethod)
                                            : MemberImage(modifiers, ClassImage::PublicMethod,
                                                ClassImage::ProtectedMethod, ClassImage::PrivateMethod);
        return m_builder.AddLeafNode(scope.node, line, image, text, QString()) != NoTreeItem;
    }

    static QString ParameterTypes(const Head& head, std::size_t paren)
    {
        // SkipGroup answers the index behind the closing parenthesis, so one less is the
        // parenthesis itself, which ends the last parameter.
        const std::size_t close = SkipGroup(head, paren, u"(", u")") - 1;
        QStringList types;
        for (const auto& [from, to] : SplitAtCommas(head, paren + 1, std::min(close, head.size()))) {
            Head parameter
                = WithoutAttributes(Head(head.begin() + qsizetype(from), head.begin() + qsizetype(to)));
            std::erase_if(parameter, [](const Token& token) { return token.text == u"final"_s; });
            // The default value must go before the name is dropped, or the value would be taken
            // for the name. "ref int a, string s = null" thus becomes "ref int,string". A single
            // token is kept, being the type.
            if (const std::optional<std::size_t> assign = FirstOf(parameter, u"="))
                parameter.resize(*assign); // C#'s default value
            if (parameter.size() > 1 && parameter.back().word)
                parameter.pop_back(); // the parameter's name
            types << Joined(parameter, 0, parameter.size());
        }
        return types.join(u',');
    }

    bool AddFields(const Head& head)
    {
        // Fields turned off count as success, so parsing goes on.
        if (!m_options.showFields)
            return true;
        const Modifiers modifiers = ReadModifiers(head);
        Scope& scope = m_scopes.back();
        for (const auto& [from, to] : SplitAtCommas(head, modifiers.end, head.size())) {
            // The name is the last word before the initializer ("int a[] = …").
            std::size_t nameAt = to;
            for (std::size_t i = from; i < to && head[i].text != u"="_s; ++i)
                if (head[i].word)
                    nameAt = i;
            // `to` still means that no word was found. This happens for the "= 5" left after a
            // property such as "int Size { get; } = 5;", whose braces already ended the first
            // head.
            if (nameAt == to || !head[nameAt].word)
                continue;
            if (scope.fieldsGroup == NoTreeItem)
                scope.fieldsGroup
                    = m_builder.AddMemberGroupNode(scope.node, u"Fields"_s, int(ClassImage::Folder), false);
            const int image = MemberImage(
                modifiers, ClassImage::PublicField, ClassImage::ProtectedField, ClassImage::PrivateField);
            // A field's name goes in as the suffix with an empty label, whereas methods pass their
            // text as the label.
            if (scope.fieldsGroup == NoTreeItem
                || m_builder.AddLeafNode(
                       scope.fieldsGroup, head[nameAt].line, image, QString(), head[nameAt].text)
                    == NoTreeItem)
                return false;
        }
        return true;
    }

    IClassOutlineBuilder& m_builder;
    COutlineOptions m_options;
    std::vector<Scope> m_scopes;
    Head m_head;
    int m_parenDepth = 0;
};

} // namespace

void ParseCSharpOutline(
    const QString& text, IClassOutlineBuilder& builder, TreeItemHandle parent, const COutlineOptions& options)
{
    // Tokens are read and used one by one, so a refusal ends the work at once; nodes added earlier
    // stay. A declaration still unfinished when the text ends adds nothing.
    CTokenizer tokenizer(text);
    COutlineReader reader(builder, parent, options);
    Token token;
    while (tokenizer.Next(token))
        if (!reader.Feed(token))
            return;
}
