/*
 * Reads an open file through one reused buffer and has the line index build the document's lines
 * from it. Next overwrites that buffer, so a returned view holds only until the following call. A
 * failed read gives an empty view just as the end does; Error() tells them apart.
 */
#include "documents/TextLoader.h"

#include "text/LineEditSite.h"
#include "text/LineIndex.h"
#include "text/ReservedMemory.h"

#include <QFile>

void CFileByteSource::CPagesDeleter::operator()(char* pages) const noexcept
{
    FreeLargePages(pages, bytes);
}

namespace {

std::size_t PieceCapacity(qint64 fileSize) noexcept
{
    // Never asks for zero bytes, even for an empty file; 3,000,000 bytes give 1,048,576, so the
    // last piece holds 902,848.
    return std::size_t(std::clamp<qint64>(fileSize, 1, CFileByteSource::PieceBytes));
}

} // namespace

// m_size must stay declared before m_piece, whose capacity is computed from it.
CFileByteSource::CFileByteSource(QFile& file)
    : m_file(file)
    , m_size(std::max<qint64>(file.size(), 0))
    , m_piece(static_cast<char*>(AllocateLargePages(PieceCapacity(m_size))),
          CPagesDeleter { PieceCapacity(m_size) })
{
}

QByteArrayView CFileByteSource::Next()
{
    if (m_error || m_read >= m_size)
        return {};
    const qint64 want = std::min<qint64>(qint64(m_piece.get_deleter().bytes), m_size - m_read);
    const qint64 got = m_file.read(m_piece.get(), want);
    if (got < 0) {
        m_error = m_file.errorString();
        return {};
    }
    m_read += got;
    // Size() shrinks too, and a pass after Rewind ends here.
    if (got == 0)
        m_size = m_read; // the file became shorter while it was read
    return QByteArrayView(m_piece.get(), got);
}

void CFileByteSource::Rewind()
{
    m_read = 0;
    // An earlier error stays, so Next keeps answering nothing.
    if (!m_error && !m_file.seek(0))
        m_error = m_file.errorString();
}

CTextLoadResult LoadFileText(CLineIndex& index, CByteSource& bytes, CLineFoldStream& stream,
    CLineEditSite& site, int tabWidth, std::optional<platform::TextFormat> format)
{
    CLineLoadOptions options;
    options.format = format;
    options.foldStream = &stream;
    options.tabWidth = tabWidth;
    options.tabs = site.TabSettings();
    const CLineLoadResult loaded = index.LoadText(bytes, options);
    CTextLoadResult result;
    result.format = loaded.format;
    result.endsWithLineEnd = loaded.endsWithLineEnd;
    // A text with CR LF first and LF later gives 0.
    switch (loaded.lineEnds.first) {
    case platform::LineEnd::CrLf:
        result.lineEndMode = 0;
        break;
    case platform::LineEnd::Lf:
        result.lineEndMode = 1;
        break;
    case platform::LineEnd::Cr:
        result.lineEndMode = 2;
        break;
    case platform::LineEnd::None:
        break;
    }
    return result;
}
