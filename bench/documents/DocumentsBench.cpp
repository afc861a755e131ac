// A 100 MB file of 33-character lines opened into a source document and saved
// back (a safe save over the file), each timed against a standard tool in the
// same run: the open against `vim -u NONE -N -es -c q FILE` (Vim reading the
// file and quitting), the save against `cp FILE COPY`. The resident memory of
// the open document, and the most the open took on the way, are reported as
// multiples of the file size, beside the most Vim's open took.

#include "BenchTools.h"
#include "documents/DocumentSettings.h"
#include "documents/SafeSaveFile.h"
#include "documents/SourceDoc.h"
#include "text/ColorRun.h"
#include "text/TextHeap.h"
#include "text/TextLinePool.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <functional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

constexpr qint64 FileBytes = 100LL * 1024 * 1024;
constexpr int LineCharacters = 33;

QString TestFilePath()
{
    return benchtools::ScratchDir() + u"/documents-bench-100mb.txt"_s;
}

void EnsureTestFile()
{
    // Printable ASCII from a fixed-seed sequence: the same file every time.
    quint64 state = 33;
    WriteLines(TestFilePath(), FileBytes, [&state] {
        QByteArray line;
        for (int i = 0; i <= LineCharacters; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            line.append(i < LineCharacters ? char(' ' + (state >> 33) % 95) : '\n');
        }
        return line;
    });
}

void BM_OpenAndSave100MB(benchmark::State& state)
{
    EnsureTestFile();
    WarmPageCache(TestFilePath());
    const QString copy = benchtools::ScratchDir() + u"/documents-bench-copy.txt"_s;
    const double vim
        = ToolSeconds(u"vim"_s, { u"-u"_s, u"NONE"_s, u"-N"_s, u"-es"_s, u"-c"_s, u"q"_s, TestFilePath() });
    const double cp = ToolSeconds(u"cp"_s, { TestFilePath(), copy });
    const qint64 vimPeak = ToolPeakResidentBytes(
        u"vim"_s, { u"-u"_s, u"NONE"_s, u"-N"_s, u"-es"_s, u"-c"_s, u"q"_s, TestFilePath() });
    DocumentSettings().autoSaveFiles = false; // no backup copy: the open reads the file once
    for (auto _ : state) {
        CTextLinePool::Instance();
        CColorRunPool::Instance();
        CTextHeap::Instance();
        const qint64 baseline = ResidentBytes();
        ResetPeakResident();
        auto document = std::make_unique<CSourceDoc>();
        bool loaded = false;
        const double open = SecondsOf([&] { loaded = document->LoadFile(TestFilePath(), LoadMode::Quiet); });
        const qint64 used = ResidentBytes() - baseline;
        const qint64 peak = PeakResidentBytes() - baseline;
        if (!loaded) {
            state.SkipWithError("the file did not load");
            break;
        }
        document->SetModifiedFlag(true);
        bool saved = false;
        // When the text is in the file and when it is on the disk: the rest of
        // a save is encoding, the flush is what `cp` does not wait for.
        QElapsedTimer clock;
        double written = 0;
        double synced = 0;
        CSafeSaveFile::SetStageHook([&](CSafeSaveFile::Stage stage, qint64) {
            if (stage == CSafeSaveFile::Stage::Written)
                written = double(clock.nsecsElapsed()) / 1e9;
            else if (stage == CSafeSaveFile::Stage::Synced)
                synced = double(clock.nsecsElapsed()) / 1e9;
        });
        clock.start();
        const double save = SecondsOf([&] { saved = document->OnSaveDocument(copy); });
        CSafeSaveFile::SetStageHook({});
        if (!saved) {
            state.SkipWithError("the document did not save");
            break;
        }
        // As the Open command loads it: with the control-character check.
        document.reset();
        auto interactive = std::make_unique<CSourceDoc>();
        const double openInteractive
            = SecondsOf([&] { interactive->LoadFile(TestFilePath(), LoadMode::Interactive); });
        state.counters["open_checked_s"] = openInteractive;
        state.counters["open_checked_x_vim"] = vim > 0 ? openInteractive / vim : 0;
        state.counters["lines"] = interactive->TextModel().LineCount();
        state.counters["open_s"] = open;
        state.counters["save_s"] = save;
        state.counters["save_write_s"] = written;
        state.counters["save_flush_s"] = synced - written;
        state.counters["vim_s"] = vim;
        state.counters["cp_s"] = cp;
        state.counters["open_x_vim"] = vim > 0 ? open / vim : 0;
        state.counters["open_x_vim_target"] = 1;
        state.counters["save_x_cp"] = cp > 0 ? save / cp : 0;
        state.counters["memory_x_file"] = double(used) / double(FileBytes);
        state.counters["memory_x_file_target"] = 1.25;
        state.counters["peak_memory_x_file"] = double(peak) / double(FileBytes);
        state.counters["vim_peak_memory_x_file"] = double(vimPeak) / double(FileBytes);
    }
    QFile::remove(copy);
}
BENCHMARK(BM_OpenAndSave100MB)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
