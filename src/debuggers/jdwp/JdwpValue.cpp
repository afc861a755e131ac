/*
 * Reads, writes and formats single JDWP values. The tag decides everything: how many bytes are on
 * the wire, whether they form an object identifier or primitive bits, and which text is shown.
 * Primitives share one 64-bit field, filled on reading in such a way that the accessors and the
 * text functions can take it back by a plain cast.
 */
#include "debuggers/jdwp/JdwpValue.h"

#include "debuggers/jdwp/JdwpPacket.h"

#include <QChar>
#include <bit>
#include <cstring>

using namespace Qt::StringLiterals;

int JdwpValueSize(char tag) noexcept
{
    switch (tag) {
    case JdwpTag::Byte:
    case JdwpTag::Boolean:
        return 1;
    case JdwpTag::Char:
    case JdwpTag::Short:
        return 2;
    case JdwpTag::Float:
    case JdwpTag::Int:
        return 4;
    case JdwpTag::Double:
    case JdwpTag::Long:
        return 8;
    case JdwpTag::Void:
        return 0;
    default:
        // References have the object identifier size in force at the time of the call, so the
        // answer can change when the VM announces its sizes.
        return IsJdwpReferenceTag(tag) ? JdwpIdSize(JdwpIdKind::Object) : -1;
    }
}

bool IsJdwpReferenceTag(char tag) noexcept
{
    switch (tag) {
    case JdwpTag::Object:
    case JdwpTag::Array:
    case JdwpTag::String:
    case JdwpTag::Thread:
    case JdwpTag::ThreadGroup:
    case JdwpTag::ClassLoader:
    case JdwpTag::ClassObject:
        return true;
    default:
        return false;
    }
}

bool CJPDAValue::ReadUntagged(CJdwpReader& reader, char valueTag)
{
    *this = CJPDAValue();
    if (IsJdwpReferenceTag(valueTag)) {
        // The reset above made a new identifier, so it has the present object size and the right
        // number of bytes is read.
        if (!objectID.ReadFrom(reader))
            return false;
        tag = valueTag;
        return true;
    }
    switch (valueTag) {
    case JdwpTag::Byte:
        // The casts by way of the signed types extend the sign: the byte FF is stored as 64 one
        // bits and SignedBits gives -1.
        bits = quint64(qint64(qint8(reader.U8())));
        break;
    case JdwpTag::Boolean:
        bits = reader.U8();
        break;
    case JdwpTag::Char:
        bits = reader.U16();
        break;
    case JdwpTag::Short:
        bits = quint64(qint64(qint16(reader.U16())));
        break;
    case JdwpTag::Int:
        bits = quint64(qint64(reader.I32()));
        break;
    case JdwpTag::Float:
        // Going through quint32 keeps the upper half zero; AsFloat looks at the lower 32 bits.
        bits = quint32(reader.I32());
        break;
    case JdwpTag::Double:
    case JdwpTag::Long:
        bits = reader.U64();
        break;
    case JdwpTag::Void:
        break;
    default:
        return false;
    }
    if (reader.Failed())
        return false;
    // The tag is set last, so after a failed read it is still 0, the mark of no value.
    tag = valueTag;
    return true;
}

bool CJPDAValue::ReadTagged(CJdwpReader& reader)
{
    const char valueTag = char(reader.U8());
    return !reader.Failed() && ReadUntagged(reader, valueTag);
}

void CJPDAValue::WriteTagged(CJdwpWriter& writer) const
{
    writer.U8(quint8(tag));
    if (IsJdwpReferenceTag(tag)) {
        objectID.WriteTo(writer);
        return;
    }
    const int size = JdwpValueSize(tag);
    // Highest byte first: a short goes out with shifts 8 and 0. For void the size is 0, the shift
    // starts at -8 and nothing follows the tag.
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        writer.U8(quint8(bits >> shift));
}

qint64 CJPDAValue::SignedBits() const noexcept
{
    return qint64(bits);
}

double CJPDAValue::AsDouble() const noexcept
{
    return std::bit_cast<double>(bits);
}

float CJPDAValue::AsFloat() const noexcept
{
    return std::bit_cast<float>(quint32(bits));
}

QString ValueText(const CJPDAValue& value)
{
    switch (value.tag) {
    case JdwpTag::Byte:
        return u"0x%1 - %2"_s.arg(quint32(qint32(value.SignedBits())), 0, 16)
            .arg(QChar(char16_t(quint8(value.bits))));
    case JdwpTag::Char:
        return u"0x%1 - %2"_s.arg(value.bits, 0, 16).arg(QChar(char16_t(value.bits)));
    case JdwpTag::Double:
        return QString::asprintf("%e", value.AsDouble());
    case JdwpTag::Float:
        return QString::asprintf("%f", double(value.AsFloat()));
    case JdwpTag::Int:
    case JdwpTag::Long:
    case JdwpTag::Short:
        return QString::number(value.SignedBits());
    case JdwpTag::Boolean:
        return value.bits ? u"true"_s : u"false"_s;
    case JdwpTag::Array:
        return u"[...]"_s;
    default:
        // Void and an unread value have no text.
        return IsJdwpReferenceTag(value.tag) ? u"{...}"_s : QString();
    }
}

QString ArrayElementText(const CJPDAValue& value)
{
    const quint32 low = quint32(value.bits);
    switch (value.tag) {
    case JdwpTag::Byte:
        // The widths in these formats pad with spaces: the byte 5 starts with "0x 5 - ".
        return QString::asprintf("0x%2x - ", low) + QChar(char16_t(quint8(value.bits)));
    case JdwpTag::Int:
        return QString::asprintf("0x%8x - %i", low, qint32(low));
    case JdwpTag::Long:
        // The two halves are padded separately, so 10 shows as "0x       0       a - 10".
        return QString::asprintf("0x%8x%8x - %lld", quint32(value.bits >> 32), low, qint64(value.bits));
    case JdwpTag::Short:
        // The stored bits are sign-extended, so the mask cuts them back to 16: -2 shows as "0xfffe
        // - -2".
        return QString::asprintf("0x%4x - %i", low & 0xFFFF, qint32(value.SignedBits()));
    case JdwpTag::Void:
        return u"void"_s;
    default:
        return ValueText(value);
    }
}
