/*
 * Drives a CLineIndex through long pseudo-random runs and holds it against a QStringList in which
 * entry n is the text of line n. Each action changes the index and, where text or line count
 * changes, the list in the same way; Verify then compares the two and calls the index's own Check.
 * CStoreRun does this on small documents with many kinds of edit, CBlockRun on thousands of lines
 * with large runs. A separate test loads, folds and relinks random fold shapes and works out the
 * expected depths itself. Seeds are fixed, so the seed and step in a failure message are enough to
 * repeat it.
 */
#include "TextStoreTestSupport.h"
#include "text/LineMarker.h"
#include "text/LoadTextPacker.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Long fixed-seed runs of line edits, insertions, deletions, folds and
// unfolds, compared after every step with a plain list of texts, with the
// index's own invariant check and with row answers worked out from the tree.

namespace {

// Holds an index and its model and changes both together. An action that alters only folding, runs
// or markers leaves the model alone, because the texts and their order must come through it
// unchanged. Callers run Verify after each step, so a difference is reported at the step that made
// it.
class CStoreRun {
public:
    explicit CStoreRun(quint32 seed)
        : m_random(seed)
    {
        FillIndex(m_index, { u"first"_s });
        m_model = { u"first"_s };
    }

    // A run that starts from a loaded document: the bytes are UTF-8 lines
    // ended by LF or CR LF, shaped by the stream when one is given.
    CStoreRun(quint32 seed, const QByteArray& bytes, CLineFoldStream* shape)
        : m_random(seed)
    {
        CLineLoadOptions options;
        options.foldStream = shape;
        m_index.LoadText(bytes, options);
        // CR LF is folded to LF before the split, otherwise the expected texts would keep a CR at
        // their end.
        m_model = QString::fromUtf8(bytes).replace(u"\r\n"_s, u"\n"_s).split(u'\n');
        // A final break ends the last line and does not begin another: "a\nb\n" splits into "a",
        // "b" and an empty piece, and the index is expected to hold two lines.
        if (bytes.endsWith('\n'))
            m_model.removeLast();
    }

    // Picks one action by weight, the weight being the gap between two thresholds: EditText takes
    // 64 to 85, so 22 steps in 100, and RemoveFolding only 94. The first match wins, so the
    // thresholds must stay in ascending order.
    void Step()
    {
        const int choice = int(m_random.bounded(100));
        if (choice < 18)
            InsertAtLine();
        else if (choice < 30)
            InsertAtRow();
        else if (choice < 42)
            DeleteLines();
        else if (choice < 54)
            Fold();
        else if (choice < 64)
            Unfold();
        else if (choice < 86)
            EditText();
        else if (choice < 92)
            Collect();
        else if (choice < 94)
            m_index.ExpandAll();
        else if (choice < 95)
            m_index.RemoveFolding();
        else
            ReapplyFoldShape();
    }

    // The assertions leave only this function when they fail, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to end the test there. The index's own check comes first, before the
    // lookups below lean on its structure.
    void Verify(int step)
    {
        const auto fault = m_index.Check();
        ASSERT_FALSE(fault.has_value()) << "step " << step << ": " << fault->toStdString();
        ASSERT_EQ(m_index.LastLine() + 1, m_model.size()) << "step " << step;
        for (int n = 0; n < m_model.size(); ++n) {
            const CTextLine* line = m_index.GetLine(n);
            ASSERT_NE(line, nullptr) << "step " << step << " line " << n;
            ASSERT_EQ(line->Text(), m_model[n]) << "step " << step << " line " << n;
            ASSERT_EQ(m_index.LineToRow(n), line->Row()) << "step " << step << " line " << n;
            // A line with no row of its own reports -1; the nearest row expected for it is then
            // the one VisibleRowOf finds from the tree.
            const int nearest = line->Row() != -1 ? line->Row() : m_index.VisibleRowOf(line);
            ASSERT_EQ(m_index.LineToNearestRow(n), nearest) << "step " << step << " line " << n;
        }
        // The opposite direction: the number looked up for a row must be that of the line found at
        // the row.
        for (int row = 0; row <= m_index.LastRow(); ++row)
            ASSERT_EQ(m_index.RowToLine(row), m_index.LineAtRow(row)->LineNumber());
    }

    int LineCount() const { return int(m_model.size()); }

    // Rewrites some lines of a run in document order through the run's one
    // packer, which the other steps' edits come between: the lines passed
    // over slide, the rewritten ones take the room they leave, and no text
    // the packer did not pass may be written over.
    void RewriteInOrder()
    {
        const int first = Bounded(LineCount());
        // The run covers at most 40 lines and is cut at the last line. About one line in three is
        // rewritten, the others are passed over.
        const int last = std::min(LineCount() - 1, first + Bounded(40));
        for (int number = first; number <= last; ++number) {
            if (Bounded(3) != 0)
                continue;
            QString& text = m_model[number];
            const int start = Bounded(int(text.size()) + 1);
            // The replaced range holds at most two characters and may be empty, which makes the
            // rewrite a plain insertion. With "abc", start 1, end 2 and "ca" drawn, "b" becomes
            // "bca" and the line "abcac".
            const int end = std::min(int(text.size()), start + Bounded(3));
            // Mostly a little longer, as a Replace All of a longer word makes them.
            const QString inserted
                = Bounded(4) ? text.mid(start, end - start) + RandomText().left(2) : RandomText();
            const CLineReplacement range { start, end, inserted };
            m_index.GetLine(number)->ReplaceRanges({ &range, 1 }, m_site, Recolor::Later, &m_packer);
            text.replace(start, end - start, inserted);
        }
    }

    // A run of lines after the last one, as a command's output comes, when
    // the last line is a top-level line.
    bool AppendRun()
    {
        // Returning false tells the caller that neither the index nor the model was touched.
        if (!m_index.AppendsAsLoaded() || LineCount() > 300)
            return false;
        static const QString breaks[] = { u"\n"_s, u"\r"_s, u"\r\n"_s, u"\n\r"_s };
        QString text = RandomText();
        for (int i = Bounded(6); i > 0; --i)
            text += breaks[Bounded(4)] + RandomText();
        m_index.AppendLines(text);
        // A random text may be empty, so two breaks can touch, such as "\r" followed by "\n". The
        // expected lines are therefore taken from the joined text and not from the number of
        // breaks added.
        m_model += PiecesBetweenBreaks(text);
        return true;
    }

private:
    // Gives 0 to limit - 1, and 0 without drawing a number when the limit is zero or less, so an
    // empty range needs no test by the caller.
    int Bounded(int limit) { return limit > 0 ? int(m_random.bounded(limit)) : 0; }

    // Up to 11 characters, possibly none, from Latin-1 and, with the euro sign, beyond it, so
    // lines can change between the two kinds of storage. The alphabet has no line break, so a text
    // put into a line cannot change the number of lines.
    QString RandomText()
    {
        static const QString alphabet = u"ab \tc\u00e9\u20ac"_s;
        QString text;
        for (int i = Bounded(12); i > 0; --i)
            text.append(alphabet[Bounded(int(alphabet.size()))]);
        return text;
    }

    // The fold step, from -2 to 2, and the folded state are set before the line enters the index,
    // so inserting it has to link it into the tree by them.
    CTextLine* NewLine(const QString& text)
    {
        CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
        line->SetText(text, 4, m_site, Recolor::Later);
        line->SetFoldStep(Bounded(5) - 2);
        line->SetExpanded(Bounded(4) != 0);
        return line;
    }

    void InsertAtLine()
    {
        // Deleting instead of inserting above 150 lines bounds the work of Verify, which visits
        // every line after each step.
        if (LineCount() > 150)
            return DeleteLines();
        const int number = Bounded(LineCount() + 1);
        const QString text = RandomText();
        CTextLine* line = NewLine(text);
        m_index.InsertLineAt(number, line);
        // A failure here returns before the model gets its text, so the next Verify stops the run
        // on the differing line counts.
        ASSERT_EQ(line->LineNumber(), number);
        m_model.insert(number, text);
    }

    void InsertAtRow()
    {
        if (LineCount() > 150)
            return DeleteLines();
        // The range reaches one past the last row, which stands for adding at the end.
        const int row = Bounded(m_index.LastRow() + 2);
        const QString text = RandomText();
        CTextLine* line = NewLine(text);
        // For row 0 this asks for row -1, hence the null test below.
        const CTextLine* previous = m_index.LineAtRow(row - 1);
        // Under a folded line that has children, a line with step 1 can become a hidden child, and
        // its place then does not follow from the row. This has to be worked out before the
        // insertion changes the tree.
        const bool intoFold
            = previous && line->FoldStep() == 1 && previous->HasChildren() && !previous->IsExpanded();
        const int expected = row > m_index.LastRow() ? m_index.LastLine() + 1 : m_index.RowToLine(row);
        m_index.InsertLineAtRow(line, row);
        if (!intoFold) {
            ASSERT_EQ(line->LineNumber(), expected);
        }
        // The model follows the number the line really got, which also covers the insertion into a
        // fold.
        m_model.insert(line->LineNumber(), text);
    }

    void DeleteLines()
    {
        if (LineCount() < 2)
            return;
        const int first = Bounded(LineCount());
        const int last = std::min(LineCount() - 1, first + Bounded(3));
        // Only the one to three lines of the range go. Lines after it stay in the model, so
        // children of a deleted line must survive when they lie outside the range.
        m_index.PromoteRange(first, last, &m_site);
        m_model.remove(first, last - first + 1);
        if (m_model.isEmpty()) {
            // As the document does, an emptied index gets one line again.
            m_index.InsertLineAt(0, NewLine(QString()));
            m_model.append(QString());
        }
    }

    // Any row may be picked, including one with nothing to fold. Only rows may change, so the
    // model is not touched.
    void Fold() { m_index.CollapseRow(Bounded(m_index.LastRow() + 1)); }

    void Unfold() { m_index.ExpandRow(Bounded(m_index.LastRow() + 1)); }

    void EditText()
    {
        const int number = Bounded(LineCount());
        CTextLine* line = m_index.GetLine(number);
        QString& text = m_model[number];
        switch (Bounded(5)) {
        case 0: { // colour part of the line so that the runs are real
            line->SplitRunAt(Bounded(line->Length() + 1));
            break;
        }
        case 1: {
            // Only four names are in use, so the same one turns up on several lines. The fourth
            // argument runs from -1 to one less than the length, which leaves -1 for an empty
            // line.
            auto marker = std::make_unique<CLineMarker>(
                u"m%1"_s.arg(Bounded(4)), QString(), number, Bounded(line->Length() + 1) - 1, Bounded(10));
            line->AttachMarker(marker);
            break;
        }
        case 2: {
            const int start = Bounded(text.size() + 1);
            // The end may lie past the text, and DeleteRange must then cut it as QString::remove
            // does: in "abc", start 2 and end 5 remove only the "c".
            const int end = start + Bounded(4);
            line->DeleteRange(start, end, m_site, Recolor::Later);
            text.remove(start, end - start);
            break;
        }
        default: {
            const int offset = Bounded(text.size() + 1);
            const QString inserted = RandomText();
            // Recolor::Now is passed here, while the other edits of the run pass Recolor::Later,
            // so both ways are mixed on the same lines.
            line->InsertText(inserted, offset, 4, m_site, Recolor::Now);
            text.insert(offset, inserted);
            break;
        }
        }
    }

    void Collect()
    {
        const int first = Bounded(LineCount());
        const int last = std::min(LineCount() - 1, first + 1 + Bounded(4));
        // Takes two to five neighbouring lines. When the first is the last line of the document
        // the range shrinks to one line and nothing is done.
        if (last > first)
            m_index.CollectLines(m_index.GetLine(first), m_index.GetLine(last));
    }

    // Sends the fold shape through its saved form and back. The stream and the depths are taken
    // while the tree still stands, then the folding is removed, and the depths after applying the
    // stream read from the blob must equal the earlier ones.
    void ReapplyFoldShape()
    {
        CLineFoldStream written;
        std::vector<int> depths;
        CTextLine* previous = nullptr;
        for (int n = 0; n < LineCount(); ++n) {
            CTextLine* line = m_index.GetLine(n);
            written.AppendLine(line, previous);
            depths.push_back(line->GetDepth());
            previous = line;
        }
        m_index.RemoveFolding();
        CLineFoldStream stream;
        stream.FromBlob(written.ToBlob());
        m_index.ApplyFoldStream(m_index.GetLine(0), m_index.GetLine(m_index.LastLine()), stream);
        // The stream changes the links between lines; the rows are rebuilt from them before the
        // next Verify asks for any.
        m_index.RebuildRows();
        ASSERT_EQ(IndexDepths(m_index), depths);
    }

    // Every choice of the run comes from this one generator, so an added or dropped draw changes
    // all the steps after it for the same seed.
    QRandomGenerator m_random;
    CRecordingSite m_site;
    CLineIndex m_index;
    QStringList m_model;
    CLoadTextPacker m_packer;
};

} // namespace

TEST(CLineIndex, LongRandomEditRunsMatchAPlainListOfLines)
{
    for (const quint32 seed : { 1u, 2u, 3u, 20261213u }) {
        CStoreRun run(seed);
        for (int step = 0; step < 3000; ++step) {
            run.Step();
            ASSERT_NO_FATAL_FAILURE(run.Verify(step)) << "seed " << seed;
        }
    }
}

TEST(CLineIndex, RandomEditRunsAmongAppendedRunsMatchAPlainListOfLines)
{
    for (const quint32 seed : { 11u, 12u, 13u }) {
        CStoreRun run(seed);
        // A third of the steps try to append, but AppendRun may refuse. Counting the successes
        // keeps the test from passing when hardly any append took place.
        int appended = 0;
        for (int step = 0; step < 3000; ++step) {
            if (step % 3 == 0)
                appended += run.AppendRun() ? 1 : 0;
            else
                run.Step();
            ASSERT_NO_FATAL_FAILURE(run.Verify(step)) << "seed " << seed;
        }
        // Many of them find a top-level last line.
        EXPECT_GT(appended, 40) << "seed " << seed;
    }
}

TEST(CLineIndex, RandomFoldShapesLoadFoldAndRelinkConsistently)
{
    // Loads from random fold streams (steps from -3 to 3, some lines folded),
    // then folds and unfolds rows and relinks a random range from a new
    // stream; lookups must follow the tree and document order must not move.
    QRandomGenerator random(77);
    for (int round = 0; round < 200; ++round) {
        const int count = 1 + int(random.bounded(40));
        CLineFoldStream stream;
        std::vector<int> depths;
        QStringList texts;
        for (int i = 0; i < count; ++i) {
            const int step = int(random.bounded(7)) - 3;
            stream.Append(random.bounded(3) ? 1 : 0, step);
            // Expected depths: only a step of exactly 1 goes deeper, 2 and 3 keep the depth like
            // 0, and a negative step climbs but not above the top level. The first line is at
            // depth 0 whatever its step. Steps 0, 1, 3, 1, -3 give depths 0, 1, 1, 2, 0.
            int depth = i == 0 ? 0 : depths.back();
            if (i > 0 && step == 1)
                ++depth;
            else if (i > 0 && step < 0)
                depth = std::max(0, depth + step);
            depths.push_back(depth);
            texts.append(QString::number(i));
        }
        CLineFoldStream reader;
        reader.FromBlob(stream.ToBlob());
        CLineIndex index;
        CRecordingSite site;
        CTextLine* previous = nullptr;
        for (const QString& text : texts) {
            // Each line takes its fold state from the reader as it is allocated, so the lines must
            // be made in document order.
            CTextLine* line = CTextLinePool::Instance().Alloc(&reader);
            line->SetText(text, 4, site, Recolor::Later);
            index.AppendLine(line, previous);
            previous = line;
        }
        ASSERT_EQ(IndexDepths(index), depths) << "round " << round;
        for (int k = 0; k < 20; ++k) {
            const int row = int(random.bounded(index.LastRow() + 1));
            if (random.bounded(2))
                index.CollapseRow(row);
            else
                index.ExpandRow(row);
            const auto fault = index.Check();
            ASSERT_FALSE(fault.has_value()) << "round " << round << ": " << fault->toStdString();
            for (int n = 0; n < count; ++n) {
                const CTextLine* line = index.GetLine(n);
                ASSERT_NE(line, nullptr) << "round " << round << " line " << n;
                ASSERT_EQ(line->LineNumber(), n) << "round " << round;
                ASSERT_EQ(index.LineToRow(n), line->Row()) << "round " << round << " line " << n;
                const int nearest = line->Row() != -1 ? line->Row() : index.VisibleRowOf(line);
                ASSERT_EQ(index.LineToNearestRow(n), nearest) << "round " << round << " line " << n;
            }
        }
        const int first = int(random.bounded(count));
        const int last = first + int(random.bounded(count - first));
        CLineFoldStream shape;
        int depth = 0;
        for (int n = first; n <= last; ++n) {
            int step = n == first ? 0 : int(random.bounded(5)) - 2;
            // Keeps the running sum of the steps from falling below zero: at a sum of 1, a drawn
            // -2 becomes -1.
            step = std::max(step, -depth);
            depth += step;
            shape.Append(random.bounded(2) ? 1 : 0, step);
        }
        index.ApplyFoldStream(index.GetLine(first), index.GetLine(last), shape);
        index.RebuildRows();
        const auto fault = index.Check();
        ASSERT_FALSE(fault.has_value()) << "round " << round << ": " << fault->toStdString();
        // The depths after relinking are not predicted here; the texts must still stand in their
        // first order.
        ASSERT_EQ(IndexTexts(index), texts) << "round " << round;
    }
}

namespace {

// About 120 lines: empty ones, Latin-1 and wider text, one line of 70000
// characters, LF and CR LF ends; with a shape, folded stretches between flat ones.
std::pair<QByteArray, CLineFoldStream> LoadedDocument(quint32 seed, bool folded)
{
    QRandomGenerator random(seed);
    static const QString alphabet = u"ab \tc\u00e9\u20ac\u4e2d"_s;
    QByteArray bytes;
    CLineFoldStream shape;
    const int count = 100 + int(random.bounded(40));
    for (int i = 0; i < count; ++i) {
        QString text;
        if (i == count / 2)
            text = QString(70000, u'x');
        else if (random.bounded(4) != 0)
            for (int k = int(random.bounded(20)); k > 0; --k)
                text.append(alphabet[int(random.bounded(alphabet.size()))]);
        bytes += text.toUtf8() + (random.bounded(3) ? "\n" : "\r\n");
        const bool inFold = folded && (i / 15) % 2 == 1;
        shape.Append(random.bounded(4) ? 1 : 0, inFold ? int(random.bounded(5)) - 2 : 0);
    }
    // This extra line has no entry in the shape, so half of the seeds or so load one line more
    // than the stream describes.
    if (random.bounded(2))
        bytes += "last line without a break";
    return { bytes, shape };
}

} // namespace

TEST(CLineIndex, LongRandomEditRunsOnLoadedDocumentsMatchAPlainListOfLines)
{
    for (const quint32 seed : { 5u, 6u, 7u, 8u }) {
        // Even seeds get folds, odd ones a stream whose steps are all 0.
        auto [bytes, shape] = LoadedDocument(seed, seed % 2 == 0);
        CStoreRun run(seed, bytes, &shape);
        // Step -1 marks a fault of the load itself, before any edit.
        ASSERT_NO_FATAL_FAILURE(run.Verify(-1)) << "seed " << seed;
        for (int step = 0; step < 3000; ++step) {
            run.Step();
            ASSERT_NO_FATAL_FAILURE(run.Verify(step)) << "seed " << seed;
        }
    }
}

TEST(CLineIndex, RewritesInOrderPackLoadedTextAmongOtherEdits)
{
    for (const quint32 seed : { 15u, 16u }) {
        auto [bytes, shape] = LoadedDocument(seed, seed % 2 == 0);
        CStoreRun run(seed, bytes, &shape);
        for (int step = 0; step < 3000; ++step) {
            // Every third step rewrites through the packer the run keeps, and the steps between
            // move, delete and lengthen lines it has already passed.
            if (step % 3 == 0)
                run.RewriteInOrder();
            else
                run.Step();
            ASSERT_NO_FATAL_FAILURE(run.Verify(step)) << "seed " << seed;
        }
    }
}

namespace {

// Thousands of lines, so that the numbering blocks split and join: runs of
// lines longer than a block and single lines inserted and removed anywhere,
// some of them inside folds, loaded or appended to begin with.
class CBlockRun {
public:
    // A loaded run starts flat, from one block of text; the other is built with folds through
    // FillIndex.
    CBlockRun(quint32 seed, bool loaded)
        : m_random(seed)
    {
        for (int i = 0; i < 5000; ++i)
            m_model.append(u"line %1"_s.arg(i));
        if (loaded) {
            m_index.LoadText(m_model.join(u'\n').toUtf8(), {});
            return;
        }
        // A fold of five lines after every hundredth line, every other one folded.
        std::vector<int> depths(std::size_t(m_model.size()), 0);
        std::vector<int> folded;
        for (int parent = 0; parent + 5 < m_model.size(); parent += 100) {
            for (int child = 1; child <= 5; ++child)
                depths[std::size_t(parent + child)] = 1;
            if (parent % 200 == 0)
                folded.push_back(parent);
        }
        FillIndex(m_index, m_model, depths, folded);
    }

    void Step()
    {
        static const int runLengths[] = { 1, 3, 600, 1100, 2500 };
        const int length = runLengths[Bounded(5)];
        const int choice = Bounded(100);
        // From 12000 lines on, these choices fall through to the single-line insertion, so the
        // document then grows by one line at a time at most.
        if (choice < 35 && m_model.size() < 12000)
            InsertRun(Bounded(int(m_model.size()) + 1), length);
        else if (choice < 50)
            InsertRun(Bounded(int(m_model.size()) + 1), 1);
        else if (choice < 85)
            RemoveRun(Bounded(int(m_model.size())), length);
        else if (choice < 93)
            m_index.CollapseRow(Bounded(m_index.LastRow() + 1));
        else
            m_index.ExpandRow(Bounded(m_index.LastRow() + 1));
    }

    // The index check and the line count are cheap enough for every step; comparing thousands of
    // texts is left to the caller's flag.
    void Verify(int step, bool texts)
    {
        const auto fault = m_index.Check();
        ASSERT_FALSE(fault.has_value()) << "step " << step << ": " << fault->toStdString();
        ASSERT_EQ(m_index.LastLine() + 1, m_model.size()) << "step " << step;
        for (int n = 0; texts && n < m_model.size(); ++n)
            ASSERT_EQ(m_index.GetLine(n)->Text(), m_model[n]) << "step " << step << " line " << n;
    }

private:
    int Bounded(int limit) { return limit > 0 ? int(m_random.bounded(limit)) : 0; }

    void InsertRun(int number, int length)
    {
        std::vector<CTextLine*> lines;
        for (int i = 0; i < length; ++i) {
            // The counter never repeats, so two inserted lines never share a text and a swapped
            // pair shows up in the comparison.
            const QString text = u"new %1"_s.arg(m_added++);
            CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
            line->SetText(text, 4, m_site, Recolor::Later);
            lines.push_back(line);
            m_model.insert(number + i, text);
        }
        // Single lines and runs enter the index through different calls, and both must give the
        // order already put into the model.
        if (length == 1)
            m_index.InsertLineAt(number, lines.front());
        else
            m_index.InsertLinesAt(number, lines, std::nullopt);
    }

    void RemoveRun(int first, int length)
    {
        // The last line is never removed, so the index cannot become empty. With 10 lines, first 8
        // and length 600, last is 8 and one line goes; with first 9, last is 8 and nothing is
        // done.
        const int last = std::min(int(m_model.size()) - 2, first + length - 1);
        if (last < first)
            return;
        m_index.PromoteRange(first, last, &m_site);
        m_model.remove(first, last - first + 1);
    }

    QRandomGenerator m_random;
    CRecordingSite m_site;
    CLineIndex m_index;
    QStringList m_model;
    int m_added = 0;
};

} // namespace

TEST(CLineIndex, RunsAcrossNumberingBlocksKeepNumbersRowsAndOrder)
{
    for (const quint32 seed : { 11u, 12u, 13u, 14u }) {
        CBlockRun run(seed, seed % 2 == 1);
        ASSERT_NO_FATAL_FAILURE(run.Verify(-1, true)) << "seed " << seed;
        for (int step = 0; step < 200; ++step) {
            run.Step();
            ASSERT_NO_FATAL_FAILURE(run.Verify(step, step % 10 == 0)) << "seed " << seed;
        }
        // The texts were last compared at step 190, so the end state gets a full comparison of its
        // own.
        ASSERT_NO_FATAL_FAILURE(run.Verify(200, true)) << "seed " << seed;
    }
}
