#include "EditorTestSupport.h"
#include "base/IdeMessages.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/EditorClipboardCommands.h"
#include "editor/EditorRequestRecords.h"
#include "editor/EditorUndoCommands.h"
#include "platform/MessageHub.h"
#include "text/LineFoldStream.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <array>
#include <random>

using namespace Qt::StringLiterals;

// A fixed-seed run of edits on the real widget, checked after every step
// against a plain list of lines: typing, Enter, Backspace, Delete, keys over
// a selection, cut and paste through the clipboard, undo and redo, Repeat,
// and folds made over ranges of lines, folded and unfolded from the margin
// (undo steps of their own) or by a script, or taken away again. The text an undo or redo
// gives back is the text the model had when the undo stack last had that
// many steps; undoing everything gives the file as it was loaded. After
// every step the caret stands on a shown line.

namespace {

struct CModel {
    QStringList lines;
    int line = 0;
    int column = 0;

    QString Text() const { return lines.join(u'\n'); }
    void Insert(const QString& text)
    {
        const QString tail = lines[line].mid(column);
        lines[line].truncate(column);
        const QStringList pieces = text.split(u'\n');
        lines[line] += pieces.front();
        for (qsizetype i = 1; i < pieces.size(); ++i)
            lines.insert(line + i, pieces[i]);
        line += int(pieces.size()) - 1;
        column = int(lines[line].size());
        lines[line] += tail;
    }
    void Remove(int fromLine, int fromColumn, int toLine, int toColumn)
    {
        lines[fromLine] = lines[fromLine].left(fromColumn) + lines[toLine].mid(toColumn);
        lines.erase(lines.begin() + fromLine + 1, lines.begin() + toLine + 1);
        line = fromLine;
        column = fromColumn;
    }
    QString Range(int fromLine, int fromColumn, int toLine, int toColumn) const
    {
        if (fromLine == toLine)
            return lines[fromLine].mid(fromColumn, toColumn - fromColumn);
        QStringList parts { lines[fromLine].mid(fromColumn) };
        for (int i = fromLine + 1; i < toLine; ++i)
            parts << lines[i];
        parts << lines[toLine].left(toColumn);
        return parts.join(u'\n');
    }
};

// The suite's run stays quick (a few seconds); a longer one is asked for
// through TAVELIN_RANDOM_EDIT_STEPS and TAVELIN_RANDOM_EDIT_SEEDS (how many
// seeds: the fixed ones, then 1000, 1001, ...), and one seed is replayed
// alone with TAVELIN_RANDOM_EDIT_SEED.
int StepCount()
{
    const int steps = qEnvironmentVariableIntValue("TAVELIN_RANDOM_EDIT_STEPS");
    return steps > 0 ? steps : 3000;
}

std::vector<unsigned> Seeds()
{
    bool one = false;
    const unsigned seed = qEnvironmentVariable("TAVELIN_RANDOM_EDIT_SEED").toUInt(&one);
    if (one)
        return { seed };
    std::vector<unsigned> seeds { 1u, 7u, 42u, 2024u, 99u, 31337u, 5u, 123456u };
    const int asked = qEnvironmentVariableIntValue("TAVELIN_RANDOM_EDIT_SEEDS");
    const int wanted = asked > 0 ? asked : 32;
    for (unsigned extra = 1000; int(seeds.size()) < wanted; ++extra)
        seeds.push_back(extra);
    return seeds;
}

QString DocumentText(CSourceDoc* document)
{
    QStringList lines;
    for (int i = 0; i <= document->TextModel().LineIndex().LastLine(); ++i)
        lines << document->TextModel().GetLine(i)->Text();
    return lines.join(u'\n');
}

} // namespace

class RandomEditTest : public EditorTest, public ::testing::WithParamInterface<unsigned> { };

TEST_P(RandomEditTest, TheWidgetFollowsAListOfLinesThroughEditsUndoAndRedo)
{
    const QByteArray original = "first line\nsecond\n\nfourth line here\nlast";
    CSourceDoc* document = OpenText(original);
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    view->SetTabWidths(4, 4);
    view->SetAutoIndentOption(0);

    CModel model;
    model.lines = QString::fromLatin1(original).split(u'\n');
    const QString loaded = model.Text();
    ASSERT_EQ(DocumentText(document), loaded);
    // The text after each number of undo steps, as the edits left it.
    // Unknown (null) between the records of one step: a typed run of a
    // word and a blank is two records.
    std::vector<QString> states { loaded };
    QGuiApplication::clipboard()->clear();
    QString clipboard;

    std::mt19937 random(GetParam());
    const auto pick
        = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto moveCaret = [&] {
        model.line = pick(0, int(model.lines.size()) - 1);
        model.column = pick(0, int(model.lines[model.line].size()));
        view->SetCaretLine(model.line, model.column, CaretScroll::Keep);
    };
    // A range of up to three lines, which folds may partly hide.
    const auto pickRange = [&] {
        const int fromLine = pick(0, int(model.lines.size()) - 1);
        const int toLine = std::min(int(model.lines.size()) - 1, fromLine + pick(0, 2));
        int fromColumn = pick(0, int(model.lines[fromLine].size()));
        int toColumn = pick(0, int(model.lines[toLine].size()));
        if (fromLine == toLine && toColumn < fromColumn)
            std::swap(fromColumn, toColumn);
        return std::array<int, 4> { fromLine, fromColumn, toLine, toColumn };
    };
    std::size_t countBefore = 0;
    int foldsMade = 0;
    int foldsToggled = 0;
    // Typing may first grow the step on top, then push new ones.
    const auto edited = [&](bool typed = false) {
        const std::size_t count = std::size_t(view->Document()->TextModel().History().UndoCount());
        if (typed && count > countBefore && countBefore > 0)
            states[countBefore] = QString();
        // A step that pushed nothing leaves the redo stack (and its texts) alone.
        if (!view->Document()->TextModel().History().CanRedo())
            states.resize(count + 1);
        for (std::size_t i = countBefore + 1; i < count; ++i)
            states[i] = QString();
        states[count] = DocumentText(document);
        countBefore = count;
    };
    const auto expectState = [&] {
        const QString& state = states[std::size_t(view->Document()->TextModel().History().UndoCount())];
        if (!state.isNull()) {
            EXPECT_EQ(DocumentText(document).toStdString(), state.toStdString());
        }
    };
    // A fold moves a caret that it hides; the run goes on from where it went.
    const auto followCaret = [&] {
        const CTextPos caret = view->GetSelStartLinePos();
        EXPECT_GE(view->LineToRow(caret.m_line), 0) << "the caret stays on a shown line";
        model.line = caret.m_line;
        model.column = caret.m_char;
    };
    // After an undo, a redo or a repeat the model takes the widget's text and caret.
    const auto follow = [&] {
        model.lines = DocumentText(document).split(u'\n');
        const CTextPos caret = view->GetSelStartLinePos();
        model.line = caret.m_line;
        model.column = caret.m_char;
        // What an undo puts back comes selected; the run goes on from its start.
        view->SetCaretLine(caret.m_line, caret.m_char, CaretScroll::Keep);
    };

    for (int step = 0, steps = StepCount(); step < steps; ++step) {
        const int action = pick(0, 14);
        SCOPED_TRACE(testing::Message() << "step " << step << " action " << action);
        countBefore = std::size_t(view->Document()->TextModel().History().UndoCount());
        switch (action) {
        case 0:
        case 1: {
            if (pick(0, 2) == 0)
                moveCaret();
            QString word;
            for (int n = pick(1, 4); n > 0; --n)
                word += QChar(u"abcxyz. "[pick(0, 7)]);
            QTest::keyClicks(view, word);
            model.Insert(word);
            edited(true);
            break;
        }
        case 2: {
            moveCaret();
            const CTextLine* line = document->TextModel().GetLine(model.line);
            const bool foldedEnd = line->HasChildren() && !line->IsExpanded()
                && line->Text().mid(model.column).trimmed().isEmpty();
            const bool aboveParent = !foldedEnd && line->HasChildren() && view->SelStart().m_row > 0
                && line->Text().left(model.column).trimmed().isEmpty();
            QTest::keyClick(view, Qt::Key_Return);
            if (aboveParent) {
                // Before a fold parent with only blanks before the caret the
                // parent moves down whole under a new empty line.
                model.lines.insert(model.line, QString());
                ++model.line;
            } else {
                model.Insert(u"\n"_s);
                // The caret lands on the text that moved down, past its blanks.
                while (model.column < model.lines[model.line].size()
                    && model.lines[model.line][model.column] == u' ')
                    ++model.column;
            }
            edited();
            break;
        }
        case 3: {
            moveCaret();
            // A line holding only blanks above the caret goes whole (a case
            // of its own in the undo tests).
            if (model.column == 0 && model.line > 0 && !model.lines[model.line - 1].isEmpty()
                && model.lines[model.line - 1].trimmed().isEmpty())
                break;
            QTest::keyClick(view, Qt::Key_Backspace);
            if (model.column > 0) {
                model.Remove(model.line, model.column - 1, model.line, model.column);
            } else if (model.line > 0) {
                const int above = model.line - 1;
                model.Remove(above, int(model.lines[above].size()), model.line, 0);
            }
            edited();
            break;
        }
        case 4: {
            moveCaret();
            const CTextLine* line = document->TextModel().GetLine(model.line);
            const bool foldedEnd
                = line->HasChildren() && !line->IsExpanded() && model.column == line->Length();
            QTest::keyClick(view, Qt::Key_Delete);
            // Delete at the end of a folded fold parent keeps its fold whole.
            if (foldedEnd)
                ;
            else if (model.column < model.lines[model.line].size())
                model.Remove(model.line, model.column, model.line, model.column + 1);
            else if (model.line + 1 < model.lines.size())
                model.Remove(model.line, model.column, model.line + 1, 0);
            edited();
            break;
        }
        case 5: {
            // Cut a range, then paste it back somewhere else.
            const auto [fromLine, fromColumn, toLine, toColumn] = pickRange();
            view->SelectRange(CTextPos(fromLine, fromColumn), CTextPos(toLine, toColumn));
            const QString cut = model.Range(fromLine, fromColumn, toLine, toColumn);
            CEditorClipboardCommands(*view).Cut();
            if (!cut.isEmpty()) {
                model.Remove(fromLine, fromColumn, toLine, toColumn);
                clipboard = cut;
            }
            edited();
            EXPECT_EQ(DocumentText(document), model.Text());
            moveCaret();
            CEditorClipboardCommands(*view).Paste();
            if (!clipboard.isEmpty())
                model.Insert(clipboard);
            // The lines after a folded parent's text are its hidden
            // children: new lines pasted after its text join them. The
            // fold stays folded and the caret waits at the end of the
            // shown line that hides the pasted end.
            if (view->LineToRow(model.line) < 0) {
                while (view->LineToRow(model.line) < 0)
                    --model.line;
                model.column = int(model.lines[model.line].size());
            }
            edited();
            break;
        }
        case 6:
        case 7: {
            const int count = view->Document()->TextModel().History().UndoCount();
            CEditorUndoCommands(*view).Undo();
            ASSERT_LE(view->Document()->TextModel().History().UndoCount(), count);
            follow();
            expectState();
            break;
        }
        case 8: {
            const int count = view->Document()->TextModel().History().UndoCount();
            CEditorUndoCommands(*view).Redo();
            ASSERT_GE(view->Document()->TextModel().History().UndoCount(), count);
            ASSERT_LT(std::size_t(view->Document()->TextModel().History().UndoCount()), states.size());
            expectState();
            follow();
            break;
        }
        case 9:
            // Repeat types the last run again at the caret; what it types
            // is its own business, the store and the undo are checked.
            moveCaret();
            CEditorUndoCommands(*view).Repeat();
            follow();
            edited();
            break;
        case 10: {
            // A fold over a few lines, as a script makes one: folded at
            // once when the first line had no children before.
            const int last = int(model.lines.size()) - 1;
            if (last < 2)
                break;
            CLineRangeRequest request;
            request.firstLine = pick(0, last - 2);
            request.lastLine = std::min(last, request.firstLine + pick(2, 5));
            request.flag = pick(0, 1);
            const CTextPos before = view->GetSelStartLinePos();
            std::unique_ptr<CLineFoldStream> shape(reinterpret_cast<CLineFoldStream*>(platform::SendMessage(
                view->MessageHandle(), WM_IDE_CREATE_FOLD, 0, platform::LParam(&request))));
            foldsMade += shape ? 1 : 0;
            if (shape && view->LineToRow(before.m_line) >= 0) {
                EXPECT_EQ(view->GetSelStartLinePos(), before) << "a caret left shown stays where it was";
            }
            followCaret();
            break;
        }
        case 11: {
            // Folding or unfolding a fold from the margin is an undo step.
            std::vector<int> parents;
            for (int row = 0; row <= view->LastRow(); ++row)
                if (view->GetVisibleLine(row)->HasChildren())
                    parents.push_back(row);
            if (parents.empty())
                break;
            CEditorUndoCommands(*view).FoldRow(parents[std::size_t(pick(0, int(parents.size()) - 1))]);
            ++foldsToggled;
            followCaret();
            edited();
            break;
        }
        case 13: {
            // A key over a selection: a letter replaces it, Delete and
            // Backspace take it away.
            const auto [fromLine, fromColumn, toLine, toColumn] = pickRange();
            if (fromLine == toLine && fromColumn == toColumn)
                break;
            view->SelectRange(CTextPos(fromLine, fromColumn), CTextPos(toLine, toColumn));
            model.Remove(fromLine, fromColumn, toLine, toColumn);
            switch (pick(0, 2)) {
            case 0:
                QTest::keyClick(view, Qt::Key_Q);
                model.Insert(u"q"_s);
                break;
            case 1:
                QTest::keyClick(view, Qt::Key_Delete);
                break;
            default:
                QTest::keyClick(view, Qt::Key_Backspace);
                break;
            }
            edited(true);
            break;
        }
        case 14: {
            // A script folds or unfolds a line by number, or takes every
            // fold away; a fold can hide the caret's line, the others keep
            // the caret on its line.
            const CTextPos before = view->GetSelStartLinePos();
            const int line = pick(0, int(model.lines.size()) - 1);
            switch (pick(0, 3)) {
            case 0:
            case 1:
                platform::SendMessage(view->MessageHandle(), WM_IDE_FOLD_LINE, 0, platform::LParam(line));
                break;
            case 2:
                platform::SendMessage(view->MessageHandle(), WM_IDE_UNFOLD_LINE, 0, platform::LParam(line));
                EXPECT_EQ(view->GetSelStartLinePos(), before);
                break;
            default:
                std::unique_ptr<CLineFoldStream>(reinterpret_cast<CLineFoldStream*>(
                    platform::SendMessage(view->MessageHandle(), WM_IDE_REMOVE_ALL_FOLDS, 0, 0)));
                EXPECT_EQ(view->GetSelStartLinePos(), before);
                EXPECT_EQ(view->LastRow(), view->LastLine());
                break;
            }
            followCaret();
            break;
        }
        case 12:
            // A fold taken away: its lines stay where they are in the text.
            if (pick(0, 3) == 0) {
                platform::SendMessage(view->MessageHandle(), WM_IDE_REMOVE_FOLD, 0,
                    platform::LParam(pick(0, int(model.lines.size()) - 1)));
                followCaret();
            }
            break;
        }
        if (action <= 5 || action >= 10) {
            ASSERT_EQ(DocumentText(document).toStdString(), model.Text().toStdString());
        }
        if (action <= 4 || action == 13) {
            const CTextPos caret = view->GetSelStartLinePos();
            EXPECT_EQ(caret.m_line, model.line);
            EXPECT_EQ(caret.m_char, model.column) << DocumentText(document).toStdString();
        }
        // Whatever the step, the caret and the selection's far end stay
        // on lines the user can see.
        ASSERT_GE(view->LineToRow(view->GetSelStartLinePos().m_line), 0) << "the caret is on a hidden line";
        ASSERT_GE(view->LineToRow(view->GetSelEndLinePos().m_line), 0)
            << "the selection ends on a hidden line";
        const std::optional<QString> fault = document->TextModel().LineIndex().Check();
        ASSERT_FALSE(fault) << fault->toStdString();
    }

    EXPECT_GT(foldsMade, 0);
    EXPECT_GT(foldsToggled, 0);
    while (view->Document()->TextModel().History().CanUndo())
        CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(DocumentText(document), loaded);
    EXPECT_FALSE(document->IsModified()) << "undoing everything is the loaded text";
    ASSERT_TRUE(document->OnSaveDocument(document->GetPathName()));
    QFile saved(document->GetPathName());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), original);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditTest, ::testing::ValuesIn(Seeds()));
