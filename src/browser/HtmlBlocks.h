#pragma once

#include <QStringView>
#include <vector>

// An HTML text cut at its markup: each block is a run of text between
// markup, or one markup construct. Comments, declarations, server and
// processing blocks, and the whole of a script, style, pre or textarea
// element are one block each, so that nothing inside them is read as
// markup. Every character of the text lands in exactly one block.
struct CHtmlBlock {
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype End() const noexcept { return start + length; }
    friend bool operator==(const CHtmlBlock&, const CHtmlBlock&) = default;
};

std::vector<CHtmlBlock> SplitHtmlBlocks(QStringView text);
// The position just behind the construct that starts at the '<' at `at`;
// a construct without its end runs to the end of the text.
qsizetype FindHtmlBlockEnd(QStringView text, qsizetype at);
// The position just behind the first occurrence of the marker at or after
// `at`, without regard to case; the end of the text when there is none.
qsizetype SkipPastMarker(QStringView text, qsizetype at, QStringView marker);
// Whether the block is one whose inside is kept as written whatever
// happens around it: a comment, declaration, server or processing block,
// or a script, style, pre or textarea element.
bool IsVerbatimHtmlBlock(QStringView block);
