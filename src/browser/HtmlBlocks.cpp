/*
 * Cuts an HTML text into consecutive blocks by jumping from one '<' to the next and finding where
 * the construct there ends. SplitHtmlBlocks drives the loop and FindHtmlBlockEnd finds the end
 * from a table of openings and endings. IsVerbatimHtmlBlock consults the same table, so splitting
 * and classifying agree on what is one unit. The first ending found closes a construct, even where
 * it stands in a quoted text.
 */
#include "browser/HtmlBlocks.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// A construct that begins with `opening` ends behind `ending`, or, for an
// element, behind the '>' after its end tag.
struct CBlockRule {
    QStringView opening;
    Qt::CaseSensitivity openingCase;
    QStringView ending;
    bool elementEnd; // `ending` is the end tag's start; the block ends behind the '>' after it
};

// No opening here is a prefix of another, so the order of the rows does not decide which one
// matches. A longer opening added beside a shorter one must stand before it.
constexpr std::array Rules {
    CBlockRule { u"<!--", Qt::CaseSensitive, u"-->", false },
    CBlockRule { u"<!DOCTYPE", Qt::CaseSensitive, u">", false },
    CBlockRule { u"<![", Qt::CaseInsensitive, u"]>", false },
    CBlockRule { u"<%", Qt::CaseSensitive, u"%>", false },
    CBlockRule { u"<?", Qt::CaseInsensitive, u"?>", false },
    CBlockRule { u"<jsp", Qt::CaseInsensitive, u"</jsp", true },
    CBlockRule { u"<script", Qt::CaseInsensitive, u"</script", true },
    CBlockRule { u"<lxslt:script", Qt::CaseInsensitive, u"</lxslt:script", true },
    CBlockRule { u"<msxsl:script", Qt::CaseInsensitive, u"</msxsl:script", true },
    CBlockRule { u"<server", Qt::CaseInsensitive, u"</server", true },
    CBlockRule { u"<webaccess", Qt::CaseInsensitive, u"</webaccess", true },
    CBlockRule { u"<style", Qt::CaseInsensitive, u"</style", true },
    CBlockRule { u"<textarea", Qt::CaseInsensitive, u"</textarea", true },
};

// "<pre" followed by a blank or '>': "<prefix>" is another element.
bool IsPreStart(QStringView rest)
{
    // The length test keeps rest[4] inside the text; a bare "<pre" at the very end counts as an
    // ordinary tag.
    if (!rest.startsWith(u"<pre", Qt::CaseInsensitive) || rest.size() < 5)
        return false;
    const QChar next = rest[4];
    return next == u'>' || next.isSpace();
}

const CBlockRule* RuleFor(QStringView rest)
{
    for (const CBlockRule& rule : Rules) {
        if (rest.startsWith(rule.opening, rule.openingCase))
            return &rule;
    }
    return nullptr;
}

} // namespace

qsizetype SkipPastMarker(QStringView text, qsizetype at, QStringView marker)
{
    const qsizetype found = text.indexOf(marker, at, Qt::CaseInsensitive);
    return found < 0 ? text.size() : found + marker.size();
}

qsizetype FindHtmlBlockEnd(QStringView text, qsizetype at)
{
    const QStringView rest = text.mid(at);
    if (IsPreStart(rest))
        return SkipPastMarker(text, SkipPastMarker(text, at + 1, u"</pre"), u">");
    const CBlockRule* rule = RuleFor(rest);
    if (!rule)
        return SkipPastMarker(text, at + 1, u">");
    // The search starts behind the opening, so its own characters cannot close it: the "-->"
    // inside "<!-->" does not end that comment.
    const qsizetype afterOpening = at + rule->opening.size();
    if (!rule->elementEnd)
        return SkipPastMarker(text, afterOpening, rule->ending);
    // For "<style>a</style >b" the inner call stops behind "</style" and the outer one behind the
    // '>'.
    return SkipPastMarker(text, SkipPastMarker(text, afterOpening, rule->ending), u">");
}

std::vector<CHtmlBlock> SplitHtmlBlocks(QStringView text)
{
    std::vector<CHtmlBlock> blocks;
    // About one block in twenty characters in common pages.
    blocks.reserve(std::size_t(text.size() / 20));
    // Text before runStart is already in blocks. "a<b>c" gives (0, 1), (1, 3) and (4, 1).
    qsizetype runStart = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        at = text.indexOf(u'<', at);
        if (at < 0)
            break;
        if (at > runStart)
            blocks.push_back({ runStart, at - runStart });
        const qsizetype end = FindHtmlBlockEnd(text, at);
        blocks.push_back({ at, end - at });
        at = runStart = end;
    }
    if (runStart < text.size())
        blocks.push_back({ runStart, text.size() - runStart });
    return blocks;
}

bool IsVerbatimHtmlBlock(QStringView block)
{
    if (!block.startsWith(u'<'))
        return false;
    return IsPreStart(block) || RuleFor(block) != nullptr;
}
