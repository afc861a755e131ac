/*
 * Empties a document's text, and computes a checksum over its lines and its related files' write
 * times.
 */
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "documents/SourceDoc.h"
#include "scripthost/ScriptCache.h"
#include "text/FoldTreeWalker.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <QFileInfo>
#include <array>

using namespace Qt::StringLiterals;

// Resetting the text, and its checksum.

namespace {

// Each entry is one byte taken through eight shifts, low bit first: 128 reaches 1 after seven, and
// the eighth gives 0xEDB88320.
std::array<quint32, 256> MakeCrcTable()
{
    std::array<quint32, 256> table {};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

quint32 CrcStep(quint32 crc, QByteArrayView bytes)
{
    static const std::array<quint32, 256> table = MakeCrcTable();
    for (const char b : bytes)
        crc = table[(crc ^ uchar(b)) & 0xFF] ^ (crc >> 8);
    return crc;
}

} // namespace

void CSourceDoc::ResetContents()
{
    if (IsRereading() || IsSaving() || IsClosing())
        return;
    // While this is set, Save returns before it touches the text or the file.
    SetRereading(true);
    m_text->ResetToOneEmptyLine();
    if (!GetPathName().isEmpty())
        InvalidateCachedScript(GetPathName());
    SetRereading(false);
}

quint32 CSourceDoc::ComputeTextCrc() const
{
    quint32 crc = 0xFFFFFFFFu;
    if (CTextLine* first = m_text->GetLine(0)) {
        CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
        while (CTextLine* line = walker.Next()) {
            // The break goes in before each line, so "ab", "c" and "a", "bc" feed different bytes,
            // whatever the line-end mode.
            crc = CrcStep(crc, "\n");
            crc = CrcStep(crc, line->Text().toUtf8());
        }
    }
    for (const QString& path : m_relatedFiles) {
        const std::optional<CFileStamp> stamp = ReadFileStamp(path);
        // A file whose stamp cannot be read counts as if it were not listed.
        if (!stamp)
            continue;
        // The write time as the stored form counts it: 100 ns steps since 1601.
        const quint64 fileTime = quint64(stamp->modifiedNs / 100) + 116444736000000000ull;
        char bytes[8];
        // Low byte first, whatever the machine's byte order.
        for (int i = 0; i < 8; ++i)
            bytes[i] = char((fileTime >> (8 * i)) & 0xFF);
        crc = CrcStep(crc, QByteArrayView(bytes, 8));
    }
    // Not inverted at the end, so it differs from zlib's crc32 of the same bytes.
    return crc;
}
