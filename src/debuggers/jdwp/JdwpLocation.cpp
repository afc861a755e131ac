/*
 * Moves a code location between a packet and its fields in wire order: type tag, class, method,
 * 64-bit index.
 */
#include "debuggers/jdwp/JdwpLocation.h"

#include "debuggers/jdwp/JdwpPacket.h"

bool CJPDALocation::ReadFrom(CJdwpReader& reader)
{
    typeTag = reader.U8();
    classID.ReadFrom(reader);
    methodID.ReadFrom(reader);
    index = reader.U64();
    // One check covers the four reads, so on false the fields may be partly overwritten.
    return !reader.Failed();
}

void CJPDALocation::WriteTo(CJdwpWriter& writer) const
{
    writer.U8(typeTag);
    classID.WriteTo(writer);
    methodID.WriteTo(writer);
    writer.U64(index);
}
