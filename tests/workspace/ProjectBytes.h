#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

// Writes project-file bytes by hand, field by field, as the format's tables
// lay them out: little-endian integers, short archive strings (a length byte
// and ASCII bytes), class tags and stored values. Tests build their fixtures
// with it, independently of the program's own writer.
class ProjectBytes {
public:
    ProjectBytes& Int(qint32 value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        m_bytes.append(bytes, 4);
        return *this;
    }
    ProjectBytes& Word(quint16 value)
    {
        char bytes[2];
        qToLittleEndian(value, bytes);
        m_bytes.append(bytes, 2);
        return *this;
    }
    // A string shorter than 255 ASCII characters.
    ProjectBytes& Str(const QString& text)
    {
        const QByteArray ascii = text.toLatin1();
        m_bytes.append(char(quint8(ascii.size())));
        m_bytes.append(ascii);
        return *this;
    }
    // A class's first appearance: 0xFFFF, the schema, the name's length and the name.
    ProjectBytes& NewClass(const QByteArray& name, quint16 schema = 1)
    {
        Word(0xFFFF).Word(schema).Word(quint16(name.size()));
        m_bytes.append(name);
        return *this;
    }
    // A later appearance: 0x8000 plus the class's index in the archive's table.
    ProjectBytes& ClassRef(quint16 index) { return Word(quint16(0x8000 | index)); }
    // Stored values: the kind, then the value.
    ProjectBytes& StoredInt(qint32 value) { return Word(3).Int(value); }
    ProjectBytes& StoredText(const QString& text)
    {
        Word(8).Int(qint32(text.size() * 2));
        for (const QChar c : text)
            Word(c.unicode());
        return *this;
    }
    ProjectBytes& Raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    const QByteArray& Bytes() const noexcept { return m_bytes; }

private:
    QByteArray m_bytes;
};
