#include "ProgramFolder.h"

#include <QDirIterator>

using namespace Qt::StringLiterals;

namespace {

// The texts of every file under a folder, by name.
QStringList TextsUnder(const QString& folder)
{
    QStringList texts;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        texts << QString::fromUtf8(testsupport::ReadFile(files.next()));
    return texts;
}

} // namespace

// Two sessions, each with a new text document that has changes, each ended
// by SIGTERM: both copies are kept, and the second start offers the first.
TEST(TavelinProgramState, SessionEndCopiesNeverReplaceEachOtherAndTheNextStartOffersThem)
{
    ProgramFolder folder;
    const QString restore = folder.Tools() + u"/EventHandlers/Startup/onRestore.script"_s;
    const QString backups = folder.Data() + u"/Backup"_s;
    const QByteArray texts[] = { "untitled text", "second session text" };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        testsupport::WriteFile(restore,
            "!!script\nfunction OnNotify(text) {\n    var e = newEditor(\".txt\");\n    e.insert(0, 0, \""
                + texts[run] + "\");\n}\n!!/script\n");
        folder.Start();
        ASSERT_TRUE(folder.WaitForLog(folder.Data(), "Start-up complete", run + 1));
        if (run == 1) {
            ASSERT_TRUE(folder.WaitForLog(folder.Data(), "Offered 1 copy of unsaved changes"));
        }
        ASSERT_EQ(folder.Terminate(SIGTERM), 0) << folder.ErrorOutput().toStdString();
    }
    const QStringList kept = TextsUnder(backups);
    EXPECT_EQ(kept.filter(QString::fromUtf8(texts[0])).size(), 1) << kept.join(u" | "_s).toStdString();
    EXPECT_EQ(kept.filter(QString::fromUtf8(texts[1])).size(), 1) << kept.join(u" | "_s).toStdString();
    const QByteArray log = testsupport::ReadFile(folder.Data() + u"/BrackWater.log"_s);
    EXPECT_TRUE(log.contains("\"Text1.txt\"")) << log.constData();
}
