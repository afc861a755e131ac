// A file opened as a document without repairs (as scripts open files) and
// saved again: when the text codec gives the bytes back unchanged and every
// line break is of one kind, the saved file is the same bytes; the text's
// length always agrees with the text.

#include "FuzzTarget.h"
#include "documents/SourceDoc.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Only one kind of line break, and no LF directly followed by a CR (which
// loads as one break).
bool OneKindOfBreak(const QString& text)
{
    const qsizetype crlf = text.count(QStringLiteral("\r\n"));
    const qsizetype lf = text.count(u'\n');
    const qsizetype cr = text.count(u'\r');
    if (text.contains(QStringLiteral("\n\r")))
        return false;
    return crlf > 0 ? crlf == lf && crlf == cr : !(lf > 0 && cr > 0);
}

} // namespace

TAVELIN_FUZZ_TARGET(document_round_trip)
{
    static const bool answered = [] {
        platform::SetMessageBoxAnswerer(
            [](const QString&, unsigned, const QString&) { return platform::IDNO; });
        return true;
    }();
    (void)answered;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = FuzzScratchFolder().filePath(QStringLiteral("input.txt"));
    const QString copy = FuzzScratchFolder().filePath(QStringLiteral("copy.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(bytes);
    }
    CSourceDoc document;
    if (!document.LoadFile(path, LoadMode::Quiet))
        return;
    const int last = document.TextModel().LineIndex().LastLine();
    const CTextPos end(last, document.TextModel().GetLine(last)->Length());
    FuzzCheck(document.TextModel().GetTextLength({ 0, 0 }, end)
            == document.TextModel().GetText({ 0, 0 }, end).size(),
        "the text's length and the text disagree");
    if (!document.OnSaveDocument(copy))
        return;
    const platform::DecodedText decoded = platform::TextCodec::Decode(bytes);
    if (platform::TextCodec::Encode(decoded.text, decoded.format) != bytes || !OneKindOfBreak(decoded.text))
        return;
    QFile saved(copy);
    FuzzCheck(saved.open(QIODevice::ReadOnly) && saved.readAll() == bytes,
        "a file of one kind of line break does not save back byte for byte");
}
