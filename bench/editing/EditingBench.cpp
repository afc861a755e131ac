// Editing in the source editor view against Qt's own plain-text editor
// (QPlainTextEdit over QTextDocument) doing the same work in the same run:
//  - one keystroke (the character inserted, then the repaint the view asked
//    for) at the end and in the middle of a 100 MB document, target under
//    1 ms, and an Enter there; and in the middle of a line of 50 MB;
//  - undo and redo of a paste of 100,000 lines;
//  - a paste of 50 MB and one of a million lines, with undo and redo;
//  - 100,000 undo steps undone and redone one by one;
//  - the memory that 100,000 typed characters leave on the undo stack (the
//    heap bytes forgetting the history gives back) and add to the process
//    (its resident memory).
// Each figure comes with its ratio to Qt's. Runs on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise.

#include "BenchTools.h"
#include "documents/DocumentSettings.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/EditorClipboardCommands.h"
#include "editor/EditorUndoCommands.h"
#include "editor/SourceEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

constexpr qint64 FileBytes = 100LL * 1024 * 1024;
constexpr int PastedLines = 100'000;
constexpr int TypedCharacters = 100'000;
const QSize ViewSize(1000, 800);

QString BigFile()
{
    const QString path = benchtools::ScratchDir() + u"/editing-bench-100mb.txt"_s;
    WriteSourceLike(path, FileBytes);
    return path;
}

// Lets the views paint what the last change invalidated.
void PaintPending()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// ---- the source editor ----

struct Editor {
    std::unique_ptr<CSourceDoc> document;
    std::unique_ptr<CSourceEdit> view;
};

Editor OpenEditor(const QString& path)
{
    DocumentSettings().autoSaveFiles = false;
    Editor editor;
    editor.document = std::make_unique<CSourceDoc>();
    if (!editor.document->LoadFile(path, LoadMode::Quiet))
        return {};
    editor.view = std::make_unique<CSourceEdit>();
    editor.document->AddView(editor.view.get());
    editor.view->OnInitialUpdate();
    editor.view->resize(ViewSize);
    editor.view->show();
    editor.view->activateWindow();
    editor.view->setFocus();
    if (!QTest::qWaitForWindowExposed(editor.view.get()))
        return {};
    PaintPending();
    return editor;
}

// ---- Qt's plain-text editor ----

std::unique_ptr<QPlainTextEdit> OpenPlainTextEdit(const QString& text)
{
    auto edit = std::make_unique<QPlainTextEdit>();
    edit->setLineWrapMode(QPlainTextEdit::NoWrap); // the source editor does not wrap either
    edit->setFont(QFont(u"monospace"_s));
    edit->setPlainText(text);
    edit->resize(ViewSize);
    edit->show();
    edit->activateWindow();
    edit->setFocus();
    if (!QTest::qWaitForWindowExposed(edit.get()))
        return nullptr;
    PaintPending();
    return edit;
}

QString ReadAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// ---- keystrokes ----

constexpr int Keystrokes = 2000;

struct KeystrokeTimes {
    double characterMs = 0; // a typed character with its paint
    double enterMs = 0; // an Enter with its paint
};

// Types `count` characters (words of four letters and a space), each
// followed by the paint it caused, and an Enter after every 80 characters,
// which keeps the line short and is timed on its own.
KeystrokeTimes TimeKeystrokes(QWidget* widget, int count)
{
    static const char word[] = "abcd ";
    QElapsedTimer timer;
    qint64 characters = 0, enters = 0;
    int enterCount = 0;
    for (int typed = 0; typed < count;) {
        timer.start();
        QTest::keyClick(widget, word[typed % 5]);
        PaintPending();
        characters += timer.nsecsElapsed();
        if (++typed % 80 == 0) {
            timer.start();
            QTest::keyClick(widget, Qt::Key_Return);
            PaintPending();
            enters += timer.nsecsElapsed();
            ++enterCount;
        }
    }
    return { double(characters) / 1e6 / double(count), enterCount ? double(enters) / 1e6 / enterCount : 0 };
}

enum class Where { End, Middle };

void BM_KeystrokeIn100MB(benchmark::State& state)
{
    const Where where = Where(state.range(0));
    const QString path = BigFile();
    for (auto _ : state) {
        Editor editor = OpenEditor(path);
        if (!editor.view) {
            state.SkipWithError("the file did not open");
            return;
        }
        CSourceEdit& view = *editor.view;
        const int line = where == Where::End ? view.LastLine() : view.LastLine() / 2;
        const int column
            = where == Where::End ? view.GetLine(line)->Length() : view.GetLine(line)->Length() / 2;
        view.SetCaretLine(line, column, CaretScroll::IntoView);
        PaintPending();
        const KeystrokeTimes ours = TimeKeystrokes(&view, Keystrokes);
        editor = {};
        malloc_trim(0);

        KeystrokeTimes qt;
        if (std::unique_ptr<QPlainTextEdit> edit = OpenPlainTextEdit(ReadAll(path))) {
            QTextCursor cursor(edit->document());
            if (where == Where::End)
                cursor.movePosition(QTextCursor::End);
            else
                cursor.setPosition(edit->document()->findBlockByNumber(line).position() + column);
            edit->setTextCursor(cursor);
            edit->ensureCursorVisible();
            PaintPending();
            qt = TimeKeystrokes(edit.get(), Keystrokes);
        }
        malloc_trim(0);
        state.counters["keystroke_ms"] = ours.characterMs;
        state.counters["x_target_1ms"] = ours.characterMs / 1.0;
        state.counters["qt_keystroke_ms"] = qt.characterMs;
        state.counters["x_qt"] = qt.characterMs > 0 ? ours.characterMs / qt.characterMs : 0;
        state.counters["enter_ms"] = ours.enterMs;
        state.counters["enter_x_target_1ms"] = ours.enterMs / 1.0;
        state.counters["qt_enter_ms"] = qt.enterMs;
        state.counters["enter_x_qt"] = qt.enterMs > 0 ? ours.enterMs / qt.enterMs : 0;
    }
}
BENCHMARK(BM_KeystrokeIn100MB)
    ->ArgName("middle")
    ->Arg(int(Where::End))
    ->Arg(int(Where::Middle))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// ---- keystrokes in one line of 50 MB ----

// One line of source-like words (the lines joined by spaces).
QString LongLineFile()
{
    const QString path = benchtools::ScratchDir() + u"/editing-bench-line-50mb.txt"_s;
    WriteLines(path, 50LL * 1024 * 1024, [words = SourceLikeLines(11, 80)]() mutable {
        QByteArray text = words();
        text.back() = ' ';
        return text;
    });
    return path;
}

// Characters typed into the middle of the line, each with its paint, for up
// to `budget` seconds or `count` characters: the mean per key in ms.
double TimeTypingInLine(QWidget* widget, int count, double budget)
{
    QElapsedTimer timer;
    qint64 total = 0;
    int typed = 0;
    while (typed < count && double(total) / 1e9 < budget) {
        timer.start();
        QTest::keyClick(widget, char('a' + typed % 26));
        PaintPending();
        total += timer.nsecsElapsed();
        ++typed;
    }
    return double(total) / 1e6 / std::max(typed, 1);
}

void BM_KeystrokeIn50MBLine(benchmark::State& state)
{
    const QString path = LongLineFile();
    for (auto _ : state) {
        double ours = 0, first = 0;
        {
            Editor editor = OpenEditor(path);
            if (!editor.view) {
                state.SkipWithError("the file did not open");
                return;
            }
            CSourceEdit& view = *editor.view;
            view.SetCaretLine(0, view.GetLine(0)->Length() / 2, CaretScroll::IntoView);
            PaintPending();
            first = TimeTypingInLine(&view, 1, 60);
            ours = TimeTypingInLine(&view, Keystrokes, 10);
        }
        malloc_trim(0);
        // Qt's editor lays a line out whole: its keys are timed with a budget.
        double qt = 0;
        if (std::unique_ptr<QPlainTextEdit> edit = OpenPlainTextEdit(ReadAll(path))) {
            QTextCursor cursor(edit->document());
            cursor.setPosition(edit->document()->characterCount() / 2);
            edit->setTextCursor(cursor);
            PaintPending();
            qt = TimeTypingInLine(edit.get(), Keystrokes, 10);
        }
        malloc_trim(0);
        state.counters["first_key_ms"] = first;
        state.counters["keystroke_ms"] = ours;
        state.counters["x_target_1ms"] = ours / 1.0;
        state.counters["qt_keystroke_ms"] = qt;
        state.counters["x_qt"] = qt > 0 ? ours / qt : 0;
    }
}
BENCHMARK(BM_KeystrokeIn50MBLine)->Iterations(1)->Unit(benchmark::kSecond);

// ---- undo and redo of a large paste ----

QString PastedText()
{
    QString text;
    text.reserve(PastedLines * 40);
    for (int i = 0; i < PastedLines; ++i)
        text += u"    pasted line %1 with some words\n"_s.arg(i);
    return text;
}

struct PasteTimes {
    double paste = 0, undo = 0, redo = 0; // seconds, undo and redo the mean of the rounds
    bool landed = false;
};

// The clipboard's text pasted in the middle of the file in the source
// editor, then undone and redone `rounds` times, each with its paint.
PasteTimes TimeEditorPaste(const QString& path, int rounds, int pastedLines)
{
    PasteTimes times;
    Editor editor = OpenEditor(path);
    if (!editor.view)
        return times;
    CSourceEdit& view = *editor.view;
    view.SetCaretLine(view.LastLine() / 2, 0, CaretScroll::IntoView);
    const int linesBefore = view.LastLine();
    times.paste = SecondsOf([&] {
        CEditorClipboardCommands(view).Paste();
        PaintPending();
    });
    times.landed = view.LastLine() >= linesBefore + pastedLines - 1;
    for (int i = 0; i < rounds; ++i) {
        times.undo += SecondsOf([&] {
            CEditorUndoCommands(view).Undo();
            PaintPending();
        }) / rounds;
        times.redo += SecondsOf([&] {
            CEditorUndoCommands(view).Redo();
            PaintPending();
        }) / rounds;
    }
    return times;
}

// The same in Qt's plain-text editor.
PasteTimes TimeQtPaste(const QString& path, int rounds)
{
    PasteTimes times;
    std::unique_ptr<QPlainTextEdit> edit = OpenPlainTextEdit(ReadAll(path));
    if (!edit)
        return times;
    QTextCursor cursor(edit->document());
    cursor.setPosition(edit->document()->findBlockByNumber(edit->document()->blockCount() / 2).position());
    edit->setTextCursor(cursor);
    times.paste = SecondsOf([&] {
        edit->paste();
        PaintPending();
    });
    for (int i = 0; i < rounds; ++i) {
        times.undo += SecondsOf([&] {
            edit->undo();
            PaintPending();
        }) / rounds;
        times.redo += SecondsOf([&] {
            edit->redo();
            PaintPending();
        }) / rounds;
    }
    times.landed = true;
    return times;
}

void ReportPaste(benchmark::State& state, const PasteTimes& ours, const PasteTimes& qt)
{
    state.counters["paste_ms"] = ours.paste * 1e3;
    state.counters["undo_ms"] = ours.undo * 1e3;
    state.counters["redo_ms"] = ours.redo * 1e3;
    state.counters["qt_paste_ms"] = qt.paste * 1e3;
    state.counters["qt_undo_ms"] = qt.undo * 1e3;
    state.counters["qt_redo_ms"] = qt.redo * 1e3;
    state.counters["paste_x_qt"] = qt.paste > 0 ? ours.paste / qt.paste : 0;
    state.counters["undo_x_qt"] = qt.undo > 0 ? ours.undo / qt.undo : 0;
    state.counters["redo_x_qt"] = qt.redo > 0 ? ours.redo / qt.redo : 0;
}

void BM_UndoRedoOfLargePaste(benchmark::State& state)
{
    const QString path = benchtools::ScratchDir() + u"/editing-bench-small.txt"_s;
    WriteSourceLike(path, 64 * 1024);
    const QString pasted = PastedText();
    for (auto _ : state) {
        QGuiApplication::clipboard()->setText(pasted);
        const PasteTimes ours = TimeEditorPaste(path, 5, PastedLines);
        if (!ours.landed)
            state.SkipWithError("the paste did not land");
        ReportPaste(state, ours, TimeQtPaste(path, 5));
    }
}
BENCHMARK(BM_UndoRedoOfLargePaste)->Iterations(1)->Unit(benchmark::kSecond);

// ---- bad input at full size ----

// A paste of 50 MB (lines of a million characters) and one of a million
// short lines, each with its undo and redo.
void BM_HugePaste(benchmark::State& state)
{
    const bool longLines = state.range(0) != 0;
    const QString path = benchtools::ScratchDir() + u"/editing-bench-small.txt"_s;
    WriteSourceLike(path, 64 * 1024);
    const int lines = longLines ? 50 : 1'000'000;
    const int lineLength = longLines ? 1'000'000 : 7;
    QString pasted;
    pasted.reserve(qsizetype(lines) * (lineLength + 1));
    for (int i = 0; i < lines; ++i)
        pasted += QString(lineLength, QChar(u'a' + i % 26)) + u'\n';
    for (auto _ : state) {
        QGuiApplication::clipboard()->setText(pasted);
        const PasteTimes ours = TimeEditorPaste(path, 1, lines);
        if (!ours.landed)
            state.SkipWithError("the paste did not land");
        ReportPaste(state, ours, TimeQtPaste(path, 1));
    }
}
BENCHMARK(BM_HugePaste)->ArgName("long_lines")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// A hundred thousand undo steps (an Enter each, at the end of the text)
// undone and redone one by one; the time per step.
void BM_HundredThousandUndoSteps(benchmark::State& state)
{
    constexpr int Steps = 100'000;
    const QString path = benchtools::ScratchDir() + u"/editing-bench-small.txt"_s;
    WriteSourceLike(path, 64 * 1024);
    for (auto _ : state) {
        double undo = 0, redo = 0;
        {
            Editor editor = OpenEditor(path);
            if (!editor.view) {
                state.SkipWithError("the file did not open");
                return;
            }
            CSourceEdit& view = *editor.view;
            for (int i = 0; i < Steps; ++i) {
                view.SetCaretLine(view.LastLine(), 0, CaretScroll::Keep);
                QTest::keyClick(&view, Qt::Key_Return);
            }
            PaintPending();
            undo = SecondsOf([&] {
                while (view.Document()->TextModel().History().CanUndo())
                    CEditorUndoCommands(view).Undo();
                PaintPending();
            });
            redo = SecondsOf([&] {
                while (view.Document()->TextModel().History().CanRedo())
                    CEditorUndoCommands(view).Redo();
                PaintPending();
            });
        }
        double qtUndo = 0, qtRedo = 0;
        if (std::unique_ptr<QPlainTextEdit> edit = OpenPlainTextEdit(ReadAll(path))) {
            for (int i = 0; i < Steps; ++i) {
                edit->moveCursor(QTextCursor::End);
                QTest::keyClick(edit.get(), Qt::Key_Return);
            }
            PaintPending();
            qtUndo = SecondsOf([&] {
                while (edit->document()->isUndoAvailable())
                    edit->undo();
                PaintPending();
            });
            qtRedo = SecondsOf([&] {
                while (edit->document()->isRedoAvailable())
                    edit->redo();
                PaintPending();
            });
        }
        state.counters["undo_us_per_step"] = undo / Steps * 1e6;
        state.counters["redo_us_per_step"] = redo / Steps * 1e6;
        state.counters["undo_x_qt"] = qtUndo > 0 ? undo / qtUndo : 0;
        state.counters["redo_x_qt"] = qtRedo > 0 ? redo / qtRedo : 0;
    }
}
BENCHMARK(BM_HundredThousandUndoSteps)->Iterations(1)->Unit(benchmark::kSecond);

// ---- undo memory of typing ----

// The heap bytes in use (what the allocator handed out and got no back).
qint64 HeapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

struct TypingMemory {
    qint64 residentGrowth = 0; // the process's resident memory the typing added
    qint64 undoHeap = 0; // the heap bytes that forgetting the undo history gave back
};

// Types the characters as lines of words (an Enter after every 60), then
// forgets the undo history with `clearUndo`.
TypingMemory MemoryOfTyping(QWidget* widget, const std::function<void()>& clearUndo)
{
    static const char word[] = "word ";
    TypingMemory memory;
    malloc_trim(0);
    const qint64 before = ResidentBytes();
    QString line;
    for (int typed = 0; typed < TypedCharacters;) {
        line.clear();
        for (int i = 0; i < 59 && typed < TypedCharacters; ++i, ++typed)
            line += QLatin1Char(word[i % 5]);
        QTest::keyClicks(widget, line);
        if (typed < TypedCharacters) {
            QTest::keyClick(widget, Qt::Key_Return);
            ++typed;
        }
        if (typed % 6000 == 0)
            PaintPending();
    }
    PaintPending();
    malloc_trim(0);
    memory.residentGrowth = ResidentBytes() - before;
    const qint64 withUndo = HeapBytesInUse();
    clearUndo();
    PaintPending();
    memory.undoHeap = withUndo - HeapBytesInUse();
    return memory;
}

void BM_UndoMemoryOfTyping(benchmark::State& state)
{
    const QString path = benchtools::ScratchDir() + u"/editing-bench-typing.txt"_s;
    WriteSourceLike(path, 4 * 1024);
    for (auto _ : state) {
        TypingMemory ours, qt;
        int undoSteps = 0;
        {
            Editor editor = OpenEditor(path);
            if (!editor.view) {
                state.SkipWithError("the file did not open");
                return;
            }
            CSourceEdit& view = *editor.view;
            view.SetCaretLine(view.LastLine(), 0, CaretScroll::IntoView);
            ours = MemoryOfTyping(&view, [&] {
                undoSteps = view.Document()->TextModel().History().UndoCount();
                view.ClearUndo();
            });
        }
        if (std::unique_ptr<QPlainTextEdit> edit = OpenPlainTextEdit(ReadAll(path))) {
            edit->moveCursor(QTextCursor::End);
            qt = MemoryOfTyping(edit.get(), [&] { edit->document()->clearUndoRedoStacks(); });
        }
        state.counters["undo_steps"] = undoSteps;
        state.counters["undo_bytes_per_char"] = double(ours.undoHeap) / TypedCharacters;
        state.counters["qt_undo_bytes_per_char"] = double(qt.undoHeap) / TypedCharacters;
        state.counters["undo_x_qt"] = qt.undoHeap > 0 ? double(ours.undoHeap) / double(qt.undoHeap) : 0;
        state.counters["resident_growth"] = double(ours.residentGrowth);
        state.counters["qt_resident_growth"] = double(qt.residentGrowth);
        state.counters["resident_x_qt"]
            = qt.residentGrowth > 0 ? double(ours.residentGrowth) / double(qt.residentGrowth) : 0;
    }
}
BENCHMARK(BM_UndoMemoryOfTyping)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
