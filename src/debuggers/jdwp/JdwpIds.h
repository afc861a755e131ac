#pragma once

#include <QByteArray>
#include <QString>

class CJdwpReader;
class CJdwpWriter;

// The sizes in bytes of the five identifier kinds a Java VM announces in its
// IDSizes reply. They are process-wide (one JDWP session runs at a time),
// start at 8, and may be read and set from any thread.
enum class JdwpIdKind { Field, Method, Object, ReferenceType, Frame };

int JdwpIdSize(JdwpIdKind kind) noexcept;
void SetJdwpIdSizes(
    int fieldSize, int methodSize, int objectSize, int referenceTypeSize, int frameSize) noexcept;
void ResetJdwpIdSizes() noexcept;

// An identifier as the VM sent it: its bytes are kept and sent back in the
// order they arrived. Its size is the kind's size when it was made; an
// identifier never resizes when the VM announces other sizes later.
template <JdwpIdKind Kind> class CJPDAIdentifier {
public:
    CJPDAIdentifier()
        : m_bytes(JdwpIdSize(Kind), '\0')
    {
    }

    bool Equals(const CJPDAIdentifier& other) const noexcept { return m_bytes == other.m_bytes; }
    bool IsNull() const noexcept { return m_bytes.count('\0') == m_bytes.size(); }
    int GetSize() const noexcept { return int(m_bytes.size()); }
    const QByteArray& Bytes() const noexcept { return m_bytes; }
    // Reads this identifier's size of bytes; false (and the reader failed)
    // when the packet ends first.
    bool ReadFrom(CJdwpReader& reader);
    void WriteTo(CJdwpWriter& writer) const;

private:
    QByteArray m_bytes;
};

using CJPDAObjectID = CJPDAIdentifier<JdwpIdKind::Object>;
using CJPDAMethodID = CJPDAIdentifier<JdwpIdKind::Method>;
using CJPDAReferenceTypeID = CJPDAIdentifier<JdwpIdKind::ReferenceType>;
using CJPDAFieldID = CJPDAIdentifier<JdwpIdKind::Field>;
using CJPDAFrameID = CJPDAIdentifier<JdwpIdKind::Frame>;

// The key text of an identifier: its bytes four at a time as big-endian
// words, each as eight upper-case hexadecimal digits. A tail of fewer than
// four bytes is read as if zero-filled.
QString IdentifierText(const QByteArray& bytes);
