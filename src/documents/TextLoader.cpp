#include "documents/TextLoader.h"

#include "text/LineEditSite.h"
#include "text/LineIndex.h"

#include <QFile>

CFileByteSource::CFileByteSource(QFile& file)
    : m_file(file)
    , m_size(std::max<qint64>(file.size(), 0))
{
}

QByteArrayView CFileByteSource::Next()
{
    if (m_error || m_read >= m_size)
        return {};
    m_piece.resize(std::min(PieceBytes, m_size - m_read));
    const qint64 got = m_file.read(m_piece.data(), m_piece.size());
    if (got < 0) {
        m_error = m_file.errorString();
        return {};
    }
    m_read += got;
    if (got == 0)
        m_size = m_read; // the file became shorter while it was read
    return QByteArrayView(m_piece.constData(), got);
}

void CFileByteSource::Rewind()
{
    m_read = 0;
    if (!m_error && !m_file.seek(0))
        m_error = m_file.errorString();
}

CTextLoadResult LoadFileText(
    CLineIndex& index, CByteSource& bytes, CLineFoldStream& stream, CLineEditSite& site, int tabWidth)
{
    CLineLoadOptions options;
    options.foldStream = &stream;
    options.tabWidth = tabWidth;
    options.tabs = site.TabSettings();
    const CLineLoadResult loaded = index.LoadText(bytes, options);
    CTextLoadResult result;
    result.format = loaded.format;
    result.endsWithLineEnd = loaded.endsWithLineEnd;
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
