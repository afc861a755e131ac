#pragma once

#include "platform/TextCodec.h"
#include "text/ByteSource.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QFile;

class CLineEditSite;
class CLineFoldStream;
class CLineIndex;

// What the bytes of a file told the loader.
struct CTextLoadResult {
    // The document's line-end mode from the first break (0 CR LF, 1 LF, 2 CR);
    // nothing when the text has no break.
    std::optional<int> lineEndMode;
    // The text ended with a break; it gets no empty last line in memory.
    bool endsWithLineEnd = false;
    platform::TextFormat format;
};

// An open file read in pieces of a megabyte, no further than the size it had
// when the source was made (the file's stamp was taken before: a change made
// while it loads counts as an outside change). Error() says why a read failed.
// The piece is read into pages of its own, which go back to the system with
// the source: a megabyte from the general allocator would mostly stay with
// the allocator after the load, beside the document.
class CFileByteSource final : public CByteSource {
public:
    explicit CFileByteSource(QFile& file);
    qint64 Size() const override { return m_size; }
    QByteArrayView Next() override;
    void Rewind() override;
    const std::optional<QString>& Error() const noexcept { return m_error; }

    static constexpr qint64 PieceBytes = qint64(1) << 20;

private:
    struct CPagesDeleter {
        std::size_t bytes;
        void operator()(char* pages) const noexcept;
    };

    QFile& m_file;
    qint64 m_size;
    qint64 m_read = 0;
    std::unique_ptr<char, CPagesDeleter> m_piece; // PieceBytes, or the whole file when smaller
    std::optional<QString> m_error;
};

// The one place where a file's bytes become the lines of a document: the
// encoding is detected (a byte-order mark, valid UTF-8, else Windows-1252),
// CR LF and LF CR are one break, any other CR or LF one; every line reads its
// fold pair from `stream` (expanded and flat when the stream is empty) and
// takes the open conversion of the site's tab settings. An empty text gives
// one empty line; nothing is cut at a NUL. The lines wait in the document's
// pending scan range (nothing is scanned after a load). The bytes are taken a
// piece at a time, so that the file is never held whole beside its lines.
// With a format the bytes are read in it, as they are, instead.
CTextLoadResult LoadFileText(CLineIndex& index, CByteSource& bytes, CLineFoldStream& stream,
    CLineEditSite& site, int tabWidth, std::optional<platform::TextFormat> format = std::nullopt);
