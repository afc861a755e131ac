#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// How the visual editor writes its page back into the source text. The
// engine shows the source's body; what the user changed is found by
// comparing the engine's body as it was right after loading (the baseline)
// with the body now, both in the engine's own spelling, so that whatever the
// engine spells differently but the user did not touch is never written.
// The changed run of blocks is then found in the source by walking the
// source's body from both ends for as long as its blocks match the
// baseline's in kind (the same tag, text with the same words, the same
// comment), and only that run of the source is replaced: the head, the body
// tag, everything before and after the change stays byte for byte. The
// replacement is the engine's text for that run, with tag names in the
// chosen case and long lines broken after white space; scripts, styles,
// pre, textarea, comments and server blocks are written as they are.
struct CBodyStore {
    // NoBody: the source has no body tag to store into. ServerBlock: the
    // change reaches a server or processing block of the source, which the
    // engine shows as text; writing its text back would lose the code.
    enum class Outcome { Unchanged, Replace, NoBody, ServerBlock };
    Outcome outcome = Outcome::Unchanged;
    qsizetype from = 0; // the source range to replace, as offsets in the source text
    qsizetype to = 0;
    QString text; // what goes in its place; line breaks are "\n"
};

enum class TagCase { Upper, Lower };

// The body of an HTML text: the offsets just behind its first "<body" block
// and at the last "</body" block after it (the end of the text without one);
// nothing when the text has no body tag.
struct CBodyRange {
    qsizetype innerStart = 0;
    qsizetype innerEnd = 0;
};
std::optional<CBodyRange> FindHtmlBody(QStringView text);

// Why no edit of the page could be stored into this source, whatever the
// edit: it has no body tag, or its body holds a server block, which the
// engine shows as text and which breaks the match between the source's
// blocks and the engine's. Nothing when edits can be stored.
std::optional<CBodyStore::Outcome> FindStoreRefusal(QStringView source);

CBodyStore ComputeBodyStore(
    QStringView source, QStringView baselineBody, QStringView currentBody, TagCase tagCase);

// Lines of the replacement are broken after white space once this many
// characters other than blanks stand on them.
inline constexpr int StoreLineWidth = 60;
