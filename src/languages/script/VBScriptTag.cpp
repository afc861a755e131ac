/*
 * Colours VBScript code in one pass along the line and chooses the indent of its lines. Scan moves
 * the position in the shared scan context until the line is used up or the end text stands there;
 * comments and strings become tags of their own that continue the scan, words are looked up in the
 * keyword map, and the region's background is set last. Comment openers are asked for through a
 * virtual method, but only at units that PlainVBScriptUnits does not mark as plain.
 */
#include "languages/script/VBScriptTag.h"

#include "languages/ColorClass.h"
#include "languages/KeywordMap.h"
#include "languages/MarkupScanning.h"
#include "languages/ScannerTags.h"
#include "languages/script/JavaScriptIndent.h"
#include "languages/script/JavaScriptTag.h"
#include "languages/script/VBScriptIndent.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <array>

using namespace Qt::StringLiterals;
using platform::RuntimeClass;

const RuntimeClass CVBScriptCodeTag::classCVBScriptCodeTag { "CVBScriptCodeTag",
    RuntimeClass::NotSerializable, &CSyntaxTag::classCSyntaxTag, nullptr };

CVBScriptCodeTag::CVBScriptCodeTag(
    CTextLine* line, int column, qint16 textLength, const CKeywordMap* keywordMap, CSharedText endText)
    : CSyntaxTag(line, column, VBSCRIPTTAG, textLength)
    , m_endText(std::move(endText))
    , m_keywordMap(keywordMap)
{
    m_isMultiLine = true;
}

namespace {

// ASCII units that start nothing a VBScript scan makes: no word, string or
// comment, and no comment opener of a subclass (those start with "<", "-" or
// ":"). Operators, brackets and digits are most of the units between words.
constexpr auto PlainVBScriptUnits = [] {
    std::array<bool, 128> plain {};
    for (char16_t u = 0x01; u < 0x7F; ++u)
        plain[u] = !((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'));
    // Clearing a unit here sends it to the full tests in Scan. An override of
    // MatchLineCommentStart that accepts another first unit needs it cleared as well, or its
    // opener is stepped over.
    for (char16_t u : { u'\'', u'"', u'<', u'-', u':' })
        plain[u] = false;
    return plain;
}();

} // namespace

void CVBScriptCodeTag::Scan(CScanContext& context, bool)
{
    // The end text is asked for only where its first unit stands.
    const QChar endStart = m_endText.isEmpty() ? QChar() : QStringView(m_endText).front();
    while (!context.AtEnd()) {
        const QChar c = context.Current();
        // The end is tested before the shortcut for plain units, since its first unit may be a
        // plain one, like the "%" of "%>"; the other order would walk past it.
        if (!endStart.isNull() && CScanContext::FirstUnitsMayMatch(c, endStart, Qt::CaseInsensitive)
            && MatchEnd(context) >= 0)
            break;
        const int pos = context.m_pos;
        if (c.unicode() < 128 && PlainVBScriptUnits[c.unicode()]) {
            ++context.m_pos;
            continue;
        }
        // Keeps "rem" in the middle of a name from opening a comment.
        const bool wordStart = pos == 0 || !markup::IsIdentifierChar(context.At(pos - 1));
        QString commentText;
        // Comments are tried before words because REM consists of letters and would otherwise be
        // read as a keyword. For an apostrophe the matcher is not called, so its text is filled in
        // here.
        if (c == u'\'' || MatchLineCommentStart(context.Rest(), commentText, wordStart)) {
            if (c == u'\'')
                commentText = u"'"_s;
            markup::InsertAndScan(this,
                new CEolCommentTag(pos, context.m_line, qint16(commentText.size()), commentText, false),
                context);
        } else if (markup::IsLetter(c)) {
            markup::ScanLowerKeyword(m_keywordMap, context);
        } else if (c == u'"') {
            markup::InsertAndScan(
                this, new CStringTag(context.m_line, pos, 1, u'"', false, nullptr, QChar()), context);
        } else {
            context.m_pos = context.NextCharacter(pos);
        }
    }
    // The loop also stops at the end of the line, so the end text is tested once more; without it
    // no close tag is made and the region stays open.
    CSyntaxTag* close = MatchEnd(context) >= 0 ? CreateCloseTag(context, false) : nullptr;
    context.ColorRegionBetweenTags(this, close, ScriptBackgroundClass(context.m_editor));
}

// Answers where the end text begins, not the position behind it.
int CVBScriptCodeTag::MatchEnd(CScanContext& context)
{
    if (m_endText.isEmpty())
        return -1;
    return context.StartsWithAt(context.m_pos, m_endText, Qt::CaseInsensitive) ? context.m_pos : -1;
}

bool CVBScriptCodeTag::MatchLineCommentStart(QStringView text, QString& commentText, bool atWordStart)
{
    commentText.clear();
    if (MatchPageCommentStart(text, commentText, false))
        return true;
    if (text.startsWith(u"::")) {
        commentText = u"::"_s;
        return true;
    }
    // REM is a comment only as a word of its own (REMOVE is a name), in any case.
    if (atWordStart && text.size() >= 3 && text.first(3).compare(u"rem", Qt::CaseInsensitive) == 0
        && (text.size() == 3 || !markup::IsIdentifierChar(text[3]))) {
        commentText = text.first(3).toString();
        return true;
    }
    return false;
}

// No closers are known here, but the text is cleared so that a caller does not keep an earlier
// one.
bool CVBScriptCodeTag::MatchCommentCloser(QStringView, QString& commentText)
{
    commentText.clear();
    return false;
}

int CVBScriptCodeTag::GetIndent(CScanSite* editor, const CTextPos*, CTextLine* line, bool, QChar)
{
    // A line that begins with the end text lines up with the line of the opening tag: with that at
    // level 2 it gets 2, while code in the block gets at least 3.
    if (m_endText.isEmpty() || !line || !StartsWithEndText(*line, 0, m_endText))
        return ComputeVBScriptIndent(line, this, editor);
    const int width = editor ? editor->TabSettings().indentWidth : 4;
    return m_line ? IndentColumns(m_line->Text(), nullptr, width, false) : 0;
}
