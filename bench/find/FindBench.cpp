// Find and replace in the editor view on a 100 MB document, each figure as a
// ratio to a standard tool doing the same work on the same file in the same
// run:
//  - Find Next (F3) from the top to the one match in the last line: the
//    whole document is searched, set against `rg -c` and `grep -c` of the
//    same text, plain with and without case, as an expression and as an
//    expression with a Unicode class (`-P`);
//  - Replace All of a common word (about a million matches) as one undo
//    step, set against `sed -i 's/word/other/g'` rewriting a copy of the
//    file, and the one Undo that takes it all back; the process's memory
//    before, after and at its peak during the Replace All, each over the
//    file's size: what it holds beyond what it held before the document
//    was opened (the libraries' pages are not the document's), as the
//    documents benchmark counts an open document's memory; and after it
//    the anonymous part alone over the same baseline, which leaves out the
//    pages of libraries, fonts and data files that were first touched
//    after the baseline (the regular expression engine's tables).
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
//   find_bench [benchmark options]

#include "BenchTools.h"
#include "documents/DocumentSettings.h"
#include "documents/FindSettings.h"
#include "documents/SourceDoc.h"
#include "editor/EditorFindCommands.h"
#include "editor/EditorUndoCommands.h"
#include "editor/SourceEdit.h"
#include "editor/TextReplace.h"
#include "text/RegexSearch.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

constexpr qint64 FileBytes = 100LL * 1024 * 1024;
const QString FilePath = benchtools::ScratchDir() + u"/find-bench-100mb.txt"_s;
const QString CommonWord = u"value"_s;
const QString LastLineText = u"needle_at_the_end"_s;

// Source-like lines of 10 to 80 characters from a fixed seed; about every
// 2.2nd line holds the common word once, so that the file holds about a
// million of it; the last line holds the one needle.
void WriteDocument(const QString& path, qint64 bytes)
{
    WriteLines(path, bytes, SourceLikeLines(11, 70, "int " + CommonWord.toLatin1() + " = ", 44),
        "    return " + LastLineText.toLatin1() + ";\n");
}

struct Session {
    std::unique_ptr<CSourceDoc> document;
    std::unique_ptr<CSourceEdit> view;
    qint64 baseline = 0; // resident bytes before the document was opened
    qint64 baselineAnonymous = 0; // the anonymous part of them
};

Session& Shared()
{
    static Session session;
    return session;
}

CFindSettings& Settings()
{
    static CFindSettings settings;
    return settings;
}

bool Open()
{
    Session& session = Shared();
    if (session.view)
        return true;
    WriteDocument(FilePath, FileBytes);
    WarmPageCache(FilePath);
    session.baseline = ResidentBytes();
    session.baselineAnonymous = AnonymousResidentBytes();
    DocumentSettings().autoSaveFiles = false;
    session.document = std::make_unique<CSourceDoc>();
    if (!session.document->LoadFile(FilePath, LoadMode::Quiet))
        return false;
    session.view = std::make_unique<CSourceEdit>();
    session.document->AddView(session.view.get());
    session.view->OnInitialUpdate();
    session.view->resize(1000, 800);
    session.view->show();
    CFindSettings::SetInstance(&Settings());
    return QTest::qWaitForWindowExposed(session.view.get());
}

struct FindCase {
    QString pattern;
    bool expression = false;
    bool matchCase = true;
};

void FindNextToTheEnd(benchmark::State& state, const FindCase& find)
{
    if (!Open()) {
        state.SkipWithError("the file did not load");
        return;
    }
    CSourceEdit& view = *Shared().view;
    CFindSettings& settings = Settings();
    settings.SetRegularExpression(find.expression);
    settings.SetCaseSensitive(find.matchCase);
    settings.SetWholeWord(false);
    settings.SetFindWhat(find.pattern);
    QStringList mode { find.expression ? u"-P"_s : u"-F"_s };
    if (!find.matchCase)
        mode << u"-i"_s;
    const double grep
        = ToolSeconds(u"grep"_s, QStringList { u"-c"_s } + mode + QStringList { find.pattern, FilePath });
    const double rg
        = ToolSeconds(u"rg"_s, QStringList { u"-c"_s } + mode + QStringList { find.pattern, FilePath });
    double best = 1e9;
    for (auto _ : state) {
        view.SetSelectionLines(CTextPos(0, 0), CTextPos(0, 0));
        const double seconds = SecondsOf([&] { CEditorFindCommands(view).FindNext(); });
        best = std::min(best, seconds);
    }
    const CTextPos found = view.GetSelStartLinePos();
    state.counters["found_line"] = found.m_line;
    state.counters["lines"] = view.LastLine() + 1;
    state.counters["find_next_s"] = best;
    state.counters["grep_s"] = grep;
    state.counters["rg_s"] = rg;
    state.counters["find_next_x_grep"] = grep > 0 ? best / grep : 0;
    state.counters["find_next_x_rg"] = rg > 0 ? best / rg : 0;
    state.counters["find_next_x_rg_target"] = 1;
}

void BM_FindNextThrough100MB(benchmark::State& state)
{
    FindNextToTheEnd(state, { LastLineText });
}
BENCHMARK(BM_FindNextThrough100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FindNextWithoutCaseThrough100MB(benchmark::State& state)
{
    FindNextToTheEnd(state, { LastLineText.toUpper(), false, false });
}
BENCHMARK(BM_FindNextWithoutCaseThrough100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FindNextExpressionThrough100MB(benchmark::State& state)
{
    FindNextToTheEnd(state, { u"needle_[a-z_]+_end"_s, true });
}
BENCHMARK(BM_FindNextExpressionThrough100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FindNextUnicodeClassThrough100MB(benchmark::State& state)
{
    FindNextToTheEnd(state, { u"\\p{Ll}+_at_the_\\p{Ll}+"_s, true });
}
BENCHMARK(BM_FindNextUnicodeClassThrough100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void ReplaceAllCommonWord(benchmark::State& state, const QString& pattern, bool expression)
{
    if (!Open()) {
        state.SkipWithError("the file did not load");
        return;
    }
    CSourceEdit& view = *Shared().view;
    const QString replacement = u"amount"_s;
    // sed rewrites a copy in place; each run replaces in the copy the
    // previous run left, which holds no more matches: every run but the
    // first reads and writes the whole file all the same.
    const QString copy = FilePath + u".sed"_s;
    QFile::remove(copy);
    QFile::copy(FilePath, copy);
    WarmPageCache(copy);
    const double sed = ToolSeconds(u"sed"_s,
        { u"-i"_s, expression ? u"-E"_s : u"-e"_s, u"s/"_s + pattern + u'/' + replacement + u"/g"_s, copy });
    QFile::remove(copy);
    std::shared_ptr<CRegexSearch> compiled;
    if (expression)
        compiled = CreateRegexSearch(pattern, RegexCase::Sensitive, WholeWord::No);
    int count = 0;
    double replaced = 0, undone = 0;
    qint64 before = 0, after = 0, peak = 0, afterAnonymous = 0;
    for (auto _ : state) {
        view.SetSelectionLines(CTextPos(0, 0), CTextPos(0, 0));
        before = ResidentBytes();
        ResetPeakResident();
        replaced = SecondsOf([&] {
            count = CEditorFindCommands(view).ReplaceAll(
                { { pattern, CSearchOptions { .matchCase = true }, compiled.get() }, replacement });
        });
        peak = PeakResidentBytes();
        after = ResidentBytes();
        afterAnonymous = AnonymousResidentBytes();
        undone = SecondsOf([&] { CEditorUndoCommands(view).Undo(); });
    }
    state.counters["replaced"] = count;
    state.counters["replace_all_s"] = replaced;
    state.counters["undo_s"] = undone;
    state.counters["sed_s"] = sed;
    state.counters["replace_all_x_sed"] = sed > 0 ? replaced / sed : 0;
    state.counters["replace_all_x_sed_target"] = 1.5;
    state.counters["undo_x_sed"] = sed > 0 ? undone / sed : 0;
    const auto overFile = [](qint64 bytes) { return double(bytes - Shared().baseline) / double(FileBytes); };
    state.counters["memory_before_x_file"] = overFile(before);
    state.counters["memory_after_x_file"] = overFile(after);
    state.counters["memory_peak_x_file"] = overFile(peak);
    state.counters["memory_x_file_target"] = 1.5;
    state.counters["memory_after_anonymous_x_file"]
        = double(afterAnonymous - Shared().baselineAnonymous) / double(FileBytes);
    state.counters["baseline_x_file"] = double(Shared().baseline) / double(FileBytes);
}

void BM_ReplaceAllCommonWord100MB(benchmark::State& state)
{
    ReplaceAllCommonWord(state, CommonWord, false);
}
BENCHMARK(BM_ReplaceAllCommonWord100MB)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllCommonWordExpression100MB(benchmark::State& state)
{
    ReplaceAllCommonWord(state, CommonWord, true);
}
BENCHMARK(BM_ReplaceAllCommonWordExpression100MB)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same matches through an expression the regular expression engine must
// run: a plain word is found as a literal without it.
void BM_ReplaceAllCommonWordClassExpression100MB(benchmark::State& state)
{
    ReplaceAllCommonWord(state, u"val[u]e"_s, true);
}
BENCHMARK(BM_ReplaceAllCommonWordClassExpression100MB)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Shared().view.reset();
    Shared().document.reset();
    CFindSettings::SetInstance(nullptr);
    return 0;
}
