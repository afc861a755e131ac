#include "browser/VisualSourceSync.h"

#include "browser/HtmlBlocks.h"

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct CBlockRun {
    QStringView text;
    std::vector<CHtmlBlock> blocks;

    QStringView At(std::size_t index) const { return text.mid(blocks[index].start, blocks[index].length); }
    std::size_t Size() const noexcept { return blocks.size(); }
};

CBlockRun Blocks(QStringView text)
{
    return { text, SplitHtmlBlocks(text) };
}

// The name of a tag block with its '/' for an end tag, in lower case.
QString TagName(QStringView block)
{
    qsizetype at = 1;
    QString name;
    if (at < block.size() && block[at] == u'/')
        name += block[at++];
    while (at < block.size() && !block[at].isSpace() && block[at] != u'>' && block[at] != u'/')
        name += block[at++].toLower();
    return name;
}

// Text as the page shows it: references decoded and white space collapsed,
// so that the source's spelling and the engine's compare equal.
QString ShownText(QStringView text)
{
    QString decoded = text.toString();
    decoded.replace(u"&nbsp;"_s, QString(QChar(0xA0)))
        .replace(u"&#160;"_s, QString(QChar(0xA0)))
        .replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&quot;"_s, u"\""_s)
        .replace(u"&amp;"_s, u"&"_s);
    return decoded.simplified();
}

// What a block is, for matching the source against the engine's baseline.
QString KindOf(QStringView block)
{
    if (!block.startsWith(u'<'))
        return u"text:"_s + ShownText(block);
    if (block.startsWith(u"<!--"))
        return block.toString();
    if (IsVerbatimHtmlBlock(block))
        return u"verbatim:"_s + TagName(block);
    return u"tag:"_s + TagName(block);
}

bool SameKind(QStringView a, QStringView b)
{
    return a == b || KindOf(a) == KindOf(b);
}

bool IsServerBlock(QStringView block)
{
    return block.startsWith(u"<%") || block.startsWith(u"<?")
        || block.startsWith(u"<jsp", Qt::CaseInsensitive)
        || block.startsWith(u"<server", Qt::CaseInsensitive);
}

// The tag's name in the case asked for; only ASCII letters change.
QString CasedTag(QStringView block, TagCase tagCase)
{
    QString out = block.toString();
    qsizetype at = 1;
    while (at < out.size() && out[at].isPunct())
        ++at;
    if (at < out.size() && out[at].isSpace())
        return out;
    for (; at < out.size() && !out[at].isSpace() && out[at] != u'>'; ++at) {
        const char16_t c = out[at].unicode();
        if (c < 0x80)
            out[at] = tagCase == TagCase::Upper ? QChar(c).toUpper() : QChar(c).toLower();
    }
    return out;
}

// Elements the page lays out on lines of their own: white space before
// their start tags shows nothing, so a line break may stand there.
constexpr QStringView LineElements[]
    = { u"address", u"article", u"aside", u"blockquote", u"caption", u"center", u"dd", u"details", u"dir",
          u"div", u"dl", u"dt", u"fieldset", u"figcaption", u"figure", u"footer", u"form", u"h1", u"h2",
          u"h3", u"h4", u"h5", u"h6", u"header", u"hr", u"li", u"main", u"menu", u"nav", u"ol", u"p", u"pre",
          u"section", u"table", u"tbody", u"td", u"tfoot", u"th", u"thead", u"tr", u"ul" };

bool StartsLineElement(QStringView block)
{
    if (!block.startsWith(u'<'))
        return false;
    const QString name = TagName(block); // an end tag's keeps its '/' and so is none of them
    return std::find(std::begin(LineElements), std::end(LineElements), name) != std::end(LineElements);
}

// Whether the line of the text that holds the offset has anything but
// white space before it.
bool LineHasTextBefore(QStringView text, qsizetype offset)
{
    for (qsizetype at = offset - 1; at >= 0 && text[at] != u'\n'; --at) {
        if (!text[at].isSpace())
            return true;
    }
    return false;
}

// Where a re-flowed run goes. InPlace: over source blocks of the same kinds,
// on the lines the source has for them. Otherwise the run brings blocks new
// to the source, and each line element in it starts a line of its own when
// something stands before it on its line; NewAfterText when the source line
// the run joins holds something already.
enum class RunPlace { InPlace, NewAfterText, NewOnBlankLine };

// The engine's text for a run of blocks, as it goes into the source. Text and
// inline tags never get a line break before them: it would show in the page
// as a space.
QString Reflowed(const CBlockRun& run, std::size_t first, std::size_t end, TagCase tagCase, RunPlace place)
{
    QString out;
    int written = 0; // characters other than white space since the last line break
    // Whether text, an inline tag or a verbatim block stands on the output
    // line. A line element's start tag or an end tag alone does not count:
    // the engine's "</p><p>" where it closed a paragraph, or "<ul><li>",
    // stay together as it wrote them.
    bool lineTaken = place == RunPlace::NewAfterText;
    for (std::size_t i = first; i < end; ++i) {
        const QStringView block = run.At(i);
        if (place != RunPlace::InPlace && lineTaken && StartsLineElement(block)) {
            out += u'\n';
            written = 0;
            lineTaken = false;
        }
        if (IsVerbatimHtmlBlock(block)) {
            out += block;
            const qsizetype lastBreak = block.lastIndexOf(u'\n');
            written = lastBreak < 0 ? written + int(block.size()) : int(block.size() - lastBreak - 1);
            lineTaken = !block.mid(lastBreak + 1).trimmed().isEmpty();
            continue;
        }
        const bool isTag = block.startsWith(u'<');
        const QString text = isTag ? CasedTag(block, tagCase) : block.toString();
        for (const QChar c : text) {
            out += c;
            if (c == u'\n') {
                written = 0;
                lineTaken = false;
            } else if (!c.isSpace()) {
                ++written;
                lineTaken = lineTaken || !isTag;
            } else if (written > StoreLineWidth) {
                out += u'\n';
                written = 0;
                lineTaken = false;
            }
        }
        if (isTag && !block.startsWith(u"</") && !StartsLineElement(block))
            lineTaken = true;
    }
    return out;
}

// The changed run: where it starts (the same index in all three lists) and
// where it ends in the source, the baseline and the engine's body now.
struct CRunSpan {
    std::size_t first;
    std::size_t sourceEnd;
    std::size_t baselineEnd;
    std::size_t currentEnd;
};

// When the run has as many blocks in all three and the source's match the
// baseline's one by one, several edits apart from each other change only
// their own blocks: an untouched block keeps the source's bytes, and only
// the edited ones take the engine's text. Nothing when the run does not
// line up so.
struct CAlignedText {
    enum class Outcome { NotAligned, ServerBlock, Text } outcome;
    QString text;
};
CAlignedText BlockByBlock(const CBlockRun& source, const CBlockRun& baseline, const CBlockRun& current,
    const CRunSpan& span, TagCase tagCase)
{
    const std::size_t count = span.sourceEnd - span.first;
    if (span.sourceEnd < span.first || span.baselineEnd < span.first || span.currentEnd < span.first
        || span.baselineEnd - span.first != count || span.currentEnd - span.first != count)
        return { CAlignedText::Outcome::NotAligned, {} };
    for (std::size_t i = span.first; i < span.sourceEnd; ++i) {
        if (!SameKind(source.At(i), baseline.At(i)))
            return { CAlignedText::Outcome::NotAligned, {} };
    }
    QString out;
    std::size_t i = span.first;
    while (i < span.sourceEnd) {
        if (baseline.At(i) == current.At(i)) {
            out += source.At(i);
            ++i;
            continue;
        }
        std::size_t changedEnd = i;
        while (changedEnd < span.sourceEnd && baseline.At(changedEnd) != current.At(changedEnd)) {
            if (IsServerBlock(source.At(changedEnd)))
                return { CAlignedText::Outcome::ServerBlock, {} };
            ++changedEnd;
        }
        out += Reflowed(current, i, changedEnd, tagCase, RunPlace::InPlace);
        i = changedEnd;
    }
    return { CAlignedText::Outcome::Text, out };
}

CBodyStore Refused(CBodyStore::Outcome why)
{
    CBodyStore store;
    store.outcome = why;
    return store;
}

} // namespace

namespace {

// The blocks of the body of the text (between its first "<body" block and
// the last "</body" block after it, or the end), or nothing without a body.
std::optional<CBlockRun> BodyBlocks(QStringView text, CBodyRange& range)
{
    std::vector<CHtmlBlock> blocks = SplitHtmlBlocks(text);
    std::size_t first = blocks.size();
    std::size_t end = blocks.size();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const QStringView shown = text.mid(blocks[i].start, blocks[i].length);
        if (first == blocks.size()) {
            if (shown.startsWith(u"<body", Qt::CaseInsensitive))
                first = i;
        } else if (shown.startsWith(u"</body", Qt::CaseInsensitive)) {
            end = i;
        }
    }
    if (first == blocks.size())
        return std::nullopt;
    range.innerStart = blocks[first].End();
    range.innerEnd = end < blocks.size() ? blocks[end].start : text.size();
    blocks.erase(blocks.begin() + std::ptrdiff_t(end), blocks.end());
    blocks.erase(blocks.begin(), blocks.begin() + std::ptrdiff_t(first) + 1);
    return CBlockRun { text, std::move(blocks) };
}

} // namespace

std::optional<CBodyRange> FindHtmlBody(QStringView text)
{
    CBodyRange range;
    if (!BodyBlocks(text, range))
        return std::nullopt;
    return range;
}

std::optional<CBodyStore::Outcome> FindStoreRefusal(QStringView source)
{
    CBodyRange range;
    const std::optional<CBlockRun> body = BodyBlocks(source, range);
    if (!body)
        return CBodyStore::Outcome::NoBody;
    for (std::size_t i = 0; i < body->Size(); ++i) {
        if (IsServerBlock(body->At(i)))
            return CBodyStore::Outcome::ServerBlock;
    }
    return std::nullopt;
}

CBodyStore ComputeBodyStore(
    QStringView source, QStringView baselineBody, QStringView currentBody, TagCase tagCase)
{
    if (baselineBody == currentBody)
        return {};
    CBodyRange body;
    const std::optional<CBlockRun> sourceBody = BodyBlocks(source, body);
    if (!sourceBody)
        return Refused(CBodyStore::Outcome::NoBody);
    const CBlockRun& sourceRun = *sourceBody;
    const CBlockRun baseline = Blocks(baselineBody);
    const CBlockRun current = Blocks(currentBody);

    // The blocks the user did not touch, at the start and at the end.
    const std::size_t shorter = std::min(baseline.Size(), current.Size());
    std::size_t same = 0;
    while (same < shorter && baseline.At(same) == current.At(same))
        ++same;
    std::size_t sameAtEnd = 0;
    while (sameAtEnd < shorter - same
        && baseline.At(baseline.Size() - 1 - sameAtEnd) == current.At(current.Size() - 1 - sameAtEnd))
        ++sameAtEnd;

    // How far the source runs in step with the baseline from either end.
    std::size_t kept = 0;
    while (kept < same && kept < sourceRun.Size() && SameKind(sourceRun.At(kept), baseline.At(kept)))
        ++kept;
    std::size_t keptAtEnd = 0;
    while (keptAtEnd < sameAtEnd && kept + keptAtEnd < sourceRun.Size()
        && SameKind(
            sourceRun.At(sourceRun.Size() - 1 - keptAtEnd), baseline.At(baseline.Size() - 1 - keptAtEnd)))
        ++keptAtEnd;

    const std::size_t sourceEnd = sourceRun.Size() - keptAtEnd;
    const CRunSpan middle { kept, sourceEnd, baseline.Size() - keptAtEnd, current.Size() - keptAtEnd };
    CAlignedText aligned = BlockByBlock(sourceRun, baseline, current, middle, tagCase);
    if (aligned.outcome == CAlignedText::Outcome::ServerBlock)
        return Refused(CBodyStore::Outcome::ServerBlock);
    CBodyStore store;
    store.outcome = CBodyStore::Outcome::Replace;
    store.from = kept < sourceRun.Size() ? sourceRun.blocks[kept].start : body.innerEnd;
    if (aligned.outcome == CAlignedText::Outcome::NotAligned) {
        for (std::size_t i = kept; i < sourceEnd; ++i) {
            if (IsServerBlock(sourceRun.At(i)))
                return Refused(CBodyStore::Outcome::ServerBlock);
        }
        // The engine's blocks here are not the source's one for one, so
        // some are new (a paragraph the user added or split off).
        const RunPlace place
            = LineHasTextBefore(source, store.from) ? RunPlace::NewAfterText : RunPlace::NewOnBlankLine;
        aligned.text = Reflowed(current, kept, middle.currentEnd, tagCase, place);
    }
    store.to = sourceEnd > kept ? sourceRun.blocks[sourceEnd - 1].End() : store.from;
    store.text = std::move(aligned.text);
    return store;
}
