/*
 * Keeps the process-wide table of identifier sizes and moves identifiers between packets and
 * memory as raw bytes. An identifier takes its length from the table when it is constructed, so
 * the sizes have to be set before the identifiers that depend on them are made. Reading and
 * writing then go by that stored length.
 */
#include "debuggers/jdwp/JdwpIds.h"

#include "debuggers/jdwp/JdwpPacket.h"

#include <array>
#include <atomic>

namespace {

constexpr int DefaultIdSize = 8;

std::array<std::atomic<int>, 5>& IdSizes() noexcept
{
    static std::array<std::atomic<int>, 5> sizes { DefaultIdSize, DefaultIdSize, DefaultIdSize, DefaultIdSize,
        DefaultIdSize };
    return sizes;
}

} // namespace

int JdwpIdSize(JdwpIdKind kind) noexcept
{
    return IdSizes()[size_t(kind)].load();
}

void SetJdwpIdSizes(
    int fieldSize, int methodSize, int objectSize, int referenceTypeSize, int frameSize) noexcept
{
    // Every size is atomic by itself, the five are not changed as one group.
    auto& sizes = IdSizes();
    sizes[size_t(JdwpIdKind::Field)] = fieldSize;
    sizes[size_t(JdwpIdKind::Method)] = methodSize;
    sizes[size_t(JdwpIdKind::Object)] = objectSize;
    sizes[size_t(JdwpIdKind::ReferenceType)] = referenceTypeSize;
    sizes[size_t(JdwpIdKind::Frame)] = frameSize;
}

void ResetJdwpIdSizes() noexcept
{
    SetJdwpIdSizes(DefaultIdSize, DefaultIdSize, DefaultIdSize, DefaultIdSize, DefaultIdSize);
}

template <JdwpIdKind Kind> bool CJPDAIdentifier<Kind>::ReadFrom(CJdwpReader& reader)
{
    // Read into a local first, so that a packet that ends early leaves the old bytes, and with
    // them the size, as they were.
    const QByteArray bytes = reader.Bytes(m_bytes.size());
    if (reader.Failed())
        return false;
    m_bytes = bytes;
    return true;
}

template <JdwpIdKind Kind> void CJPDAIdentifier<Kind>::WriteTo(CJdwpWriter& writer) const
{
    writer.Bytes(m_bytes);
}

// The member bodies live in this source file, so the kinds have to be instantiated here for other
// files to link.
template class CJPDAIdentifier<JdwpIdKind::Field>;
template class CJPDAIdentifier<JdwpIdKind::Method>;
template class CJPDAIdentifier<JdwpIdKind::Object>;
template class CJPDAIdentifier<JdwpIdKind::ReferenceType>;
template class CJPDAIdentifier<JdwpIdKind::Frame>;

QString IdentifierText(const QByteArray& bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        // Bytes 01 02 03 04 05 give 01020304 and then 05000000.
        quint32 word = 0;
        for (qsizetype j = 0; j < 4; ++j)
            word = (word << 8) | (i + j < bytes.size() ? quint8(bytes[i + j]) : 0u);
        text += QString::asprintf("%8.8X", word);
    }
    return text;
}
