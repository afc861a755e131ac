// The files a Files tab lists, taken by several threads at once as the
// folder walk hands them over: each path gets one record however often and
// by however many threads it is taken, a later pass stamps what it sees,
// and what no pass saw is forgotten.

#include "workspace/panel/ListedFiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <random>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<CTreeItemRecord> MakeRecord(const QString& path)
{
    auto record = std::make_shared<CTreeItemRecord>();
    record->path = path;
    return record;
}

// Files of a few folders, some names shared between folders, one folder a
// prefix of another's name.
QStringList Files()
{
    QStringList files;
    for (const QString& folder : { u"/t/a/"_s, u"/t/a/b/"_s, u"/t/ab/"_s, u"/t/\u00E9t\u00E9/"_s })
        for (int file = 0; file < 300; ++file)
            files << folder + u"F%1.txt"_s.arg(file);
    files << u"/t/a/b"_s; // a file named as a folder beside it
    return files;
}

TEST(CListedFiles, ThreadsTakingOverlappingFilesMakeOneRecordAPathAndPassesForgetWhatTheyMissed)
{
    CListedFiles listed;
    const QStringList files = Files();
    // Four threads each take every file once, in chunks of one folder or
    // mixed, and the first thread some twice.
    std::mutex mutex;
    std::map<QString, int> made;
    std::vector<std::shared_ptr<CTreeItemRecord>> records;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&, thread] {
            QStringList mine = files;
            if (thread % 2)
                std::shuffle(mine.begin(), mine.end(), std::mt19937(thread));
            if (thread == 0)
                mine << files.mid(0, 50);
            for (qsizetype start = 0; start < mine.size(); start += 64) {
                for (auto& record : listed.Take(mine.mid(start, 64), 1, MakeRecord)) {
                    std::lock_guard lock(mutex);
                    ++made[record->path];
                    records.push_back(std::move(record));
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Read once the threads have ended: another thread may stamp a record
    // while its maker holds it.
    EXPECT_TRUE(
        std::all_of(records.begin(), records.end(), [](const auto& record) { return record->pass == 1u; }));
    ASSERT_EQ(made.size(), std::size_t(files.size()));
    EXPECT_TRUE(std::all_of(made.begin(), made.end(), [](const auto& entry) { return entry.second == 1; }));
    EXPECT_EQ(listed.Size(), std::size_t(files.size()));

    // A second pass sees every other file: it makes nothing, and the files
    // it missed are forgotten, so a third pass makes them again.
    QStringList seen;
    QStringList missed;
    for (qsizetype i = 0; i < files.size(); ++i)
        (i % 2 ? missed : seen) << files[i];
    EXPECT_TRUE(listed.Take(seen, 2, MakeRecord).empty());
    listed.ForgetBefore(2);
    EXPECT_EQ(listed.Size(), std::size_t(seen.size()));
    const auto again = listed.Take(files, 3, MakeRecord);
    ASSERT_EQ(again.size(), std::size_t(missed.size()));
    for (std::size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(again[i]->path, missed[qsizetype(i)]);
    listed.ForgetBefore(4);
    EXPECT_EQ(listed.Size(), 0u);
}

} // namespace
