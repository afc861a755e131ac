// The find request that scripts and other windows send a view (WM_IDE_FIND)
// with a plain text: where a match starts and ends going down and up, whole
// words, and case as Qt's case-insensitive comparison folds it.

#include "EditorTestSupport.h"
#include "editor/EditorRequests.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct FindCase {
    const char* what;
    CTextPos from;
    QString key;
    bool down;
    bool matchCase;
    bool wholeWord;
    std::optional<CTextRange> expected; // none: no match
};

class FindRequestTest : public EditorTest { };

TEST_F(FindRequestTest, PlainTextMatchesAsTheRequestSays)
{
    CSourceDoc* document = OpenText("abcabc abc\n"
                                    "no match here\n"
                                    "\xC5\xBFtop stop STOP\n"
                                    "xabc abcx abc\n");
    CSourceEdit* view = MakeView(document);
    auto range = [](int line, int start, int end) { return CTextRange { { line, start }, { line, end } }; };
    const FindCase cases[] = {
        { "down from the start", { 0, 0 }, u"abc"_s, true, true, false, range(0, 0, 3) },
        { "down past the first match", { 0, 1 }, u"abc"_s, true, true, false, range(0, 3, 6) },
        { "down onto a later line", { 0, 8 }, u"abc"_s, true, true, false, range(3, 1, 4) },
        { "whole word skips joined matches", { 0, 0 }, u"abc"_s, true, true, true, range(0, 7, 10) },
        { "whole word down a line", { 3, 0 }, u"abc"_s, true, true, true, range(3, 10, 13) },
        // Going up, a match may start just before the position and end past it.
        { "up, overlapping the position", { 0, 5 }, u"abc"_s, false, true, false, range(0, 3, 6) },
        { "up from a line start, the previous line's last match", { 3, 0 }, u"abc"_s, false, true, false,
            range(0, 7, 10) },
        { "up from the very start", { 0, 0 }, u"abc"_s, false, true, false, std::nullopt },
        // Qt folds the long s to s: "STOP" matches "\u017Ftop" when case does not matter.
        { "case folded", { 2, 0 }, u"STOP"_s, true, false, false, range(2, 0, 4) },
        { "case kept", { 2, 0 }, u"STOP"_s, true, true, false, range(2, 10, 14) },
        { "case folded going up", { 2, 14 }, u"stop"_s, false, false, false, range(2, 10, 14) },
        { "no match", { 0, 0 }, u"zzz"_s, true, false, false, std::nullopt },
        { "no line breaks in a key", { 0, 0 }, u"abc\nno"_s, true, false, false, std::nullopt },
        { "start on a missing line", { 40, 0 }, u"abc"_s, true, false, false, std::nullopt },
    };
    for (const FindCase& c : cases) {
        CFindRequest request;
        request.startLine = c.from.m_line;
        request.startChar = c.from.m_char;
        request.key = c.key;
        request.searchDown = c.down;
        request.caseSensitive = c.matchCase;
        request.wholeWord = c.wholeWord;
        const bool found = CEditorRequests(*view).Find(request);
        ASSERT_EQ(found, c.expected.has_value()) << c.what;
        if (!found)
            continue;
        const CTextRange got { { request.startLine, request.startChar },
            { request.endLine, request.endChar } };
        EXPECT_EQ(got, *c.expected) << c.what;
    }
}

} // namespace
