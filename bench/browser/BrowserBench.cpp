// The browser views' two costs a user feels, each against the engine doing
// the bare work in the same run:
//  - a keystroke in a 1 MB HTML source until its preview shows the change
//    (the edit, the gathering of edits, the render from memory), typed into
//    a paragraph's text and into its start tag, against a plain engine view
//    loading the same page from its file;
//  - one synchronous call of a trusted page to `window.external` (a method
//    of a program object the page holds, through the bridge, the gate and the
//    object; and the whole expression that reads the object first), against
//    the engine's bare page-to-program round trip (a prompt answered at once).
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another; the
// engine's sandbox is off when run as root.
//
//   browser_bench [benchmark options]

#include "BenchTools.h"
#include "HelperTestFolders.h"
#include "browser/BrowserView.h"
#include "browser/LumenView.h"
#include "documents/SourceDoc.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <benchmark/benchmark.h>
#include <functional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

constexpr qint64 PageBytes = 1024 * 1024;
constexpr int Calls = 2000;

// Runs the event loop until the signal comes, or the time-out; false on time-out.
template <class Sender, class Signal> bool WaitFor(Sender* sender, Signal signal, int milliseconds = 30000)
{
    QEventLoop loop;
    bool came = false;
    const QMetaObject::Connection connection = QObject::connect(sender, signal, &loop, [&] {
        came = true;
        loop.quit();
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return came;
}

QVariant Evaluate(QWebEnginePage& page, const QString& code)
{
    QVariant answer;
    QEventLoop loop;
    page.runJavaScript(code, [&](const QVariant& value) {
        answer = value;
        loop.quit();
    });
    loop.exec();
    return answer;
}

QString WritePage(const QString& folder)
{
    const QString path = QDir(folder).filePath(u"large.html"_s);
    int row = 0;
    WriteLines(
        path, PageBytes,
        [&row] { return "<p>row " + QByteArray::number(row++) + " of a large page to preview</p>"; },
        "</body></html>\n");
    return path;
}

// Where a keystroke goes in the 1 MB page: the keystroke's number in the
// run and the page's text as it was written.
using Keystroke = std::function<void(CSourceDoc& document, const QString& written, int number)>;

// The best time from a keystroke to the preview showing it, and the engine
// loading the same page from its file, in the same run.
void MeasureKeystrokesToPreview(benchmark::State& state, const Keystroke& keystroke)
{
    CTestFolderLayout layout;
    const QString path = WritePage(layout.Root());

    // The engine alone: the same page loaded from its file.
    double plain = 1e9;
    {
        QWebEngineView view;
        view.resize(1000, 800);
        view.show();
        for (int i = 0; i < 3; ++i) {
            plain = std::min(plain, SecondsOf([&] {
                view.load(QUrl::fromLocalFile(path));
                WaitFor(&view, &QWebEngineView::loadFinished);
            }));
        }
    }

    CSourceDoc document;
    if (!document.LoadFile(path, LoadMode::Quiet)) {
        state.SkipWithError("the page did not load");
        return;
    }
    CLumenView preview;
    document.AddView(&preview);
    preview.SetPreviewSource(u"Preview"_s, QString(), &document, QString());
    preview.resize(1000, 800);
    preview.show();
    if (!WaitFor(&preview, &CLumenView::PreviewRendered)) {
        state.SkipWithError("the first preview did not show");
        document.RemoveView(&preview);
        return;
    }
    const QString written = document.Text();
    double best = 1e9;
    int number = 0;
    for (auto _ : state) {
        best = std::min(best, SecondsOf([&] {
            keystroke(document, written, number++);
            WaitFor(&preview, &CLumenView::PreviewRendered);
        }));
    }
    document.RemoveView(&preview);
    state.counters["preview_ms"] = best * 1000;
    state.counters["plain_load_ms"] = plain * 1000;
    state.counters["preview_x_plain"] = plain > 0 ? best / plain : 0;
}

// The column of a paragraph's start tag halfway down the page (its rows share the first line).
int HalfwayParagraph(const QString& written)
{
    return static_cast<int>(written.indexOf(u"<p>row "_s, written.size() / 2));
}

// Typed into the text of a paragraph halfway down the page.
void BM_KeystrokeToPreviewOfA1MBPage(benchmark::State& state)
{
    MeasureKeystrokesToPreview(state, [](CSourceDoc& document, const QString& written, int) {
        document.TextModel().InsertText(u"x"_s, CTextPos { 0, HalfwayParagraph(written) + 7 });
    });
}
BENCHMARK(BM_KeystrokeToPreviewOfA1MBPage)->Iterations(5)->Unit(benchmark::kMillisecond);

// An attribute typed into the start tag of a paragraph halfway down the
// page ("<p>", "<p >", "<p x>", "<p xx>" ...).
void BM_MarkupKeystrokeToPreviewOfA1MBPage(benchmark::State& state)
{
    MeasureKeystrokesToPreview(state, [](CSourceDoc& document, const QString& written, int number) {
        const int tagEnd = HalfwayParagraph(written) + 2;
        document.TextModel().InsertText(
            number == 0 ? u" "_s : u"x"_s, CTextPos { 0, tagEnd + std::min(number, 1) });
    });
}
BENCHMARK(BM_MarkupKeystrokeToPreviewOfA1MBPage)->Iterations(5)->Unit(benchmark::kMillisecond);

// A page whose prompts the program answers at once, as the engine lets it.
class CEchoPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool javaScriptPrompt(const QUrl&, const QString& message, const QString&, QString* result) override
    {
        *result = message;
        return true;
    }
};

// Milliseconds per call of the loop the page runs.
double MillisecondsPerCall(QWebEnginePage& page, const QString& call)
{
    const QString loop = u"(function () { const start = performance.now();"
                         " for (let i = 0; i < %1; ++i) %2;"
                         " return (performance.now() - start) / %1; })()"_s.arg(Calls)
                             .arg(call);
    return Evaluate(page, loop).toDouble();
}

void BM_OneSynchronousExternalCall(benchmark::State& state)
{
    CTestFolderLayout layout;
    const QString path = layout.Layout().documents + u"/calls.html"_s;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("<p>calls</p>") < 0) {
        state.SkipWithError("the page could not be written");
        return;
    }
    file.close();

    QWebEngineView bare;
    auto* echo = new CEchoPage(&bare);
    bare.setPage(echo);
    bare.load(QUrl::fromLocalFile(path));
    WaitFor(&bare, &QWebEngineView::loadFinished);
    CBrowserView trusted(BrowserVariant::Viewer);
    trusted.load(QUrl::fromLocalFile(path));
    WaitFor(&trusted, &QWebEngineView::loadFinished);
    if (Evaluate(*trusted.page(), u"typeof window.external.File"_s).toString() != u"object"_s) {
        state.SkipWithError("the page did not get the external object");
        return;
    }
    // A call on an object the page holds, and the whole expression that
    // also reads the object from `window.external`.
    Evaluate(*trusted.page(), u"window.heldFile = window.external.File"_s);
    double call = 1e9;
    double expression = 1e9;
    double prompt = 1e9;
    for (auto _ : state) {
        prompt = std::min(prompt, MillisecondsPerCall(*echo, u"window.prompt('x')"_s));
        call = std::min(call, MillisecondsPerCall(*trusted.page(), u"heldFile.getDataPath()"_s));
        expression = std::min(
            expression, MillisecondsPerCall(*trusted.page(), u"window.external.File.getDataPath()"_s));
    }
    state.counters["external_call_ms"] = call;
    state.counters["external_expression_ms"] = expression;
    state.counters["bare_prompt_ms"] = prompt;
    state.counters["call_x_prompt"] = prompt > 0 ? call / prompt : 0;
}
BENCHMARK(BM_OneSynchronousExternalCall)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine's sandbox refuses to start for root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
