// Replays every seed and every finding of every fuzz target through the same
// functions the fuzz build runs, with the normal compiler: an input that once
// broke a reader stays fixed. The inputs are tests/fuzz/corpus/<target>/,
// tests/fuzz/findings/<target>/ and, when there is one, the shared folder of
// findings (TAVELIN_FUZZ_FINDINGS, else the one found beside the checkout at
// configure time) with the same layout.

#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <string>

namespace {

std::vector<std::string> g_broken;

QString SourceFolder(const char* relative)
{
    return QStringLiteral(TAVELIN_SOURCE_DIR "/tests/fuzz/") + QString::fromUtf8(relative);
}

QString SharedFindingsFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("TAVELIN_FUZZ_FINDINGS");
    return fromEnvironment.isEmpty() ? QStringLiteral(TAVELIN_SHARED_FUZZ_FINDINGS) : fromEnvironment;
}

// The folders whose subfolders are named after targets.
QStringList InputRoots()
{
    QStringList roots { SourceFolder("corpus"), SourceFolder("findings") };
    if (const QString shared = SharedFindingsFolder(); !shared.isEmpty() && QFileInfo(shared).isDir())
        roots << shared;
    return roots;
}

QStringList FilesIn(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        files << entry.filePath();
    return files;
}

class FuzzReplay : public ::testing::TestWithParam<CFuzzTarget> { };

} // namespace

void FuzzCheck(bool condition, const char* what)
{
    if (!condition)
        g_broken.emplace_back(what);
}

TEST_P(FuzzReplay, EverySeedAndFindingRunsClean)
{
    const CFuzzTarget target = GetParam();
    const QString name = QString::fromUtf8(target.name);
    EXPECT_FALSE(FilesIn(SourceFolder("corpus/") + name).isEmpty()) << "every target has a seed corpus";
    for (const QString& root : InputRoots()) {
        for (const QString& path : FilesIn(root + u'/' + name)) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QByteArray bytes = file.readAll();
            g_broken.clear();
            target.run(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
            for (const std::string& broken : g_broken)
                ADD_FAILURE() << path.toStdString() << ": " << broken;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(FuzzTargets()),
    [](const ::testing::TestParamInfo<CFuzzTarget>& info) { return std::string(info.param.name); });

TEST(FuzzReplay, EveryFolderOfInputsBelongsToATarget)
{
    for (const QString& root : InputRoots()) {
        for (const QString& folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool known = false;
            for (const CFuzzTarget& target : FuzzTargets())
                known = known || folder == QString::fromUtf8(target.name);
            EXPECT_TRUE(known) << (root + u'/' + folder).toStdString() << " names no fuzz target";
        }
    }
}
