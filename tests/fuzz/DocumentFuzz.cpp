// Documents: the bytes are a file that the program opens as a text document
// (encoding, line breaks, control characters repaired as an interactive open
// repairs them) and saves again. The document's lines must all be there, and
// a save either writes the file or says why not.

#include "FuzzTarget.h"
#include "documents/SourceDoc.h"
#include "platform/MessageBox.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void AnswerBoxesOnce()
{
    // "Save as UTF-8 instead?" and every other question: no.
    static const bool answered = [] {
        platform::SetMessageBoxAnswerer(
            [](const QString&, unsigned, const QString&) { return platform::IDNO; });
        return true;
    }();
    (void)answered;
}

} // namespace

TAVELIN_FUZZ_TARGET(document)
{
    AnswerBoxesOnce();
    const QString path = FuzzScratchFolder().filePath(QStringLiteral("fuzz.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CSourceDoc document;
    if (!document.LoadFile(path, LoadMode::Interactive))
        return;
    const int count = document.TextModel().LineCount();
    FuzzCheck(count >= 1, "a loaded document has no line");
    bool whole = true;
    for (int n = 0; n < count; ++n)
        whole = whole && document.TextModel().GetLine(n) != nullptr;
    FuzzCheck(whole, "a line of a loaded document cannot be reached");
    document.OnSaveDocument(FuzzScratchFolder().filePath(QStringLiteral("saved.txt")));
}
