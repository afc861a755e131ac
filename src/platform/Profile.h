#pragma once

#include "platform/FileResult.h"
#include "platform/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {

// An INI file with the private-profile rules the program's settings rely on:
// section and key names compare without regard to case; names and values are
// trimmed; a value wrapped in one pair of matching quotes is read without them;
// a missing key gives the caller's default while an empty value is a value; a
// repeated section or key is read and written at its first occurrence. Lines
// the profile does not own (comments, text before the first section, lines
// without '=') and the file's encoding and line breaks are kept as they were,
// so saving an unchanged profile writes the same bytes. Nothing is written
// until Save. One thread at a time; the owner provides any locking.
class Profile {
public:
    Profile() = default;
    explicit Profile(QString path)
        : m_path(std::move(path))
    {
    }

    const QString& Path() const noexcept { return m_path; }
    void SetPath(QString path) { m_path = std::move(path); }

    // Replaces the contents with the file at Path(). A missing file gives an
    // empty profile and success; an unreadable one keeps the contents and
    // gives the message.
    FileResult Load();
    // Writes atomically (temporary file, then rename), keeping the file's mode.
    FileResult Save();
    bool IsModified() const noexcept { return m_modified; }

    void Parse(QByteArrayView bytes);
    QByteArray Serialize() const;
    const TextFormat& Format() const noexcept { return m_format; }

    bool HasSection(QStringView section) const;
    bool HasKey(QStringView section, QStringView key) const;
    std::optional<QString> Value(QStringView section, QStringView key) const;
    QString GetString(QStringView section, QStringView key, const QString& defaultValue = {}) const;
    // Decimal (or 0x hexadecimal) with an optional sign, read up to the first
    // other character; a missing or empty value gives the default, text that
    // does not start with a number gives 0.
    int GetInt(QStringView section, QStringView key, int defaultValue) const;
    // The ini form of binary values: two letters per byte, 'A' + low nibble
    // then 'A' + high nibble. Nothing when missing or malformed.
    std::optional<QByteArray> GetBinary(QStringView section, QStringView key) const;

    // False (and nothing changed) when a name is empty or any text holds a
    // line break, or the key holds '=' or the section ']': such text would
    // change the file's structure.
    bool WriteString(QStringView section, QStringView key, QStringView value);
    bool WriteInt(QStringView section, QStringView key, int value);
    bool WriteBinary(QStringView section, QStringView key, QByteArrayView value);
    bool DeleteKey(QStringView section, QStringView key);
    bool DeleteSection(QStringView section);

    // Names as spelled at their first occurrence, in file order, without repeats.
    QStringList Sections() const;
    QStringList Keys(QStringView section) const;

private:
    struct Line {
        QString text; // without the line break
        QString lineEnd; // "\r\n", "\n", "\r" or empty on the last line
    };
    struct Entry {
        qsizetype line;
        QString key;
        QString value;
    };

    std::optional<qsizetype> FindSectionLine(QStringView section) const;
    qsizetype SectionEnd(qsizetype headerLine) const;
    std::optional<Entry> FindEntry(QStringView section, QStringView key) const;
    std::optional<Entry> ParseEntry(qsizetype line) const;
    static std::optional<QString> SectionName(QStringView line);
    QString NewLineEnd() const;
    QByteArray Encoded(TextFormat& format) const;
    void InsertLine(qsizetype at, QString text);

    QString m_path;
    std::vector<Line> m_lines;
    TextFormat m_format;
    bool m_modified = false;
};

} // namespace platform
