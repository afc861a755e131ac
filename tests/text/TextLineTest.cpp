#include "TextStoreTestSupport.h"
#include "platform/Archive.h"
#include "platform/automation/Variant.h"
#include "text/ColorRunUsage.h"
#include "text/LineMarker.h"
#include "text/ScanContext.h"
#include "text/TabConversion.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::vector<int> RunLengths(const CColorRunView& runs)
{
    std::vector<int> lengths;
    for (const CColorRun run : runs)
        lengths.push_back(run.m_length);
    return lengths;
}

// Replaces the text runs of a line by runs of the given lengths, classes 10, 11, ...
void SetRuns(CTextLine& line, const std::vector<int>& lengths)
{
    CColorRunList runs;
    for (std::size_t i = 0; i < lengths.size(); ++i)
        runs.push_back({ ColorClassId(10 + i), 0, lengths[i] });
    line.StoreColorRuns(runs);
}

// The same for the background: the first run "background window" with the
// indent limit, the others classes 21, 22, ...
void SetBackgroundRuns(CTextLine& line, const std::vector<int>& lengths, int indentLimit = 0)
{
    CColorRunList runs { { BackgroundWindowClass, qint16(indentLimit), lengths[0] } };
    for (std::size_t i = 1; i < lengths.size(); ++i)
        runs.push_back({ ColorClassId(20 + i), 0, lengths[i] });
    line.StoreBackgroundRuns(runs);
}

void SetFirstRunClass(CTextLine& line, ColorClassId colorClass)
{
    CColorRunList runs = line.ColorRuns().ToList();
    runs[0].m_class = colorClass;
    line.StoreColorRuns(runs);
}

std::vector<int> MarkerChars(const CTextLine& line)
{
    std::vector<int> chars;
    for (const CLineMarker* marker : line.Markers())
        chars.push_back(marker->m_char);
    return chars;
}

void Attach(CTextLine& line, const QString& name, int character, int kind = 1)
{
    auto marker = std::make_unique<CLineMarker>(name, QString(), 0, character, kind);
    ASSERT_TRUE(line.AttachMarker(marker));
}

} // namespace

TEST(CTextLine, NewLineHasOneEmptyRunInEachList)
{
    CLooseLine line;
    EXPECT_EQ(line->Length(), 0);
    EXPECT_TRUE(line->Text().isEmpty());
    EXPECT_EQ(line->CharAt(0), 0);
    EXPECT_EQ(RunLengths(line->ColorRuns()), std::vector<int>({ 0 }));
    EXPECT_EQ(line->ColorRuns().front().m_class, PlainTextClass);
    EXPECT_EQ(RunLengths(line->BackgroundRuns()), std::vector<int>({ 0 }));
    EXPECT_EQ(line->BackgroundRuns().front().m_class, BackgroundWindowClass);
    EXPECT_EQ(line->Row(), -1);
    EXPECT_EQ(line->LineNumber(), -1);
    EXPECT_TRUE(line->IsExpanded());
    EXPECT_FALSE(line->HasMarkerList());
}

TEST(CTextLine, TextSwitchesBetweenLatin1AndUtf16)
{
    CLooseLine line(u"caf\u00e9");
    CRecordingSite site;
    EXPECT_TRUE(line->IsLatin1());
    line->InsertText(u"\u20ac\U0001F600", 4, 4, site, Recolor::Later);
    EXPECT_FALSE(line->IsLatin1());
    EXPECT_EQ(line->Text(), u"caf\u00e9\u20ac\U0001F600"_s);
    EXPECT_EQ(line->Length(), 7); // the pair counts two units
    line->DeleteRange(4, 7, site, Recolor::Later);
    EXPECT_TRUE(line->IsLatin1());
    EXPECT_EQ(line->Text(), u"caf\u00e9"_s);
    EXPECT_EQ(line->CharAt(3), u'\u00e9');
}

TEST(CTextLine, FindRunAtBoundaryBelongsToTheEarlierRun)
{
    CLooseLine line(u"abcdefghi");
    SetRuns(*line, { 3, 3, 3 });
    const CRunAt at = line->FindRunAt(3);
    EXPECT_EQ(at.run.m_class, 10);
    EXPECT_EQ(at.start, 0);
    const CRunAt containing = line->FindRunContaining(3);
    EXPECT_EQ(containing.run.m_class, 11);
    EXPECT_EQ(containing.start, 3);
    EXPECT_EQ(line->FindRunAt(50).run.m_class, 12); // beyond the line: the last run
    EXPECT_EQ(line->FindRunAt(50).start, 6);
}

TEST(CTextLine, SplitRunAtMovesTheRemainderToTheNextRun)
{
    CLooseLine line(u"abcdefgh");
    SetRuns(*line, { 8 });
    CRunAt next = line->SplitRunAt(5);
    EXPECT_EQ(next.run.m_class, PlainTextClass);
    EXPECT_EQ(RunLengths(line->ColorRuns()), std::vector<int>({ 5, 3 }));
    next = line->SplitRunAt(2);
    EXPECT_EQ(RunLengths(line->ColorRuns()), std::vector<int>({ 2, 6 }));
    EXPECT_EQ(next.index, 1);
    EXPECT_EQ(next.start, 2);
    EXPECT_EQ(line->SplitRunAt(8).index, 1); // no run contains the end: the last run
}

TEST(CTextLine, ResetRunsEndsTheBackgroundAtTheLength)
{
    struct Case {
        std::vector<int> before;
        int length;
        std::vector<int> after;
        int returnedIndex;
    };
    const Case cases[] = {
        { { 5, 5 }, 7, { 5, 2 }, 1 },
        { { 5 }, 7, { 5, 2 }, 1 },
        { { -1 }, 7, { 7 }, 0 },
        { { 0, 4 }, 7, { 0 }, 0 },
        { { 3, 4 }, 3, { 3, 0 }, 1 },
        // The length falls inside a run that is not the last: that run is cut,
        // so the lengths still add up to the length.
        { { 5, 5, 5 }, 3, { 3, 0 }, 1 },
        // A negative length ends the background at the line start.
        { { 5, 5 }, -1, { 0 }, 0 },
        { { -1 }, -1, { 0 }, 0 },
    };
    for (const Case& c : cases) {
        CLooseLine line(u"0123456789"_s);
        SetBackgroundRuns(*line, c.before);
        const int returned = line->ResetRuns(c.length);
        const auto lengths = RunLengths(line->BackgroundRuns());
        EXPECT_EQ(lengths, c.after) << "length " << c.length;
        EXPECT_EQ(returned, c.returnedIndex);
        EXPECT_EQ(line->BackgroundRuns().At(quint32(returned)).m_class, BackgroundWindowClass);
    }
}

TEST(CTextLine, InsertAtARunBoundaryLengthensTheEarlierRun)
{
    CLooseLine line(u"abcdef");
    CRecordingSite site;
    SetRuns(*line, { 3, 3 });
    EXPECT_EQ(line->InsertText(u"XY", 3, 4, site, Recolor::Now), 2);
    EXPECT_EQ(line->Text(), u"abcXYdef"_s);
    EXPECT_EQ(RunLengths(line->ColorRuns()), std::vector<int>({ 5, 3 }));
    ASSERT_EQ(site.recolored.size(), 1u);
    EXPECT_EQ(site.recolored[0].second, 3);
    EXPECT_EQ(site.longest, 8);
}

TEST(CTextLine, TabTypedWithTabsAsSpacesFillsToTheNextStop)
{
    CLooseLine line(u"abcdef");
    CRecordingSite site;
    site.settings.tabsAsSpaces = true;
    EXPECT_EQ(line->InsertChar(u'\t', 6, 4, site, Recolor::Later), 2);
    EXPECT_EQ(line->Text(), u"abcdef  "_s);
    site.settings.tabsAsSpaces = false;
    EXPECT_EQ(line->InsertChar(u'\t', 0, 4, site, Recolor::Later), 1);
    EXPECT_EQ(line->Text(), u"\tabcdef  "_s);
}

TEST(CTextLine, DeletingAMiddleRunMergesItIntoTheRunBefore)
{
    CLooseLine line(u"aaabbbccc");
    CRecordingSite site;
    SetRuns(*line, { 3, 3, 3 });
    line->DeleteRange(3, 6, site, Recolor::Later);
    EXPECT_EQ(line->Text(), u"aaaccc"_s);
    EXPECT_EQ(RunLengths(line->ColorRuns()), std::vector<int>({ 3, 3 }));
    EXPECT_EQ(line->ColorRuns().At(0).m_class, 10);
    EXPECT_EQ(line->ColorRuns().At(1).m_class, 12);
    // A run emptied by a deletion takes over its successor's length, keeping its class.
    line->DeleteRange(0, 3, site, Recolor::Later);
    EXPECT_EQ(RunLengths(line->ColorRuns()), std::vector<int>({ 3 }));
    EXPECT_EQ(line->ColorRuns().front().m_class, 10);
    line->DeleteRange(2, 99, site, Recolor::Later); // an end beyond the line is clamped
    EXPECT_EQ(line->Text(), u"cc"_s);
    line->DeleteRange(1, 1, site, Recolor::Later);
    EXPECT_EQ(line->Text(), u"cc"_s);
}

TEST(CTextLine, DeleteCharShrinksTheCoveringRun)
{
    CLooseLine line(u"abcd");
    CRecordingSite site;
    SetRuns(*line, { 1, 3 });
    line->DeleteChar(site, 0);
    EXPECT_EQ(line->Text(), u"bcd"_s);
    EXPECT_EQ(RunLengths(line->ColorRuns()), std::vector<int>({ 3 }));
    EXPECT_EQ(line->ColorRuns().front().m_class, 10);
    line->DeleteChar(site, 3); // past the end: nothing
    EXPECT_EQ(line->Text(), u"bcd"_s);
    EXPECT_EQ(site.recolored.size(), 1u);
}

TEST(CTextLine, MarkersMoveWithDeletions)
{
    struct Case {
        int start, end;
        std::vector<int> after;
    };
    const Case cases[] = {
        { 0, 1, { -1, 2 } }, // a marker at 3 moves to 2; a whole-line marker never moves
        { 0, 5, { -1 } }, // deleting 5 characters from 0 destroys it
        { 3, 5, { -1, 3 } }, // a marker at the deletion start stays
    };
    for (const Case& c : cases) {
        CLooseLine line(u"0123456789"_s);
        CRecordingSite site;
        Attach(*line, u"whole"_s, -1);
        Attach(*line, u"mark"_s, 3);
        line->DeleteRange(c.start, c.end, site, Recolor::Later);
        EXPECT_EQ(MarkerChars(*line), c.after) << c.start << ".." << c.end;
        EXPECT_TRUE(line->HasMarkerList());
    }
}

TEST(CTextLine, BlockMarkersStayAtTheLineStartInsteadOfBeingDestroyed)
{
    CLooseLine line(u"0123456789"_s);
    CRecordingSite site;
    Attach(*line, u"block"_s, 4, CLineMarker::BlockStartKind);
    Attach(*line, u"note"_s, 5);
    line->DeleteRange(0, 8, site, Recolor::Later);
    EXPECT_EQ(MarkerChars(*line), std::vector<int>({ 0 }));
    EXPECT_EQ(line->FindMarker(u"block"_s)->m_kind, CLineMarker::BlockStartKind);
    EXPECT_EQ(line->FindMarker(u"note"_s), nullptr);
}

TEST(CTextLine, MarkersStaySortedAndNamesAreRefusedBeforeTheInsertionPoint)
{
    CLooseLine line(u"0123456789"_s);
    Attach(*line, u"b"_s, 5);
    Attach(*line, u"a"_s, 2);
    Attach(*line, u"c"_s, 5); // after the marker with the same index
    auto lower = std::make_unique<CLineMarker>(u"a"_s, QString(), 0, 3, 1);
    EXPECT_FALSE(line->AttachMarker(lower)); // "a" sits at 2, before the insertion point
    EXPECT_NE(lower, nullptr);
    auto earlier = std::make_unique<CLineMarker>(u"b"_s, QString(), 0, 1, 1);
    EXPECT_TRUE(line->AttachMarker(earlier)); // "b" lies beyond the insertion point
    EXPECT_EQ(MarkerChars(*line), std::vector<int>({ 1, 2, 5, 5 }));
    EXPECT_EQ(line->Markers()[3]->m_name, u"c"_s);
    // Deleted text can move a marker before one at the deletion start; the list stays sorted.
    Attach(*line, u"d"_s, 3);
    CRecordingSite site;
    line->DeleteRange(2, 4, site, Recolor::Later);
    EXPECT_EQ(MarkerChars(*line), std::vector<int>({ 1, 1, 2, 3, 3 }));
    EXPECT_EQ(line->Markers()[1]->m_name, u"d"_s);
    for (CLineMarker* marker : line->Markers())
        line->DetachMarker(marker);
    EXPECT_FALSE(line->HasMarkerList());
}

TEST(CTextLine, SetIndentReportsWhetherTheWhiteSpaceChanged)
{
    struct Case {
        const char16_t* text;
        int levels;
        bool spaces;
        const char16_t* after;
        bool changed;
    };
    const Case cases[] = {
        { u"    x", 1, true, u"    x", false },
        { u"\tx", 1, false, u"\tx", false },
        { u"\tx", 1, true, u"    x", true },
        { u"  x", 2, true, u"        x", true },
        { u"        x", 0, true, u"x", true },
        { u"", 0, false, u"", false },
    };
    for (const Case& c : cases) {
        CLooseLine line(c.text);
        CRecordingSite site;
        QString old;
        const bool changed = c.spaces ? line->SetIndentSpaces(c.levels, site, &old)
                                      : line->SetIndentTabs(c.levels, site, &old);
        EXPECT_EQ(line->Text(), QString::fromUtf16(c.after)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(changed, c.changed) << QString::fromUtf16(c.text).toStdString();
        const QString before = QString::fromUtf16(c.text);
        EXPECT_EQ(old, before.left(LeadingWhiteSpaceLength(before)));
    }
}

TEST(CTextLine, SetIndentMovesMarkersAndRuns)
{
    CLooseLine line(u"\tabc"_s);
    CRecordingSite site;
    SetRuns(*line, { 2, 2 });
    Attach(*line, u"m"_s, 2);
    line->SetIndentSpaces(2, site);
    EXPECT_EQ(line->Text(), u"        abc"_s);
    EXPECT_EQ(RunLengths(line->ColorRuns()), std::vector<int>({ 9, 2 }));
    EXPECT_EQ(MarkerChars(*line), std::vector<int>({ 9 }));
    EXPECT_EQ(site.repaints, 1);
}

TEST(CTextLine, BackgroundRunsShiftFromTheReferencePosition)
{
    CLooseLine line(u"0123456789"_s);
    CRecordingSite site;
    SetBackgroundRuns(*line, { 4, 3, 3 });
    line->InsertText(u"ab", 4, 4, site, Recolor::Later);
    EXPECT_EQ(RunLengths(line->BackgroundRuns()), std::vector<int>({ 4, 5, 3 }));
    // A deletion larger than a run empties it; the run takes over its
    // successor and the rest of the deletion comes off that.
    SetBackgroundRuns(*line, { 4, 2, 3 });
    line->DeleteRange(7, 10, site, Recolor::Later);
    EXPECT_EQ(RunLengths(line->BackgroundRuns()), std::vector<int>({ 4, 2 }));
}

TEST(CTextLine, UnlinkWithPromotionPutsTheChildrenInItsPlace)
{
    CLineIndex index;
    FillIndex(index, { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s }, { 0, 1, 2, 2, 1 });
    CTextLine* b = index.GetLine(1);
    CTextLine* a = index.GetLine(0);
    b->Unlink(CTextLine::Promote::Yes);
    EXPECT_EQ(a->FirstChild(), index.GetLine(2));
    EXPECT_EQ(index.GetLine(2)->NextSibling(), index.GetLine(3));
    EXPECT_EQ(index.GetLine(3)->NextSibling(), index.GetLine(4));
    EXPECT_EQ(index.GetLine(3)->Parent(), a);
    // Put it back so that the index can release a consistent tree.
    CLineIndex::LinkIntoTree(a, b, index.GetLine(2), 1);
    CTextLine* c = index.GetLine(2);
    c->Unlink(CTextLine::Promote::No);
    CLineIndex::LinkIntoTree(b, c, nullptr, 1);
    CTextLine* d = index.GetLine(3);
    d->Unlink(CTextLine::Promote::No);
    CLineIndex::LinkAfter(c, 0, d);
    EXPECT_FALSE(index.Check().has_value()) << index.Check()->toStdString();
}

TEST(CTextLine, NavigationFollowsDocumentOrder)
{
    CLineIndex index;
    FillIndex(index, { u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s }, { 0, 1, 1, 2, 3, 0 });
    CTextLine* first = index.GetLine(0);
    EXPECT_EQ(first->LastDescendant(), index.GetLine(4)); // through the last child's last child
    EXPECT_EQ(index.GetLine(4)->GetDepth(), 3);
    EXPECT_TRUE(index.GetLine(4)->IsDescendantOf(index.GetLine(2)));
    EXPECT_FALSE(index.GetLine(1)->IsDescendantOf(index.GetLine(2)));
    EXPECT_EQ(index.GetLine(5)->PrevInDocument(), index.GetLine(4));
    EXPECT_EQ(index.GetLine(4)->NextInDocument(), index.GetLine(5));
    EXPECT_EQ(index.GetLine(2)->NextAfterSubtree(), index.GetLine(5));
    EXPECT_EQ(index.GetLine(5)->NextInDocument(), nullptr);
}

TEST(CLineMarker, StoredFormIsNameSecondTextThenFourNumbers)
{
    CLineMarker marker(u"start"_s, u"end"_s, 12, 3, CLineMarker::BlockStartKind);
    marker.m_active = 2;
    QByteArray bytes;
    {
        platform::Archive archive(platform::ArchiveMode::Store, &bytes);
        marker.Serialize(archive);
    }
    const QByteArray expected = QByteArray("\x05"
                                           "start"
                                           "\x03"
                                           "end",
                                    10)
        + QByteArray::fromHex("0c000000"
                              "03000000"
                              "02000000"
                              "06000000");
    EXPECT_EQ(bytes, expected);
    CLineMarker read;
    const auto result
        = platform::Archive::Load(bytes, [&](platform::Archive& archive) { read.Serialize(archive); });
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(read.m_name, u"start"_s);
    EXPECT_EQ(read.m_secondText, u"end"_s);
    EXPECT_EQ(read.m_line, 12);
    EXPECT_EQ(read.m_char, 3);
    EXPECT_EQ(read.m_active, 2);
    EXPECT_EQ(read.m_kind, CLineMarker::BlockStartKind);
    // A cut-off record is an error, not a half-read marker taken for whole.
    const auto damaged = platform::Archive::Load(
        bytes.left(14), [&](platform::Archive& archive) { read.Serialize(archive); });
    EXPECT_FALSE(damaged.ok);
}

TEST(CTextLine, ScriptValueIsCopiedAndCleared)
{
    CLooseLine line(u"x"_s);
    EXPECT_EQ(line->Metadata(), nullptr);
    platform::Variant value(std::int32_t(42));
    line->SetMetadata(&value);
    value = platform::Variant(u"changed"_s);
    ASSERT_NE(line->Metadata(), nullptr);
    EXPECT_EQ(line->Metadata()->IntValue(), 42);
    line->SetClientData(7);
    line->SetMetadata(nullptr);
    EXPECT_EQ(line->Metadata(), nullptr);
    EXPECT_EQ(line->ClientData(), 7u);
}

// Values below 65536 (an output line's data offset) stay in the line record,
// larger ones in the extras: every change keeps exactly the last value, a
// script value set meanwhile stays, and a record used again has none.
TEST(CTextLine, ClientValuesOfEverySize)
{
    const CTextLine* record = nullptr;
    {
        CLooseLine line(u"x"_s);
        record = &*line;
        platform::Variant value(std::int32_t(42));
        line->SetMetadata(&value);
        for (const quint32 client : { 7u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu, 3u, 0u, 0x12345u, 9u }) {
            line->SetClientData(client);
            EXPECT_EQ(line->ClientData(), client);
        }
        ASSERT_NE(line->Metadata(), nullptr);
        EXPECT_EQ(line->Metadata()->IntValue(), 42);
    }
    CLooseLine again(u"y"_s);
    EXPECT_EQ(&*again, record) << "the record released last is handed out first";
    EXPECT_EQ(again->ClientData(), 0u);
}

namespace {

// A fixed-seed run of edits of one line starting with `start`, compared after
// every step with a model: the text, and every marker's name, kind and
// character index moved by the rules of the line edits.
void RunRandomLineEdits(const QString& start)
{
    struct ModelMarker {
        QString name;
        int kind;
        int character;
    };
    QRandomGenerator random(4711);
    CLooseLine line(start);
    QString text = start;
    std::vector<ModelMarker> model;
    CRecordingSite site;
    // What a reader measured earlier: the stamp and the text it had then.
    quint64 seenStamp = line->TextStamp();
    QString seenText = text;
    auto shift = [&](int offset, int delta) {
        std::vector<ModelMarker> kept;
        for (ModelMarker marker : model) {
            if (marker.character >= 0 && marker.character > offset) {
                marker.character += delta;
                if (marker.character < 0 && (marker.kind == 6 || marker.kind == 8))
                    marker.character = 0;
                if (marker.character < 0)
                    continue;
            }
            kept.push_back(marker);
        }
        std::stable_sort(
            kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.character < b.character; });
        model = kept;
    };
    for (int step = 0; step < 4000; ++step) {
        const int choice = int(random.bounded(10));
        if (choice < 3) {
            const int offset = int(random.bounded(text.size() + 1));
            // Now and then a character beyond Latin-1, which a Latin-1 line must widen for.
            const QChar character
                = random.bounded(40) == 0 ? QChar(u'\u20ac') : QChar(u'a' + int(random.bounded(26)));
            const QString inserted = QString(1 + int(random.bounded(3)), character);
            line->InsertText(inserted, offset, 4, site, Recolor::Later);
            text.insert(offset, inserted);
            shift(offset, int(inserted.size()));
        } else if (choice < 6) {
            const int start = int(random.bounded(text.size() + 1));
            const int end = std::min(int(text.size()), start + int(random.bounded(5)));
            line->DeleteRange(start, end, site, Recolor::Later);
            text.remove(start, end - start);
            if (end > start)
                shift(start, start - end);
        } else if (choice < 8) {
            line->SplitRunAt(int(random.bounded(text.size() + 1)));
            SetFirstRunClass(*line, ColorClassId(random.bounded(5)));
        } else {
            const QString name = u"m%1"_s.arg(random.bounded(6));
            const int kind = int(random.bounded(10));
            const int character = int(random.bounded(text.size() + 2)) - 1;
            auto marker = std::make_unique<CLineMarker>(name, QString(), 0, character, kind);
            auto at = model.begin();
            bool refused = false;
            for (; at != model.end() && at->character <= character; ++at)
                refused = refused || at->name == name;
            ASSERT_EQ(line->AttachMarker(marker), !refused) << "step " << step;
            if (!refused)
                model.insert(at, { name, kind, character });
        }
        ASSERT_EQ(line->Text(), text) << "step " << step;
        // A stamp tells a long line's changes apart, and what stands before
        // the offset it reports is what the reader saw.
        if (const quint64 stamp = line->TextStamp()) {
            const int unchanged = line->UnchangedBefore(seenStamp);
            ASSERT_LE(unchanged, std::min(text.size(), seenText.size())) << "step " << step;
            ASSERT_EQ(QStringView(text).left(unchanged), QStringView(seenText).left(unchanged))
                << "step " << step;
            if (stamp == seenStamp) {
                ASSERT_EQ(text, seenText) << "step " << step;
            }
            if (random.bounded(8) == 0) {
                seenStamp = stamp;
                seenText = text;
            }
        }
        const int probe = int(random.bounded(text.size() + 1));
        ASSERT_EQ(line->CharAt(probe), probe < text.size() ? text[probe].unicode() : 0) << "step " << step;
        ASSERT_EQ(line->Mid(probe, 7), text.mid(probe, 7)) << "step " << step;
        // The views of the text in a row, which close the gap of a long line.
        if (random.bounded(50) == 0) {
            const QString viewed
                = line->IsLatin1() ? QString(line->Latin1View()) : line->Utf16View().toString();
            ASSERT_EQ(viewed, text) << "step " << step;
        }
        int total = 0;
        for (const CColorRun run : line->ColorRuns())
            total += run.m_length;
        ASSERT_EQ(total, text.size()) << "step " << step;
        const auto markers = line->Markers();
        ASSERT_EQ(markers.size(), model.size()) << "step " << step;
        for (std::size_t i = 0; i < markers.size(); ++i) {
            ASSERT_EQ(markers[i]->m_name, model[i].name) << "step " << step;
            ASSERT_EQ(markers[i]->m_char, model[i].character) << "step " << step;
        }
    }
}
} // namespace

TEST(CTextLine, LongRandomEditRunKeepsRunsAndMarkersInStep)
{
    // A short line; lines long enough to keep a gap in their text, stored as
    // Latin-1 and as UTF-16; one that starts just below that length.
    const QString pattern = u"a long line of words "_s;
    const QString longLine = pattern.repeated(CTextLine::GapLength / int(pattern.size()) + 2);
    const QString starts[] = { u"start of the line"_s, longLine, u"\u0411"_s + longLine,
        longLine.left(CTextLine::GapLength - 3) };
    for (const QString& start : starts) {
        SCOPED_TRACE(start.size());
        RunRandomLineEdits(start);
        if (HasFatalFailure())
            return;
    }
}

TEST(CTextLine, LongLoadedLineTypedIntoPastItsGapStaysWholeAndChecked)
{
    // A long line of a load, typed into key by key far past the room its
    // first slot leaves, deleted from, jumped about and widened to UTF-16;
    // the index's check (the gap's place and slot size) after every stage.
    const QByteArray bytes
        = QByteArray("short line\n") + QByteArray(3 * CTextLine::GapLength, 'x') + "\nlast";
    CLineIndex index;
    index.LoadText(bytes, {});
    CRecordingSite site;
    CTextLine* line = index.GetLine(1);
    QString model = QString::fromLatin1(bytes.split('\n')[1]);
    auto check = [&](const char* stage) {
        SCOPED_TRACE(stage);
        const auto fault = index.Check();
        ASSERT_FALSE(fault.has_value()) << fault->toStdString();
        ASSERT_EQ(line->Text(), model);
        ASSERT_EQ(IndexTexts(index), QStringList({ u"short line"_s, model, u"last"_s }));
    };
    const int middle = int(model.size()) / 2;
    for (int k = 0; k < 4 * CTextLine::GapLength; ++k) {
        const QChar typed(u'a' + k % 26);
        line->InsertChar(typed, middle + k, 4, site, Recolor::Later);
        model.insert(middle + k, typed);
    }
    check("typed");
    {
        // A reader that measured the line learns that only what follows a key changed.
        const quint64 stamp = line->TextStamp();
        line->InsertChar(u'k', middle, 4, site, Recolor::Later);
        model.insert(middle, u'k');
        EXPECT_NE(line->TextStamp(), stamp);
        EXPECT_EQ(line->UnchangedBefore(stamp), middle);
        EXPECT_EQ(line->UnchangedBefore(line->TextStamp()), model.size());
    }
    for (int k = 0; k < CTextLine::GapLength; ++k) {
        line->DeleteChar(site, middle + 10);
        model.remove(middle + 10, 1);
    }
    check("deleted");
    for (const double where : { 0.0, 1.0, 0.001, 0.33 }) {
        const int at = int(where * double(model.size()));
        line->InsertText(u"jump", at, 4, site, Recolor::Later);
        model.insert(at, u"jump"_s);
        line->DeleteRange(at + 2, at + 100, site, Recolor::Later);
        model.remove(at + 2, 98);
    }
    check("jumped");
    EXPECT_TRUE(line->IsLatin1());
    line->InsertText(u"\u20ac", 5, 4, site, Recolor::Later);
    model.insert(5, u'\u20ac');
    EXPECT_FALSE(line->IsLatin1());
    line->InsertChar(u'y', int(model.size()) - 5, 4, site, Recolor::Later);
    model.insert(model.size() - 5, u'y');
    check("widened");
    EXPECT_EQ(line->Utf16View(), QStringView(model));
    line->DeleteRange(0, int(model.size()), site, Recolor::Later);
    model.clear();
    check("emptied");
}

TEST(CTextLine, ANewTextThatFitsItsSlotIsWrittenThere)
{
    // Where each change leaves the text: in the slot it had while the new
    // text fits (a loaded slot: no longer than what was loaded, to the byte;
    // a slot of its own: the same slot size), else in a new one. UTF-16 text
    // never starts on an odd byte, where a loaded Latin-1 text may.
    CLineIndex index;
    index.LoadText("abc\nnext\n", {});
    CRecordingSite site;
    CTextLine* line = index.GetLine(0);
    auto place = [&] { return line->StoredRunAt(0).data; };
    auto replace = [&](int start, int end, const QString& text) {
        const CLineReplacement range { start, end, text };
        line->ReplaceRanges({ &range, 1 }, site, Recolor::Later);
    };
    const char* loaded = place();
    replace(0, 3, u"xyz"_s); // as long as the loaded text, to the byte
    EXPECT_EQ(place(), loaded);
    replace(0, 3, u"xy"_s); // shorter: the loaded slot still serves
    EXPECT_EQ(place(), loaded);
    replace(0, 2, u"vwxyz"_s); // longer than loaded: a slot of its own
    const char* own = place();
    EXPECT_NE(own, loaded);
    replace(4, 5, u"z!"_s); // vwxyz! is the same slot size
    EXPECT_EQ(place(), own);
    replace(0, 1, QString()); // wxyz! is the same slot size as well
    EXPECT_EQ(place(), own);
    replace(0, 0, u"\u20ac"_s); // wider than Latin-1: twice the bytes
    EXPECT_NE(place(), own);
    EXPECT_EQ(line->Text(), u"\u20acwxyz!"_s);
    EXPECT_EQ(index.GetLine(1)->Text(), u"next"_s);
    const auto fault = index.Check();
    EXPECT_FALSE(fault.has_value()) << fault->toStdString();

    // "a" takes one byte, so "bcdef" starts on an odd one: a UTF-16 text of
    // fewer bytes goes elsewhere, a Latin-1 one stays.
    CLineIndex odd;
    odd.LoadText("a\nbcdef\n", {});
    line = odd.GetLine(1);
    loaded = place();
    ASSERT_EQ(reinterpret_cast<quintptr>(loaded) % 2, 1u);
    replace(0, 5, u"\u20ac"_s);
    EXPECT_NE(place(), loaded);
    EXPECT_EQ(reinterpret_cast<quintptr>(place()) % 2, 0u);
    EXPECT_EQ(line->Utf16View(), u"\u20ac"_s);
    replace(0, 1, u"bcd"_s);
    EXPECT_EQ(line->Text(), u"bcd"_s);
    EXPECT_EQ(odd.GetLine(0)->Text(), u"a"_s);
    const auto oddFault = odd.Check();
    EXPECT_FALSE(oddFault.has_value()) << oddFault->toStdString();
}

TEST(CTextLinePool, ReleasedRecordsAreReusedFirst)
{
    CTextLinePool& pool = CTextLinePool::Instance();
    std::vector<CTextLine*> lines;
    for (quint32 i = 0; i < CTextLinePool::BlockRecords + 5; ++i) // more than one block
        lines.push_back(pool.Alloc(nullptr));
    CTextLine* released = lines[17];
    pool.Release(released);
    CTextLine* again = pool.Alloc(nullptr);
    EXPECT_EQ(again, released);
    EXPECT_EQ(again->Length(), 0);
    EXPECT_EQ(again->Parent(), nullptr);
    lines[17] = again;
    for (CTextLine* line : lines)
        pool.Release(line);
    CColorRunPool& runs = CColorRunPool::Instance();
    const CColorRunList two { { 10, 0, 1 }, { 11, 0, 2 } };
    const RunRef block = runs.Store(two, {}, 3);
    runs.Release(block);
    EXPECT_EQ(runs.Store(two, {}, 3), block); // a block of the size freed last is handed out again
    runs.Release(block);
}

TEST(CColorRunPool, KeepsRunsInTheFewestWordsAndReadsThemBackAsGiven)
{
    struct Case {
        const char* what;
        CColorRunList text;
        CColorRunList background;
        int length;
        quint32 words; // the block's; 0: none
    };
    const CColorRunList plainBackground { { BackgroundWindowClass, 0, 0 } };
    const Case cases[] = {
        { "nothing made", {}, {}, 10, 0 },
        { "one plain run over the line", { { PlainTextClass, 0, 10 } }, plainBackground, 10, 0 },
        { "one class over the line", { { 30, 0, 10 } }, {}, 10, 0 },
        { "one run short of the line", { { 30, 0, 4 } }, {}, 10, 3 },
        { "a word a run", { { 30, 0, 4 }, { 31, 0, 6 } }, {}, 10, 4 },
        { "a run past 65535 units", { { 30, 0, 70000 }, { 31, 0, 3 } }, {}, 70003, 6 },
        { "a background only", {}, { { BackgroundWindowClass, 0, 3 }, { 50, 0, 7 } }, 10, 6 },
        { "a whole-row background", { { 30, 0, 10 } }, { { 50, 3, -1 } }, 10, 5 },
    };
    CColorRunPool& pool = CColorRunPool::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunRef ref = pool.Store(c.text, c.background, c.length);
        EXPECT_EQ(pool.WordsOf(ref), c.words);
        const CColorRunList text
            = c.text.empty() ? CColorRunList { { PlainTextClass, 0, c.length } } : c.text;
        const CColorRunList background = c.background.empty() ? plainBackground : c.background;
        EXPECT_EQ(pool.TextRuns(ref, c.length).ToList(), text);
        EXPECT_EQ(pool.BackgroundRuns(ref).ToList(), background);
        pool.Release(ref);
    }
}

struct CColouring {
    int column;
    int length;
    ColorClassId colorClass;
};

// Colours the line as a scan from its start does; the line takes the runs
// when the scan ends.
void ScanColours(CTextLine& line, const std::vector<CColouring>& colourings)
{
    CScanContext context(line, nullptr, 0);
    for (const CColouring& colouring : colourings)
        context.SetColorRun(colouring.column, colouring.length, colouring.colorClass);
}

std::vector<int> RunClasses(const CColorRunView& runs)
{
    std::vector<int> classes;
    for (const CColorRun run : runs)
        classes.push_back(run.m_class);
    return classes;
}

TEST(CColorRunPool, ScannedLinesKeepAWordARunAndALineOfOneColourNothing)
{
    struct Case {
        const char* what;
        QString text;
        std::vector<CColouring> colourings;
        std::vector<int> lengths;
        std::vector<int> classes;
        quint64 words;
    };
    const Case cases[] = {
        { "plain text", u"plain words"_s, {}, { 11 }, { PlainTextClass }, 0 },
        { "one colour over the line", u"// a comment"_s, { { 0, 12, 30 } }, { 12 }, { 30 }, 0 },
        { "runs that fit 16 bits", u"<b>x</b>"_s, { { 0, 3, 30 }, { 4, 4, 31 } }, { 3, 1, 4 },
            { 30, PlainTextClass, 31 }, 2 + 3 },
        { "a run past 65535 units", QString(70000, u'x'), { { 0, 5, 30 }, { 5, 69990, 31 } }, { 5, 69990, 5 },
            { 30, 31, PlainTextClass }, 2 + 3 * 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quint64 before = ColorRunWordsInUse();
        {
            CLooseLine line(c.text);
            ScanColours(*line, c.colourings);
            EXPECT_EQ(ColorRunWordsInUse() - before, c.words);
            EXPECT_EQ(RunLengths(line->ColorRuns()), c.lengths);
            EXPECT_EQ(RunClasses(line->ColorRuns()), c.classes);
        }
        EXPECT_EQ(ColorRunWordsInUse(), before); // a freed line gives its block back
    }
}

TEST(CTextLine, EditsMoveARunAcrossSixteenBitsAndBackKeepingItsClass)
{
    CRecordingSite site;
    const quint64 before = ColorRunWordsInUse();
    {
        CLooseLine line(QString(65530, u'x'));
        ScanColours(*line, { { 0, 10, 31 }, { 10, 65520, 30 } });
        EXPECT_EQ(ColorRunWordsInUse() - before, 2u + 2);
        line->InsertText(QString(10, u'y'), 20, 4, site, Recolor::Later);
        EXPECT_EQ(RunLengths(line->ColorRuns()), std::vector<int>({ 10, 65530 }));
        line->InsertText(QString(10, u'y'), 20, 4, site, Recolor::Later);
        EXPECT_EQ(RunLengths(line->ColorRuns()), std::vector<int>({ 10, 65540 }));
        EXPECT_EQ(RunClasses(line->ColorRuns()), std::vector<int>({ 31, 30 }));
        EXPECT_EQ(ColorRunWordsInUse() - before, 2u + 2 * 2);
        line->DeleteChar(site, 5);
        line->DeleteRange(20, 39, site, Recolor::Later);
        EXPECT_EQ(RunLengths(line->ColorRuns()), std::vector<int>({ 9, 65521 }));
        EXPECT_EQ(RunClasses(line->ColorRuns()), std::vector<int>({ 31, 30 }));
        EXPECT_EQ(ColorRunWordsInUse() - before, 2u + 2);
        // One colour again: the line keeps no block, and its run follows its edits.
        ScanColours(*line, { { 0, 65530, 30 } });
        EXPECT_EQ(ColorRunWordsInUse(), before);
        line->InsertText(u"zz", 0, 4, site, Recolor::Later);
        EXPECT_EQ(RunLengths(line->ColorRuns()), std::vector<int>({ 65532 }));
        EXPECT_EQ(RunClasses(line->ColorRuns()), std::vector<int>({ 30 }));
        EXPECT_EQ(ColorRunWordsInUse(), before);
    }
    EXPECT_EQ(ColorRunWordsInUse(), before);
}

TEST(CTextLine, PlainRunExtentLooksBackToTheNearestPlainRun)
{
    CLooseLine line(u"abcdefghi"_s);
    line->StoreColorRuns({ { PlainTextClass, 0, 3 }, { 11, 0, 2 }, { PlainTextClass, 0, 4 } });
    using Extent = std::optional<std::pair<int, int>>;
    EXPECT_EQ(line->GetPlainRunExtent(4), Extent({ 0, 2 }));
    EXPECT_EQ(line->GetPlainRunExtent(5), Extent({ 0, 2 })); // a boundary belongs to the run before
    EXPECT_EQ(line->GetPlainRunExtent(6), Extent({ 5, 8 }));
    EXPECT_EQ(line->GetPlainRunExtent(-1), Extent());
    CLooseLine coloured(u"ab"_s);
    SetRuns(*coloured, { 0, 2 });
    EXPECT_EQ(coloured->GetPlainRunExtent(0), Extent()); // the run reached is empty
}

TEST(CTextLine, TruncateBackgroundRunsMergesFromTheRunThatReachesTheLength)
{
    struct Case {
        std::vector<int> before;
        int length;
        std::vector<int> after;
    };
    const Case cases[] = {
        { { 3, 4, 5 }, 5, { 3, 9 } },
        { { 3, 4 }, 20, { 3, 4 } }, // the list ends first: nothing changes
        { { 3, 0, 4 }, 20, { 3, 4 } }, // a run of length 0 stops the walk
        { { 0 }, 5, { 0 } },
        { { -1 }, 5, { 0 } },
    };
    for (const Case& c : cases) {
        CLooseLine line(u"0123456789"_s);
        SetBackgroundRuns(*line, c.before, c.before[0] < 0 ? 2 : 0);
        line->TruncateBackgroundRuns(c.length);
        EXPECT_EQ(RunLengths(line->BackgroundRuns()), c.after) << c.length;
        EXPECT_EQ(line->BackgroundRuns().front().m_indentLimit, 0);
    }
}
