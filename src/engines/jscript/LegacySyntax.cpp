#include "engines/jscript/LegacySyntax.h"

#include "engines/jscript/JScriptErrors.h"
#include "engines/jscript/JsLexer.h"

#include <QStringList>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace engines {

namespace {

// `let` as a name becomes this look-alike (a Cyrillic "е"), of the same
// length so that columns stay put and messages still read "let".
const QString LetAlias = u"l\u0435t"_s;
const QString LoopLabelPrefix = u"__jscriptLoop"_s;

// Nesting deeper than this is read flat, without rewrites: the pass must not
// exhaust the native stack on generated text.
constexpr int MaxDepth = 400;

// Where an expression being skipped ends.
enum class Until {
    Statement, // at `;`, `}` or a line end where a statement may end
    Group, // at the closing bracket of the enclosing group
    Property, // at `,` or `}` of an object literal
    CaseLabel, // at the `:` of a case label
};

enum class FrameKind { Loop, Switch, Labelled, Function };

struct Frame {
    FrameKind kind;
    int record = -1; // index into Parser::m_breakables or m_labelled
    QStringList labels;
    QString functionName; // FrameKind::Function only
};

// A loop or switch, which an unlabelled break may have to name.
struct Breakable {
    qsizetype start = 0; // of its keyword, after any labels
    QString label; // its first label, or the one the pre-pass gives it
    bool labelGiven = false;
};

// A labelled statement that is not a loop or switch.
struct Labelled {
    std::vector<std::pair<qsizetype, qsizetype>> labels; // (label offset, colon offset)
    std::vector<qsizetype> labelLengths;
    bool named = false; // some `break` names it
};

// An unlabelled break whose loop or switch lies outside labelled statements.
struct CrossingBreak {
    qsizetype after = 0; // end of the `break` keyword
    int breakable = 0;
    std::vector<int> labelled;
};

bool IsOctalDigit(QChar c)
{
    return c >= u'0' && c <= u'7';
}

// JScript's value of a number written with a leading zero, as decimal text;
// empty when the literal needs no change.
QString LegacyNumberText(QStringView literal)
{
    if (literal.size() < 2 || literal[0] != u'0' || !literal[1].isDigit())
        return {};
    for (QChar c : literal)
        if (!c.isDigit() && c != u'.' && c != u'e' && c != u'E' && c != u'+' && c != u'-')
            return {};
    if (std::all_of(literal.begin(), literal.end(), IsOctalDigit)) {
        double value = 0;
        for (QChar c : literal)
            value = value * 8 + (c.unicode() - u'0');
        return QString::number(value, 'g', 17);
    }
    // Decimal with leading zeros (080, 09.5): drop the zeros, keep one
    // before a fraction.
    qsizetype first = 0;
    while (first + 1 < literal.size() && literal[first] == u'0' && literal[first + 1].isDigit())
        ++first;
    return literal.mid(first).toString();
}

// The string literal with JScript's octal escapes spelled as the engine
// underneath accepts them; empty when it needs no change.
QString LegacyStringText(QStringView literal)
{
    QString out;
    bool changed = false;
    out.reserve(literal.size() + 8);
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const QChar c = literal[i];
        if (c != u'\\' || i + 1 >= literal.size()) {
            out.append(c);
            continue;
        }
        const QChar next = literal[i + 1];
        if (next == u'8' || next == u'9') {
            out.append(next);
            ++i;
            changed = true;
        } else if (IsOctalDigit(next)
            && !(next == u'0' && !(i + 2 < literal.size() && literal[i + 2].isDigit()))) {
            // Up to three octal digits while the value stays below 256.
            int value = 0;
            qsizetype end = i + 1;
            while (end < literal.size() && end < i + 4 && IsOctalDigit(literal[end])
                && value * 8 + (literal[end].unicode() - u'0') < 256) {
                value = value * 8 + (literal[end].unicode() - u'0');
                ++end;
            }
            out.append(u"\\x%1"_s.arg(value, 2, 16, QChar(u'0')));
            i = end - 1;
            changed = true;
        } else {
            out.append(c);
            out.append(next);
            ++i;
        }
    }
    return changed ? out : QString();
}

// Counts one level of statement or expression nesting while alive.
class Nesting {
public:
    explicit Nesting(int& depth)
        : m_depth(++depth)
    {
    }
    ~Nesting() { --m_depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& m_depth;
};

class Parser {
public:
    explicit Parser(const QString& text)
        : m_text(text)
        , m_lexer(text)
    {
    }

    RewrittenSource Run(std::vector<SourceEdit>& edits, LegacySyntax::Kind kind);

private:
    void Advance(bool regexAllowed)
    {
        m_beforePrevious = m_previous;
        m_previous = m_token;
        m_token = m_lexer.Next(regexAllowed);
        if (m_token.kind == TokenKind::Invalid)
            LexicalProblem();
    }
    bool At(QStringView text) const { return m_lexer.Is(m_token, text); }
    bool AtEnd() const { return m_token.kind == TokenKind::End; }
    bool AfterDot() const { return m_lexer.Is(m_previous, u".") || m_lexer.Is(m_previous, u"?."); }
    QStringView Text(const Token& token) const { return m_lexer.TextOf(token); }
    void Edit(qsizetype at, qsizetype removed, QString inserted)
    {
        m_edits.push_back({ at, removed, std::move(inserted) });
    }
    void Problem(JsError error, qsizetype offset, bool lexical = false)
    {
        if (!m_problem)
            m_problem = SyntaxProblem { error, offset, lexical };
    }
    void LexicalProblem();

    void Statements(QStringView closing);
    void Statement();
    void EndStatement();
    void Block();
    void Header();
    void Loop(bool isDo);
    void Switch();
    void Jump(bool isBreak);
    void Try();
    void LabelledStatement();
    void FunctionAtStatement();
    void Function();
    void FunctionBody(const QString& name);
    void Expression(Until until, bool operand = true);
    bool ExpressionEnds(Until until, bool operand, int conditionals) const;
    void Name();
    void Literal();
    void ObjectLiteral();
    void Group(bool evalCall);
    bool RewriteOwnArguments();

    void PushBreakable(FrameKind kind, qsizetype start);
    bool TooDeep();
    void ResolveCrossingBreaks();

    const QString& m_text;
    JsLexer m_lexer;
    Token m_token;
    Token m_previous;
    Token m_beforePrevious;
    int m_depth = 0; // nesting of statements and expressions under way
    std::vector<SourceEdit> m_edits;
    std::optional<SyntaxProblem> m_problem;
    std::vector<Frame> m_frames;
    std::vector<Breakable> m_breakables;
    std::vector<Labelled> m_labelled;
    std::vector<CrossingBreak> m_crossing;
    QStringList m_pendingLabels; // labels read before a loop or switch
};

RewrittenSource Parser::Run(std::vector<SourceEdit>& edits, LegacySyntax::Kind kind)
{
    if (kind == LegacySyntax::Kind::FunctionBody)
        m_frames.push_back({ FrameKind::Function, -1, {}, {} });
    Advance(true);
    Statements({});
    ResolveCrossingBreaks();
    std::stable_sort(
        m_edits.begin(), m_edits.end(), [](const SourceEdit& a, const SourceEdit& b) { return a.at < b.at; });
    RewrittenSource result;
    result.problem = m_problem;
    qsizetype copied = 0;
    for (const SourceEdit& edit : m_edits) {
        Q_ASSERT(edit.at >= copied);
        if (edit.at < copied)
            continue; // never: edits stand on distinct tokens
        result.text.append(QStringView(m_text).mid(copied, edit.at - copied));
        result.text.append(edit.inserted);
        copied = edit.at + edit.removed;
    }
    result.text.append(QStringView(m_text).mid(copied));
    edits = std::move(m_edits);
    return result;
}

// Statements up to `closing` (or the end); each round consumes at least one
// token, so text the grammar here does not know cannot stall it.
void Parser::Statements(QStringView closing)
{
    while (!AtEnd() && (closing.isEmpty() || !At(closing))) {
        const qsizetype before = m_token.start;
        Statement();
        if (m_token.start == before && !AtEnd())
            Advance(true);
    }
}

void Parser::LexicalProblem()
{
    const QStringView text = Text(m_token);
    JsError error = JsError::InvalidCharacter;
    if (text.startsWith(u"/*"))
        error = JsError::UnterminatedComment;
    else if (text.startsWith(u'/'))
        error = JsError::ExpectedSlash;
    else if (text.startsWith(u'"') || text.startsWith(u'\'') || text.startsWith(u'`'))
        error = JsError::UnterminatedString;
    Problem(error, m_token.start, true);
}

bool Parser::TooDeep()
{
    if (m_depth < MaxDepth)
        return false;
    while (!AtEnd())
        Advance(false);
    return true;
}

void Parser::Statement()
{
    if (TooDeep())
        return;
    const Nesting nesting(m_depth);
    if (At(u"{")) {
        Block();
        return;
    }
    if (At(u";")) {
        Advance(true);
        return;
    }
    if (m_token.kind == TokenKind::Identifier) {
        const QStringView word = Text(m_token);
        if (word == u"if") {
            Advance(false);
            Header();
            Statement();
            if (At(u"else")) {
                Advance(true);
                Statement();
            }
            return;
        }
        if (word == u"for" || word == u"while" || word == u"do") {
            Loop(word == u"do");
            return;
        }
        if (word == u"switch") {
            Switch();
            return;
        }
        if (word == u"break" || word == u"continue") {
            Jump(word == u"break");
            return;
        }
        if (word == u"return") {
            const bool inFunction = std::any_of(m_frames.begin(), m_frames.end(),
                [](const Frame& f) { return f.kind == FrameKind::Function; });
            if (!inFunction)
                Problem(JsError::ReturnOutsideFunction, m_token.start);
            Advance(true);
            if (!m_token.newlineBefore && !At(u";") && !At(u"}"))
                Expression(Until::Statement);
            EndStatement();
            return;
        }
        if (word == u"try") {
            Try();
            return;
        }
        if (word == u"with") {
            Advance(false);
            Header();
            Statement();
            return;
        }
        if (word == u"function") {
            FunctionAtStatement();
            return;
        }
        if (m_lexer.Is(m_lexer.Peek(false), u":") && word != u"default" && word != u"case") {
            LabelledStatement();
            return;
        }
        if (word == u"throw") {
            const qsizetype at = m_token.start;
            Advance(true);
            if (m_token.newlineBefore || AtEnd())
                Problem(JsError::ThrowWithoutExpression, at);
            Expression(Until::Statement);
            EndStatement();
            return;
        }
        if (word == u"var" || word == u"const") {
            Advance(true);
            Expression(Until::Statement);
            EndStatement();
            return;
        }
    }
    Expression(Until::Statement);
    EndStatement();
}

void Parser::EndStatement()
{
    if (At(u";"))
        Advance(true);
}

void Parser::Block()
{
    Advance(true);
    Statements(u"}");
    if (At(u"}"))
        Advance(true);
}

// A parenthesized head (if, while, switch, with, catch); the statement after
// it may start with a regular expression.
void Parser::Header()
{
    if (!At(u"("))
        return;
    Advance(true);
    Expression(Until::Group);
    if (At(u")"))
        Advance(true);
}

void Parser::Loop(bool isDo)
{
    PushBreakable(FrameKind::Loop, m_token.start);
    if (isDo) {
        Advance(true);
        Statement();
        m_frames.pop_back();
        if (At(u"while")) {
            Advance(false);
            Header();
        }
        EndStatement();
        return;
    }
    Advance(false);
    if (At(u"await") || At(u"each"))
        Advance(false);
    Header();
    Statement();
    m_frames.pop_back();
}

void Parser::Switch()
{
    const qsizetype start = m_token.start;
    const QStringList labels = std::exchange(m_pendingLabels, {});
    Advance(false);
    Header();
    m_pendingLabels = labels;
    PushBreakable(FrameKind::Switch, start);
    if (At(u"{")) {
        Advance(true);
        while (!AtEnd() && !At(u"}")) {
            const qsizetype before = m_token.start;
            if (At(u"case")) {
                Advance(true);
                Expression(Until::CaseLabel);
                if (At(u":"))
                    Advance(true);
            } else if (At(u"default") && m_lexer.Is(m_lexer.Peek(false), u":")) {
                Advance(false);
                Advance(true);
            } else {
                Statement();
            }
            if (m_token.start == before && !AtEnd())
                Advance(true);
        }
        if (At(u"}"))
            Advance(true);
    }
    m_frames.pop_back();
}

void Parser::PushBreakable(FrameKind kind, qsizetype start)
{
    Breakable breakable;
    breakable.start = start;
    if (!m_pendingLabels.isEmpty())
        breakable.label = m_pendingLabels.front();
    m_breakables.push_back(breakable);
    m_frames.push_back({ kind, static_cast<int>(m_breakables.size()) - 1, m_pendingLabels, {} });
    m_pendingLabels.clear();
}

void Parser::Jump(bool isBreak)
{
    const Token keyword = m_token;
    Advance(false);
    if (m_token.kind == TokenKind::Identifier && !m_token.newlineBefore) {
        const QString label = Text(m_token).toString();
        bool found = false;
        for (auto frame = m_frames.rbegin(); frame != m_frames.rend() && frame->kind != FrameKind::Function;
             ++frame) {
            if (frame->labels.contains(label)) {
                found = true;
                if (frame->kind == FrameKind::Labelled)
                    m_labelled[frame->record].named = true;
                break;
            }
        }
        if (!found)
            Problem(JsError::LabelNotFound, m_token.start);
        Advance(true);
        EndStatement();
        return;
    }
    std::vector<int> crossed;
    const Frame* target = nullptr;
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend() && frame->kind != FrameKind::Function;
         ++frame) {
        if (frame->kind == FrameKind::Loop || (isBreak && frame->kind == FrameKind::Switch)) {
            target = &*frame;
            break;
        }
        if (frame->kind == FrameKind::Labelled)
            crossed.push_back(frame->record);
    }
    if (!target)
        Problem(isBreak ? JsError::BreakOutsideLoop : JsError::ContinueOutsideLoop, keyword.start);
    else if (isBreak && !crossed.empty())
        m_crossing.push_back({ keyword.End(), target->record, std::move(crossed) });
    EndStatement();
}

void Parser::Try()
{
    Advance(false);
    if (At(u"{"))
        Block();
    if (At(u"catch")) {
        Advance(false);
        QString name;
        if (At(u"(")) {
            Advance(false);
            if (m_token.kind == TokenKind::Identifier && m_lexer.Is(m_lexer.Peek(false), u")")) {
                name = Text(m_token) == u"let" ? LetAlias : Text(m_token).toString();
                if (Text(m_token) == u"let")
                    Edit(m_token.start, m_token.length, LetAlias);
                Advance(false);
            } else {
                Expression(Until::Group);
            }
            if (At(u")"))
                Advance(false);
        }
        if (At(u"{")) {
            // The caught value becomes JScript's error before the block sees it.
            if (!name.isEmpty())
                Edit(m_token.End(), 0, u"%1=%2(%1);"_s.arg(name, LegacySyntax::CaughtHelperName()));
            Block();
        }
    }
    if (At(u"finally")) {
        Advance(false);
        if (At(u"{"))
            Block();
    }
}

void Parser::LabelledStatement()
{
    Labelled labelled;
    QStringList names;
    while (m_token.kind == TokenKind::Identifier && m_lexer.Is(m_lexer.Peek(false), u":")) {
        names.append(Text(m_token).toString());
        const qsizetype labelAt = m_token.start;
        labelled.labelLengths.push_back(m_token.length);
        Advance(false);
        labelled.labels.emplace_back(labelAt, m_token.start);
        Advance(true);
    }
    if (At(u"for") || At(u"while") || At(u"do") || At(u"switch")) {
        m_pendingLabels = names;
        Statement();
        return;
    }
    m_labelled.push_back(std::move(labelled));
    m_frames.push_back({ FrameKind::Labelled, static_cast<int>(m_labelled.size()) - 1, names, {} });
    Statement();
    m_frames.pop_back();
}

// An unlabelled break inside a labelled statement must leave its loop, as in
// JScript: a label nothing names goes (blanked, so columns stay); otherwise
// the break names its loop, which gets a label when it has none.
void Parser::ResolveCrossingBreaks()
{
    int given = 0;
    for (const CrossingBreak& crossing : m_crossing) {
        const bool anyNamed = std::any_of(crossing.labelled.begin(), crossing.labelled.end(),
            [this](int index) { return m_labelled[index].named; });
        if (!anyNamed)
            continue;
        Breakable& breakable = m_breakables[crossing.breakable];
        if (breakable.label.isEmpty()) {
            breakable.label = LoopLabelPrefix + QString::number(++given);
            breakable.labelGiven = true;
            Edit(breakable.start, 0, breakable.label + u": "_s);
        }
        Edit(crossing.after, 0, u' ' + breakable.label);
    }
    std::vector<bool> blanked(m_labelled.size(), false);
    for (const CrossingBreak& crossing : m_crossing) {
        for (int index : crossing.labelled) {
            if (m_labelled[index].named || blanked[index])
                continue;
            blanked[index] = true;
            const Labelled& labelled = m_labelled[index];
            for (std::size_t i = 0; i < labelled.labels.size(); ++i) {
                const auto [labelAt, colonAt] = labelled.labels[i];
                Edit(labelAt, labelled.labelLengths[i], QString(labelled.labelLengths[i], u' '));
                Edit(colonAt, 1, u" "_s);
            }
        }
    }
}

void Parser::FunctionAtStatement()
{
    const bool anonymous = m_lexer.Is(m_lexer.Peek(false), u"(");
    if (!anonymous) {
        Function();
        if (At(u"}"))
            Advance(true);
        return;
    }
    // JScript runs a function expression standing as a statement; the engine
    // underneath wants it in parentheses.
    const qsizetype start = m_token.start;
    Function();
    Edit(start, 0, u"("_s);
    Edit(At(u"}") ? m_token.End() : m_token.start, 0, u")"_s);
    if (At(u"}"))
        Advance(false);
    Expression(Until::Statement, false);
    EndStatement();
}

// From `function` to its body's closing brace, which stays current.
void Parser::Function()
{
    Advance(false);
    if (At(u"*"))
        Advance(false);
    QString name;
    if (m_token.kind == TokenKind::Identifier) {
        name = Text(m_token).toString();
        if (name == u"let")
            Edit(m_token.start, m_token.length, LetAlias);
        Advance(false);
    }
    if (At(u"(")) {
        Advance(false);
        Expression(Until::Group);
        if (At(u")"))
            Advance(false);
    }
    if (At(u"{"))
        FunctionBody(name);
}

// From the opening brace to the closing one, which stays current.
void Parser::FunctionBody(const QString& name)
{
    const std::vector<Frame> outer = std::exchange(m_frames, {});
    const QStringList pending = std::exchange(m_pendingLabels, {});
    m_frames.push_back({ FrameKind::Function, -1, {}, name });
    Advance(true);
    Statements(u"}");
    m_frames = outer;
    m_pendingLabels = pending;
}

bool Parser::ExpressionEnds(Until until, bool operand, int conditionals) const
{
    if (AtEnd())
        return true;
    if (m_token.kind == TokenKind::Punctuator) {
        const QStringView p = Text(m_token);
        if (p == u")" || p == u"]" || p == u"}")
            return true;
        if (p == u";" && until != Until::Group)
            return true;
        if (p == u"," && until == Until::Property)
            return true;
        if (p == u":" && until == Until::CaseLabel && conditionals == 0)
            return true;
    }
    if (until != Until::Statement || !m_token.newlineBefore || operand)
        return false;
    // A line end ends the statement unless the next token can only go on
    // with the expression.
    if (m_token.kind == TokenKind::Punctuator) {
        const QStringView p = Text(m_token);
        return p == u"++" || p == u"--" || p == u"{" || p == u"!" || p == u"~";
    }
    return !(m_lexer.Is(m_token, u"in") || m_lexer.Is(m_token, u"instanceof")
        || m_token.kind == TokenKind::Template);
}

void Parser::Expression(Until until, bool operand)
{
    if (TooDeep())
        return;
    const Nesting nesting(m_depth);
    int conditionals = 0;
    while (!ExpressionEnds(until, operand, conditionals)) {
        switch (m_token.kind) {
        case TokenKind::Identifier: {
            const QStringView word = Text(m_token);
            if (word == u"function" && !AfterDot()) {
                Function();
                if (At(u"}"))
                    Advance(false);
                operand = false;
            } else if (!AfterDot()
                && (word == u"typeof" || word == u"void" || word == u"delete" || word == u"new"
                    || word == u"in" || word == u"instanceof" || word == u"yield" || word == u"await"
                    || word == u"return" || word == u"throw" || word == u"case")) {
                Advance(true);
                operand = true;
            } else {
                Name();
                operand = false;
            }
            break;
        }
        case TokenKind::Number:
        case TokenKind::String:
            Literal();
            Advance(false);
            operand = false;
            break;
        case TokenKind::Punctuator: {
            const QStringView p = Text(m_token);
            if (p == u"(") {
                const bool evalCall = !operand && m_lexer.Is(m_previous, u"eval")
                    && !m_lexer.Is(m_beforePrevious, u".") && !m_lexer.Is(m_beforePrevious, u"?.");
                Group(evalCall);
                operand = false;
                // A body after a parameter list: a method or accessor.
                if (At(u"{") && !m_token.newlineBefore) {
                    FunctionBody({});
                    if (At(u"}"))
                        Advance(false);
                }
            } else if (p == u"[") {
                Advance(true);
                Expression(Until::Group);
                if (At(u"]"))
                    Advance(false);
                operand = false;
            } else if (p == u"{") {
                if (m_lexer.Is(m_previous, u"=>"))
                    FunctionBody({});
                else
                    ObjectLiteral();
                if (At(u"}"))
                    Advance(false);
                operand = false;
            } else if (p == u"." || p == u"?.") {
                Advance(false);
                if (m_token.kind == TokenKind::Identifier)
                    Advance(false);
                operand = false;
            } else if (p == u"++" || p == u"--") {
                Advance(operand);
            } else {
                if (p == u"?")
                    ++conditionals;
                else if (p == u":" && conditionals > 0)
                    --conditionals;
                Advance(true);
                operand = true;
            }
            break;
        }
        default: // regular expressions, templates, text the grammar here does not know
            Advance(false);
            operand = false;
            break;
        }
    }
}

// A name in an expression; it is current and gets consumed.
void Parser::Name()
{
    if (AfterDot()) {
        Advance(false);
        return;
    }
    if (RewriteOwnArguments())
        return;
    if (Text(m_token) == u"let") {
        // `let x`, `let [a]`, `let {a}` declare (the engine's own `let`);
        // anything else uses a variable called let, as JScript has no such word.
        const Token next = m_lexer.Peek(false);
        const bool declares = next.kind == TokenKind::Identifier
            ? !m_lexer.Is(next, u"in") && !m_lexer.Is(next, u"instanceof")
            : m_lexer.Is(next, u"[") || m_lexer.Is(next, u"{");
        if (!declares)
            Edit(m_token.start, m_token.length, LetAlias);
    }
    Advance(false);
}

// `f.arguments` inside the function f is that call's arguments in JScript;
// the engine underneath refuses the property, so the text says `arguments`
// (padded, on the same line, so columns stay).
bool Parser::RewriteOwnArguments()
{
    // A function body starts a fresh frame stack, so the first frame is the
    // innermost function.
    if (m_frames.empty() || m_frames.front().kind != FrameKind::Function
        || m_frames.front().functionName.isEmpty() || Text(m_token) != m_frames.front().functionName)
        return false;
    JsLexer probe(QStringView(m_text).mid(m_token.End()));
    const Token dot = probe.Next(false);
    const Token property = probe.Next(false);
    if (!probe.Is(dot, u".") || dot.newlineBefore || property.newlineBefore
        || probe.TextOf(property) != u"arguments")
        return false;
    const qsizetype end = m_token.End() + property.End();
    Edit(m_token.start, end - m_token.start, QString(end - m_token.start - 9, u' ') + u"arguments"_s);
    Advance(false); // the dot
    Advance(false); // `arguments`
    Advance(false);
    return true;
}

void Parser::Literal()
{
    const QStringView text = Text(m_token);
    QString replacement = m_token.kind == TokenKind::Number ? LegacyNumberText(text) : LegacyStringText(text);
    if (replacement.isEmpty())
        return;
    // A member access right after an octal number needs parentheses (010.x).
    if (m_token.kind == TokenKind::Number && m_token.End() < m_text.size() && m_text[m_token.End()] == u'.')
        replacement = u'(' + replacement + u')';
    if (replacement.size() < text.size())
        replacement.prepend(QString(text.size() - replacement.size(), u' '));
    Edit(m_token.start, m_token.length, replacement);
}

// From `(` past `)`. The argument of a direct `eval` goes through the source
// helper, so evaluated text gets the same pass.
void Parser::Group(bool evalCall)
{
    if (evalCall)
        Edit(m_token.End(), 0, LegacySyntax::SourceHelperName() + u'(');
    Advance(true);
    Expression(Until::Group);
    if (At(u")")) {
        if (evalCall)
            Edit(m_token.start, 0, u")"_s);
        Advance(false);
    }
}

// From `{` to `}`, which stays current: object literals and class bodies.
// Keys are names of properties, never variables.
void Parser::ObjectLiteral()
{
    Advance(false);
    while (!AtEnd() && !At(u"}")) {
        const qsizetype before = m_token.start;
        while (m_token.kind == TokenKind::Identifier
            && (At(u"get") || At(u"set") || At(u"static") || At(u"async"))) {
            const Token next = m_lexer.Peek(false);
            if (m_lexer.Is(next, u":") || m_lexer.Is(next, u"(") || m_lexer.Is(next, u",")
                || m_lexer.Is(next, u"}") || m_lexer.Is(next, u"="))
                break;
            Advance(false);
        }
        if (At(u"*"))
            Advance(false);
        if (At(u"[")) {
            Advance(true);
            Expression(Until::Group);
            if (At(u"]"))
                Advance(false);
        } else if (At(u"...")) {
            Advance(true);
            Expression(Until::Property);
        } else if (m_token.kind == TokenKind::Number || m_token.kind == TokenKind::String) {
            Literal();
            Advance(false);
        } else if (m_token.kind == TokenKind::Identifier) {
            Advance(false);
        }
        if (At(u":") || At(u"=")) {
            Advance(true);
            Expression(Until::Property);
        } else if (At(u"(")) {
            Group(false);
            if (At(u"{")) {
                FunctionBody({});
                if (At(u"}"))
                    Advance(false);
            }
        }
        if (At(u",") || At(u";"))
            Advance(false);
        else if (!At(u"}") && m_token.start == before)
            Advance(false);
        else if (!At(u"}"))
            Expression(Until::Property);
    }
}

} // namespace

qsizetype RewrittenSource::OriginalOffset(qsizetype offset) const
{
    qsizetype shift = 0;
    for (const SourceEdit& edit : m_edits) {
        const qsizetype start = edit.at + shift;
        if (offset < start)
            break;
        if (offset < start + edit.inserted.size())
            return edit.at + std::min(offset - start, edit.removed);
        shift += edit.inserted.size() - edit.removed;
    }
    return offset - shift;
}

int RewrittenSource::OriginalColumn(const QString& original, int line, int column) const
{
    auto lineStart = [line](const QString& text) -> qsizetype {
        int current = 0;
        for (qsizetype i = 0; i < text.size() && current < line; ++i) {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (JsLexer::IsLineTerminator(text[i]) && ++current == line)
                return i + 1;
        }
        return current == line ? 0 : -1;
    };
    const qsizetype rewrittenStart = lineStart(text);
    const qsizetype originalStart = lineStart(original);
    if (rewrittenStart < 0 || originalStart < 0)
        return column;
    return static_cast<int>(std::max<qsizetype>(0, OriginalOffset(rewrittenStart + column) - originalStart));
}

RewrittenSource LegacySyntax::Rewrite(const QString& text, Kind kind)
{
    std::vector<SourceEdit> edits;
    Parser parser(text);
    RewrittenSource result = parser.Run(edits, kind);
    result.m_edits = std::move(edits);
    return result;
}

QString LegacySyntax::CaughtHelperName()
{
    return u"__jscriptCaught"_s;
}

QString LegacySyntax::SourceHelperName()
{
    return u"__jscriptSource"_s;
}

} // namespace engines
