/*
 * Reads and edits a settings file of "[section]" headers and "key=value" lines, leaving the lines
 * it does not change as they were read. Parse splits the text into m_lines, each with its own line
 * end, and lookups scan that list afresh, so an edit has no index to keep in step. Writes and
 * deletes change the list and set m_modified; the disk is touched only when Save joins and encodes
 * the lines. Names are compared without regard to case, and a key is looked up in the first
 * section of the given name.
 */
#include "platform/Profile.h"

#include "platform/SaveWholeFile.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

bool HasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

QStringView StripQuotes(QStringView value)
{
    // The size test keeps a lone quote from serving as both ends. Only one pair is removed.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// Reads a number the way the profile integer functions always have: an
// optional sign, then decimal digits or "0x" and hex digits, up to the first
// other character, wrapping in 32 bits.
int ParseProfileInt(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int base = 10;
    // The prefix counts only after the sign, so "-0x1F" is read as 1 * 16 + 15 = 31 and then
    // negated.
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Unsigned, because overflow then wraps by definition, which it would not do in an int.
    quint32 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        value = value * quint32(base) + quint32(digit);
    }
    // For "-5", 0u - 5 is 4294967291, which converts to -5; "4294967295" without a sign gives -1.
    return static_cast<int>(negative ? 0u - value : value);
}

} // namespace

FileResult Profile::Load()
{
    QFile file(m_path);
    // A missing file is an empty profile, not a failure. Lines and format of an earlier load are
    // dropped, so nothing stale remains.
    if (!file.exists()) {
        m_lines.clear();
        m_format = {};
        m_modified = false;
        return FileResult::Success();
    }
    if (!file.open(QIODevice::ReadOnly))
        return FileResult::Failure(
            u"Cannot read the settings file \"%1\": %2"_s.arg(m_path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll reports no failure itself and may return part of the file. Checking before Parse
    // keeps the lines already held when the read fails.
    if (file.error() != QFileDevice::NoError)
        return FileResult::Failure(
            u"Cannot read the settings file \"%1\": %2"_s.arg(m_path, file.errorString()));
    Parse(bytes);
    return FileResult::Success();
}

FileResult Profile::Save()
{
    // The format stays local until the file is written, so a failed save leaves both m_format and
    // m_modified as they were.
    TextFormat format;
    const QByteArray bytes = Encoded(format);
    if (const FileResult saved = SaveWholeFile(m_path, bytes); !saved)
        return FileResult::Failure(u"Cannot write the settings file \"%1\": %2"_s.arg(m_path, saved.message));
    m_format = format;
    m_modified = false;
    return FileResult::Success();
}

void Profile::Parse(QByteArrayView bytes)
{
    const DecodedText decoded = TextCodec::Decode(bytes);
    m_format = decoded.format;
    m_lines.clear();
    m_modified = false;
    const QString& text = decoded.text;
    qsizetype start = 0;
    // "a\r\nb" gives "a" with "\r\n" and "b" with an empty line end. A break at the very end of
    // the text adds no further empty line.
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        qsizetype breakSize = 0;
        // "\r\n" must be taken as one break; otherwise the '\n' would become an empty line of its
        // own.
        if (end < text.size())
            breakSize = (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1;
        m_lines.push_back({ text.sliced(start, end - start), text.sliced(end, breakSize) });
        start = end + breakSize;
    }
}

QByteArray Profile::Serialize() const
{
    TextFormat format;
    return Encoded(format);
}

QByteArray Profile::Encoded(TextFormat& format) const
{
    QString text;
    for (const Line& line : m_lines)
        text += line.text + line.lineEnd;
    // Text the file's own encoding cannot hold (a character it lacks, bytes
    // that would load as other text) moves the file to another encoding
    // rather than losing characters.
    EncodedText encoded = TextCodec::EncodeFileFaithfully(text, m_format);
    format = encoded.format;
    return std::move(encoded.bytes);
}

std::optional<QString> Profile::SectionName(QStringView line)
{
    line = line.trimmed();
    if (!line.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = line.indexOf(u']');
    // Text after the ']' is ignored, and a header without one still counts: "[Main] x" and "[Main"
    // both name "Main".
    return (close < 0 ? line.sliced(1) : line.sliced(1, close - 1)).trimmed().toString();
}

std::optional<qsizetype> Profile::FindSectionLine(QStringView section) const
{
    const QStringView wanted = section.trimmed();
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        const auto name = SectionName(m_lines[i].text);
        if (name && name->compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

qsizetype Profile::SectionEnd(qsizetype headerLine) const
{
    // The end is exclusive: the next header or the number of lines. Comments and blank lines above
    // the next header thus belong to this section.
    qsizetype i = headerLine + 1;
    while (i < qsizetype(m_lines.size()) && !SectionName(m_lines[i].text))
        ++i;
    return i;
}

std::optional<Profile::Entry> Profile::ParseEntry(qsizetype line) const
{
    // Headers are not ruled out here, so callers pass only lines between a header and its
    // SectionEnd.
    const QStringView text = QStringView(m_lines[line].text).trimmed();
    if (text.startsWith(u';'))
        return std::nullopt;
    const qsizetype equals = text.indexOf(u'=');
    // Covers both a missing '=' and one with no key before it. The first '=' splits the line, so
    // "a=b=c" has the key "a" and the value "b=c".
    if (equals <= 0)
        return std::nullopt;
    const QStringView key = text.first(equals).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return Entry { line, key.toString(), text.sliced(equals + 1).trimmed().toString() };
}

std::optional<Profile::Entry> Profile::FindEntry(QStringView section, QStringView key) const
{
    const auto header = FindSectionLine(section);
    if (!header)
        return std::nullopt;
    const QStringView wanted = key.trimmed();
    const qsizetype end = SectionEnd(*header);
    for (qsizetype i = *header + 1; i < end; ++i) {
        auto entry = ParseEntry(i);
        if (entry && entry->key.compare(wanted, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

bool Profile::HasSection(QStringView section) const
{
    return FindSectionLine(section).has_value();
}

bool Profile::HasKey(QStringView section, QStringView key) const
{
    return FindEntry(section, key).has_value();
}

std::optional<QString> Profile::Value(QStringView section, QStringView key) const
{
    const auto entry = FindEntry(section, key);
    if (!entry)
        return std::nullopt;
    // Quotes go only now, after ParseEntry has trimmed around them, so spaces inside the quotes
    // survive.
    return StripQuotes(entry->value).toString();
}

QString Profile::GetString(QStringView section, QStringView key, const QString& defaultValue) const
{
    return Value(section, key).value_or(defaultValue);
}

int Profile::GetInt(QStringView section, QStringView key, int defaultValue) const
{
    const auto value = Value(section, key);
    // An empty value gives the default, whereas text without a leading number, such as "abc",
    // gives 0.
    if (!value || value->isEmpty())
        return defaultValue;
    return ParseProfileInt(*value);
}

std::optional<QByteArray> Profile::GetBinary(QStringView section, QStringView key) const
{
    const auto value = Value(section, key);
    if (!value || value->isEmpty() || value->size() % 2 != 0)
        return std::nullopt;
    QByteArray bytes(value->size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char16_t low = (*value)[2 * i].unicode();
        const char16_t high = (*value)[2 * i + 1].unicode();
        if (low < u'A' || low > u'P' || high < u'A' || high > u'P')
            return std::nullopt;
        // Each byte is two letters from 'A' to 'P', low half first: "LE" is 11 | (4 << 4) = 0x4B.
        bytes[i] = static_cast<char>((low - u'A') | ((high - u'A') << 4));
    }
    return bytes;
}

QString Profile::NewLineEnd() const
{
    // The first line end found sets the style for new lines, so a "\r\n" file stays one.
    for (const Line& line : m_lines) {
        if (!line.lineEnd.isEmpty())
            return line.lineEnd;
    }
    return u"\n"_s;
}

void Profile::InsertLine(qsizetype at, QString text)
{
    const QString lineEnd = NewLineEnd();
    // A last line without a break would run together with the new one: "a=1" and "b=2" would be
    // saved as "a=1b=2".
    if (at == qsizetype(m_lines.size()) && at > 0 && m_lines.back().lineEnd.isEmpty())
        m_lines.back().lineEnd = lineEnd;
    m_lines.insert(m_lines.begin() + at, Line { std::move(text), lineEnd });
}

bool Profile::WriteString(QStringView section, QStringView key, QStringView value)
{
    const QStringView sectionName = section.trimmed();
    const QStringView keyName = key.trimmed();
    // Refuses names and values that would load back as something else: a line break starts another
    // line, '=' cuts the key short, ']' ends the header early, and a leading ';' or '[' makes the
    // entry a comment or a header. A value may hold '='.
    if (sectionName.isEmpty() || keyName.isEmpty() || HasLineBreak(section) || HasLineBreak(key)
        || HasLineBreak(value) || keyName.contains(u'=') || sectionName.contains(u']')
        || keyName.startsWith(u';') || keyName.startsWith(u'['))
        return false;
    const QString newValue = value.trimmed().toString();
    if (const auto entry = FindEntry(sectionName, keyName)) {
        // An equal value leaves m_modified alone. The comparison uses the stored text with its
        // quotes, so writing a over "a" does count as a change.
        if (entry->value == newValue)
            return true;
        // The key keeps the spelling it has in the file, not the caller's.
        m_lines[entry->line].text = entry->key + u'=' + newValue;
        m_modified = true;
        return true;
    }
    const QString line = keyName.toString() + u'=' + newValue;
    if (const auto header = FindSectionLine(sectionName)) {
        // The new key goes after the last entry, or right below the header if there is none. With
        // the header at 3, entries at 4 and 5 and a blank line at 6, it is inserted at 6 and the
        // blank line stays below it.
        qsizetype at = *header + 1;
        const qsizetype end = SectionEnd(*header);
        for (qsizetype i = *header + 1; i < end; ++i) {
            if (ParseEntry(i))
                at = i + 1;
        }
        InsertLine(at, line);
    } else {
        // A blank line sets the new section apart, unless the file is empty or already ends with
        // one.
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
            InsertLine(qsizetype(m_lines.size()), QString());
        InsertLine(qsizetype(m_lines.size()), u'[' + sectionName.toString() + u']');
        InsertLine(qsizetype(m_lines.size()), line);
    }
    m_modified = true;
    return true;
}

bool Profile::WriteInt(QStringView section, QStringView key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool Profile::WriteBinary(QStringView section, QStringView key, QByteArrayView value)
{
    QString text;
    text.reserve(value.size() * 2);
    for (char byte : value) {
        // char may be signed; without the cast, shifting a byte from 0x80 up would give a negative
        // half and a character outside 'A' to 'P'.
        const auto b = static_cast<quint8>(byte);
        text += QChar(u'A' + (b & 0x0F));
        text += QChar(u'A' + (b >> 4));
    }
    return WriteString(section, key, text);
}

bool Profile::DeleteKey(QStringView section, QStringView key)
{
    bool deleted = false;
    // Repeats until the lookup fails, since a later duplicate in the section would otherwise take
    // the deleted key's place. Each pass searches again because erasing shifts the line numbers.
    while (const auto entry = FindEntry(section, key)) {
        m_lines.erase(m_lines.begin() + entry->line);
        deleted = true;
    }
    m_modified |= deleted;
    return deleted;
}

bool Profile::DeleteSection(QStringView section)
{
    bool deleted = false;
    while (const auto header = FindSectionLine(section)) {
        // Takes the header and all lines up to the next one, comments included; the loop then
        // removes further sections of the same name.
        m_lines.erase(m_lines.begin() + *header, m_lines.begin() + SectionEnd(*header));
        deleted = true;
    }
    m_modified |= deleted;
    return deleted;
}

QStringList Profile::Sections() const
{
    QStringList names;
    for (const Line& line : m_lines) {
        const auto name = SectionName(line.text);
        // A repeated section is listed once, in the spelling of its first header.
        if (name && !names.contains(*name, Qt::CaseInsensitive))
            names += *name;
    }
    return names;
}

QStringList Profile::Keys(QStringView section) const
{
    QStringList keys;
    const auto header = FindSectionLine(section);
    if (!header)
        return keys;
    const qsizetype end = SectionEnd(*header);
    for (qsizetype i = *header + 1; i < end; ++i) {
        const auto entry = ParseEntry(i);
        if (entry && !keys.contains(entry->key, Qt::CaseInsensitive))
            keys += entry->key;
    }
    return keys;
}

} // namespace platform
