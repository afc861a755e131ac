/*
 * Gives minizip a set of file callbacks that serve its reads from a 16 KiB window over a QFile.
 * OpenBufferedZip passes the table to unzOpen2_64, OpenStream creates the stream that the other
 * callbacks receive, and CloseStream deletes it. A seek only moves the position; the file is read
 * when ReadStream finds that position outside the window and calls Refill.
 */
#include "java/classes/BufferedZipInput.h"

#include <QFile>
#include <cstring>
#include <minizip/unzip.h>

namespace {

constexpr qint64 WindowBytes = 16 * 1024;

// One open archive: the file, the window of it last read and the reader's
// position, which a seek may put anywhere up to the end.
struct CBufferedStream {
    QFile file;
    qint64 size = 0;
    qint64 position = 0;
    qint64 windowStart = 0;
    QByteArray window; // the bytes from windowStart on, at most WindowBytes

    // Moves the window to start at the position; false at the end or on a
    // read error.
    bool Refill()
    {
        window.resize(WindowBytes);
        // A failed seek counts as -1 bytes like a failed read, and both leave an empty window, so
        // the next read tries the file again.
        const qint64 got = file.seek(position) ? file.read(window.data(), WindowBytes) : -1;
        window.resize(std::max<qint64>(got, 0));
        windowStart = position;
        return got > 0;
    }
};

voidpf ZCALLBACK OpenStream(voidpf, const void* path, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    auto* stream = new CBufferedStream;
    // minizip hands the name through untouched, so this is the QString whose address
    // OpenBufferedZip gave it.
    stream->file.setFileName(*static_cast<const QString*>(path));
    if (!stream->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        delete stream;
        return nullptr;
    }
    stream->size = stream->file.size();
    return stream;
}

uLong ZCALLBACK ReadStream(voidpf, voidpf opaque, void* buffer, uLong size)
{
    auto* stream = static_cast<CBufferedStream*>(opaque);
    auto* target = static_cast<char*>(buffer);
    uLong done = 0;
    while (done < size) {
        // A request may cross windows: with the window at 0 and the position at 16380, 10 bytes
        // come as 4 from this window and 6 after a refill at 16384.
        const qint64 offset = stream->position - stream->windowStart;
        if ((offset < 0 || offset >= stream->window.size()) && !stream->Refill())
            break;
        const qint64 at = stream->position - stream->windowStart;
        const qint64 count = std::min<qint64>(qint64(size - done), stream->window.size() - at);
        std::memcpy(target + done, stream->window.constData() + at, std::size_t(count));
        done += uLong(count);
        stream->position += count;
    }
    return done;
}

uLong ZCALLBACK WriteStream(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellStream(voidpf, voidpf opaque)
{
    return ZPOS64_T(static_cast<CBufferedStream*>(opaque)->position);
}

long ZCALLBACK SeekStream(voidpf, voidpf opaque, ZPOS64_T offset, int origin)
{
    auto* stream = static_cast<CBufferedStream*>(opaque);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = stream->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = stream->size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // The offset is tested on its own first, so that the cast and the sum cannot overflow. In a
    // file of 100 bytes, a step of 70 from position 40 gives 110 and is refused, with the position
    // unchanged.
    if (offset > ZPOS64_T(stream->size) || base + qint64(offset) > stream->size)
        return -1;
    stream->position = base + qint64(offset);
    return 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf opaque)
{
    delete static_cast<CBufferedStream*>(opaque);
    return 0;
}

int ZCALLBACK StreamError(voidpf, voidpf opaque)
{
    return static_cast<CBufferedStream*>(opaque)->file.error() == QFileDevice::NoError ? 0 : 1;
}

} // namespace

void* OpenBufferedZip(const QString& path)
{
    zlib_filefunc64_def functions { &OpenStream, &ReadStream, &WriteStream, &TellStream, &SeekStream,
        &CloseStream, &StreamError, nullptr };
    return unzOpen2_64(&path, &functions);
}
