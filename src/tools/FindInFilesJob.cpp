#include "tools/FindInFilesJob.h"

#include "base/OutputWriter.h"
#include "base/TrackedJob.h"
#include "scripthost/EventScripts.h"
#include "text/SearchMessages.h"
#include "tools/ReplaceInFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <functional>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The live-job record of the running search. Its stop flag is shared with
// the worker, which outlives the record when Stop deletes it.
class CFindInFilesJob final : public CTrackedJob {
public:
    explicit CFindInFilesJob(std::shared_ptr<std::atomic<bool>> stop)
        : m_stop(std::move(stop))
    {
    }
    void Stop() override;

private:
    std::shared_ptr<std::atomic<bool>> m_stop;
};

// The running search's job, null when none runs or it was stopped; guarded
// by TrackedJobLock().
CFindInFilesJob* g_findInFilesJob = nullptr;
// Workers not yet ended, stopped or not; for WaitForFindInFiles.
std::atomic<int> g_workers { 0 };

void CFindInFilesJob::Stop()
{
    m_stop->store(true);
    if (g_findInFilesJob == this)
        g_findInFilesJob = nullptr;
}

QString HitLine(const QString& path, const CFileHit& hit, bool expression)
{
    if (!expression)
        return FormatFileLineMessage(hit.lineText, hit.line, path);
    const QString position
        = u"%1:%2:%3:%4"_s.arg(hit.line).arg(hit.column).arg(hit.endLine).arg(hit.endColumn);
    return FormatFileLineMessageText(hit.lineText, position, path);
}

// The job is done: Stop no longer reaches it and the command is enabled again.
void EndJob(CFindInFilesJob* job)
{
    const std::lock_guard lock(TrackedJobLock());
    if (g_findInFilesJob == job) {
        g_findInFilesJob = nullptr;
        DeleteTrackedJobIfAlive(job);
    }
}

// Runs the work on a worker thread as the one find-in-files job; false when one runs.
bool StartJob(std::function<void(CFindInFilesJob* job, std::atomic<bool>& stop)> work)
{
    const std::lock_guard lock(TrackedJobLock());
    if (g_findInFilesJob)
        return false;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    g_findInFilesJob = new CFindInFilesJob(stop);
    ++g_workers;
    std::thread([work = std::move(work), job = g_findInFilesJob, stop] {
        work(job, *stop);
        --g_workers;
    }).detach();
    return true;
}

void RunSearch(CFindInFilesRequest request, CFindInFilesJob* job, std::atomic<bool>& stop)
{
    COutputEdit* target = request.outputTarget;
    WriteOutputText(u"Searching for '%1'..."_s.arg(request.options.findText), OUTPUT_APPEND_LINE, target);
    auto made = CFileTextMatcher::Create(request.options);
    if (const QString* error = std::get_if<QString>(&made)) {
        ReportSearchExpressionError(*error, request.options.findText);
        request.options.regularExpression = false;
        made = CFileTextMatcher::Create(request.options);
    }
    const CFileTextMatcher& matcher = std::get<CFileTextMatcher>(made);
    CFindInFilesSearch search(matcher, stop);
    const bool expression = request.options.regularExpression;
    // One message per file keeps the user-interface thread's share small.
    const CFindInFilesSummary summary
        = search.Run(request.place, [&](const QString& path, const std::vector<CFileHit>& hits) {
              QStringList lines;
              for (const CFileHit& hit : hits)
                  lines << HitLine(path, hit, expression);
              WriteOutputText(lines.join(u'\n'), OUTPUT_APPEND_LINE, target);
          });
    if (!summary.error.isEmpty())
        ReportSearchFailure(summary.error);
    EndJob(job);
    const QString found = u"Found %1 occurrence(s)"_s.arg(summary.hitCount);
    WriteOutputText(found, OUTPUT_APPEND_LINE, target);
    if (!ProcessApplicationNotice(u"CompletedFindInFile"_s, found))
        PostOutputText(QString(), OUTPUT_APPEND_TEXT, target, 0, true);
}

// The place with its paths made absolute against the current folder as the
// search starts: a hit line then names the file searched, wherever the
// program's current folder is when the user follows it. "." and ".." stay
// as they are, since a ".." after a link is not the folder before the link.
CFindInFilesPlace AnchoredPlace(CFindInFilesPlace place)
{
    const QDir current = QDir::current();
    const auto anchor = [&](QString& path) {
        if (!path.isEmpty())
            path = current.absoluteFilePath(path);
    };
    anchor(place.folder);
    for (QString& path : place.fileList)
        anchor(path);
    return place;
}

} // namespace

bool StartFindInFiles(const CFindInFilesRequest& request)
{
    CFindInFilesRequest anchored = request;
    anchored.place = AnchoredPlace(request.place);
    return StartJob(
        [anchored](CFindInFilesJob* job, std::atomic<bool>& stop) { RunSearch(anchored, job, stop); });
}

bool StartReplaceInFiles(const CReplaceInFilesRequest& request)
{
    CReplaceInFilesRequest anchored = request;
    anchored.place = AnchoredPlace(request.place);
    return StartJob([anchored](CFindInFilesJob* job, std::atomic<bool>& stop) {
        ReplaceInFiles(anchored, stop);
        EndJob(job);
    });
}

bool IsFindInFilesRunning()
{
    const std::lock_guard lock(TrackedJobLock());
    return g_findInFilesJob != nullptr;
}

void WaitForFindInFiles()
{
    while (g_workers.load() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}
