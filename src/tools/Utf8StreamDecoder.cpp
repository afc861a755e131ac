#include "tools/Utf8StreamDecoder.h"

#include <QStringDecoder>

namespace {

// The length of the sequence that a lead byte opens; 0 for a byte that
// cannot open one.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// How many bytes at the end of the bytes open a sequence that the next
// piece must finish.
qsizetype UnfinishedTail(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const int length = SequenceLength(byte);
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace

QString CUtf8StreamDecoder::Decode(QByteArrayView piece)
{
    if (m_pending.isEmpty()) {
        const qsizetype tail = UnfinishedTail(piece);
        m_pending = piece.last(tail).toByteArray();
        return Converted(piece.first(piece.size() - tail));
    }
    QByteArray bytes = m_pending;
    bytes.append(piece);
    const qsizetype tail = UnfinishedTail(bytes);
    m_pending = bytes.right(tail);
    bytes.chop(tail);
    return Converted(bytes);
}

// Once the reader has let go of the last piece's text, the next is made in
// the same memory: a command's output of many large pieces then takes no
// fresh memory for each.
QString CUtf8StreamDecoder::Converted(QByteArrayView bytes)
{
    // Each piece holds whole sequences only. A byte order mark opening the
    // stream marks its encoding; anywhere else it is text the command wrote,
    // wherever a piece happens to start.
    QStringConverter::Flags flags = QStringConverter::Flag::Stateless;
    if (!m_atStart)
        flags |= QStringConverter::Flag::ConvertInitialBom;
    m_atStart = m_atStart && bytes.isEmpty();
    QStringDecoder decoder(QStringDecoder::Utf8, flags);
    const qsizetype room = decoder.requiredSpace(bytes.size());
    // Text that the reader still holds stays as it is.
    if (!m_text.isDetached() || m_text.capacity() < room)
        m_text = QString(room, Qt::Uninitialized);
    else
        m_text.resize(room);
    const QChar* end = decoder.appendToBuffer(m_text.data(), bytes);
    m_text.resize(end - m_text.constData());
    return m_text;
}

QString CUtf8StreamDecoder::Finish()
{
    const QString rest = QString::fromUtf8(m_pending);
    m_pending.clear();
    return rest;
}
