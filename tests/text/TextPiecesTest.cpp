#include "TextStoreTestSupport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The stored runs of the line, read from its start to its end, give its text.
QString TextByRuns(const CTextLine& line)
{
    QString text;
    for (int offset = 0; offset < line.Length();) {
        const CStoredRun run = line.StoredRunAt(offset);
        EXPECT_LE(run.start, offset);
        EXPECT_GT(run.end, offset);
        for (int at = offset; at < run.end; ++at) {
            const int index = at - run.start;
            text += run.latin1 ? QChar(char16_t(uchar(run.data[index])))
                               : QChar(reinterpret_cast<const char16_t*>(run.data)[index]);
        }
        offset = run.end;
    }
    return text;
}

// A loaded line of several blocks' length between two short lines, edited by
// a fixed-seed run of keys typed on at a caret, jumps, deletions small and
// large, pastes larger than a block and views of the whole line, compared
// with a model and checked by the index after every step.
void RunPieceEdits(const QByteArray& longLine, int steps)
{
    const QByteArray bytes = "first\n" + longLine + "\nlast";
    CLineIndex index;
    index.LoadText(bytes, {});
    CRecordingSite site;
    CTextLine* line = index.GetLine(1);
    QString model = QString::fromLatin1(longLine);
    QRandomGenerator random(2027);
    int caret = int(model.size()) / 2;
    for (int step = 0; step < steps; ++step) {
        const int choice = int(random.bounded(20));
        if (choice < 9) {
            // Typing on at the caret, now and then beyond Latin-1.
            const QChar key
                = random.bounded(300) == 0 ? QChar(u'\u0416') : QChar(u'a' + int(random.bounded(26)));
            line->InsertChar(key, caret, 4, site, Recolor::Later);
            model.insert(caret++, key);
        } else if (choice < 11) {
            caret = int(random.bounded(model.size() + 1));
        } else if (choice < 14 && caret > 0) {
            line->DeleteChar(site, --caret);
            model.remove(caret, 1);
        } else if (choice < 16) {
            const int start = int(random.bounded(model.size() + 1));
            const int end
                = std::min(int(model.size()), start + int(random.bounded(3 * CPieceText::BlockUnits)));
            line->DeleteRange(start, end, site, Recolor::Later);
            model.remove(start, end - start);
            caret = std::min(caret, int(model.size()));
        } else if (choice < 18) {
            const int at = int(random.bounded(model.size() + 1));
            const QString pasted = QString(1 + int(random.bounded(2 * CPieceText::BlockUnits)), QChar(u'p'));
            line->InsertText(pasted, at, 4, site, Recolor::Later);
            model.insert(at, pasted);
        } else if (choice == 18) {
            // A view gathers the pieces; the caret's next key starts them again.
            const QString viewed
                = line->IsLatin1() ? QString(line->Latin1View()) : line->Utf16View().toString();
            ASSERT_EQ(viewed, model) << "step " << step;
        } else {
            // A part of the line pasted into itself.
            const int from = int(random.bounded(model.size() + 1));
            const QString part = model.mid(from, int(random.bounded(100)));
            const QStringView own
                = line->IsLatin1() ? QStringView() : line->Utf16View().sliced(from, part.size());
            line->InsertText(own.isNull() ? QStringView(part) : own, caret, 4, site, Recolor::Later);
            model.insert(caret, part);
        }
        const auto fault = index.Check();
        ASSERT_FALSE(fault.has_value()) << "step " << step << ": " << fault->toStdString();
        ASSERT_EQ(line->Length(), model.size()) << "step " << step;
        const int probe = int(random.bounded(model.size() + 1));
        ASSERT_EQ(line->CharAt(probe), probe < model.size() ? model[probe].unicode() : 0) << "step " << step;
        ASSERT_EQ(line->Mid(probe, 40), model.mid(probe, 40)) << "step " << step;
        if (step % 25 == 0) {
            ASSERT_EQ(line->Text(), model) << "step " << step;
            ASSERT_EQ(TextByRuns(*line), model) << "step " << step;
        }
    }
    ASSERT_EQ(IndexTexts(index), QStringList({ u"first"_s, model, u"last"_s }));
}

} // namespace

TEST(CTextLinePieces, LongLoadedLineEditedEverywhereStaysWholeAndChecked)
{
    // Several blocks long; and just long enough to get pieces, so that the
    // base goes to a block whole and deletions empty the line now and then.
    QByteArray words;
    while (words.size() < 5 * CPieceText::BlockUnits)
        words += "words of a long line ";
    for (const QByteArray& longLine : { words, words.left(CTextLine::GapLength) }) {
        SCOPED_TRACE(longLine.size());
        RunPieceEdits(longLine, 1500);
        if (HasFatalFailure())
            return;
    }
}

TEST(CTextLinePieces, ReaderLearnsWhatAKeyInAPieceLeftStanding)
{
    // The stamp tells a reader that measured the line which part of it still
    // stands, across keys, jumps and a view that gathers the pieces.
    CLineIndex index;
    index.LoadText(QByteArray(4 * CPieceText::BlockUnits, 'x'), {});
    CRecordingSite site;
    CTextLine* line = index.GetLine(0);
    const quint64 loaded = line->TextStamp();
    EXPECT_NE(loaded, 0u);
    line->InsertChar(u'a', 3 * CPieceText::BlockUnits, 4, site, Recolor::Later);
    EXPECT_EQ(line->UnchangedBefore(loaded), 3 * CPieceText::BlockUnits);
    const quint64 keyed = line->TextStamp();
    line->InsertChar(u'b', 100, 4, site, Recolor::Later);
    EXPECT_EQ(line->UnchangedBefore(keyed), 100);
    EXPECT_EQ(line->UnchangedBefore(loaded), 100);
    const quint64 jumped = line->TextStamp();
    ASSERT_EQ(line->Latin1View().size(), 4 * CPieceText::BlockUnits + 2);
    EXPECT_EQ(line->TextStamp(), jumped);
    EXPECT_EQ(line->UnchangedBefore(jumped), line->Length());
    EXPECT_FALSE(index.Check().has_value());
}
