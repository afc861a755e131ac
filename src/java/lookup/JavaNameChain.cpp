/*
 * Turns the Java text before a caret into the names of the expression that ends there.
 * BuildNameChain strips a trailing dot and enclosing brackets, has ChainWords cut the rest into
 * words with the Java lexer, and walks these from the end until something stops the chain. The two
 * offset searches work on raw characters instead and share SkipNonCode, so a bracket or semicolon
 * in a comment or literal does not count.
 */
#include "java/lookup/JavaNameChain.h"

#include "java/parser/JavaLexer.h"
#include "java/parser/JavaTokens.h"
#include "platform/grammar/ParseToken.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int NewKeyword = 286;
constexpr int ImplementsKeyword = 279;

// Where the lexical scan stands: comments and literals are passed over by
// every search here, as they are no code.
qsizetype SkipNonCode(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    const QChar next = at + 1 < text.size() ? text[at + 1] : QChar();
    if (c == u'/' && next == u'/') {
        const qsizetype end = text.indexOf(u'\n', at);
        return end < 0 ? text.size() : end;
    }
    if (c == u'/' && next == u'*') {
        const qsizetype end = text.indexOf(u"*/", at + 2);
        return end < 0 ? text.size() : end + 2;
    }
    if (c == u'"' || c == u'\'') {
        qsizetype i = at + 1;
        // A backslash takes the next character with it, so an escaped quote does not end the
        // literal. An unclosed literal ends at its line break. The step of two can pass the end of
        // the text, hence the clamp below.
        while (i < text.size() && text[i] != c && text[i] != u'\n')
            i += text[i] == u'\\' ? 2 : 1;
        return std::min(i + 1, text.size());
    }
    // An unchanged offset tells the callers that this character is code.
    return at;
}

bool IsChainBreak(int code)
{
    static const QByteArray Breaks = "*+-&%^!><,=:?"_ba;
    if (code > 0 && code < 128)
        return Breaks.contains(char(code));
    return code == JavaToken::Assert || code == ImplementsKeyword || code == JavaToken::ColonColon
        || (code >= JavaToken::PlusPlus && code <= JavaToken::OrAssign);
}

// The words of the text that the chain is read from.
QStringList ChainWords(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    CParseToken slot;
    CJavaLexState state(bytes.constData(), nullptr, &slot);
    QStringList words;
    int typeArguments = 0;
    for (int code = JavaNextToken(&state); code > 0; code = JavaNextToken(&state)) {
        // Type arguments are left out whole, nested ones too; a comma between them would otherwise
        // break the chain.
        if (code == JavaToken::TypeArgsOpen) {
            ++typeArguments;
        } else if (code == JavaToken::TypeArgsClose) {
            typeArguments = std::max(0, typeArguments - 1);
        } else if (typeArguments > 0) {
            continue;
        } else if (code == '(' || code == ')') {
            words << QString(QChar(code));
        } else if (code == NewKeyword) {
            words << u"new"_s;
        } else if (IsChainBreak(code)) {
            words << u"*"_s;
        } else if (code == JavaToken::This || code == JavaToken::Super || code == JavaToken::Identifier) {
            words << QString::fromUtf8(slot.rawText, slot.rawLength);
        }
    }
    return words;
}

// Drops the first bracketed group after `from`; false when there is none.
bool DropGroupAfter(QStringList& words, qsizetype from)
{
    const qsizetype open = words.indexOf(u"("_s, from + 1);
    if (open < 0)
        return false;
    int depth = 0;
    for (qsizetype i = open; i < words.size(); ++i) {
        if (words[i] == u"(")
            ++depth;
        else if (words[i] == u")" && --depth == 0) {
            // Only the two brackets go, the words between them stay. The close goes first, as
            // removing the open one would shift its index.
            words.removeAt(i);
            words.removeAt(open);
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<qsizetype> FindMatchingClose(QStringView text, QChar close, QChar open)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (const qsizetype skipped = SkipNonCode(text, i); skipped != i) {
            i = skipped;
            continue;
        }
        if (text[i] == open) {
            ++count;
        } else if (text[i] == close) {
            if (count == 1)
                return i;
            --count;
        }
        ++i;
    }
    return std::nullopt;
}

std::optional<qsizetype> FindStatementStart(QStringView text, qsizetype caret)
{
    caret = std::min(caret, text.size());
    std::optional<qsizetype> start;
    for (qsizetype i = 0; i < caret;) {
        // The scan runs forward from the start of the text, because only that way is it known
        // whether a character lies inside a comment or literal.
        if (const qsizetype skipped = SkipNonCode(text, i); skipped != i) {
            i = skipped;
            continue;
        }
        if (text[i] == u'{' || text[i] == u';')
            start = i;
        ++i;
    }
    return start;
}

QStringList BuildNameChain(const QString& statementText)
{
    QString text = statementText.trimmed();
    if (text.endsWith(u'.'))
        text = text.chopped(1).trimmed();
    while (text.startsWith(u'(')) {
        // Brackets come off only when the first one closes at the very last character: ((a.b))
        // becomes a.b, while (a).b stays.
        const std::optional<qsizetype> close = FindMatchingClose(text, u')', u'(');
        if (!close || *close != text.size() - 1)
            break;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    QStringList words = ChainWords(text);
    QStringList chain;
    int depth = 0;
    for (qsizetype i = words.size() - 1; i >= 0; --i) {
        const QString& word = words[i];
        if (word == u")") {
            ++depth;
        } else if (word == u"(") {
            if (depth > 0) {
                --depth;
                continue;
            }
            // This open bracket has no close. In foo((a) no name is collected yet, as the inner
            // brackets hid a; they are dropped and the second walk gives a. Each round removes two
            // words, so the repeats come to an end.
            if (!chain.isEmpty() || !DropGroupAfter(words, i))
                break;
            i = words.size(); // the walk starts again from the end
        } else if (depth == 0) {
            // Breaks count only outside brackets: x + a.f(1, b) gives a, f.
            if (word == u"*")
                break;
            chain.prepend(word);
            if (word == u"new")
                break;
        }
    }
    return chain;
}
