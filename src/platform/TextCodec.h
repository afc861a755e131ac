#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <span>

namespace platform {

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };
enum class ByteOrderMark { Absent, Present };

// How a file's bytes became text: enough to write them back unchanged.
struct TextFormat {
    TextEncoding encoding = TextEncoding::Utf8;
    ByteOrderMark bom = ByteOrderMark::Absent;
    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

struct DecodedText {
    QString text;
    TextFormat format;
};

struct EncodedText {
    QByteArray bytes;
    TextFormat format;
};

enum class LineEnd { None, CrLf, Lf, Cr };

// Line breaks found in a text. `first` is the kind of the first break (what a
// document adopts), `mixed` tells whether other kinds occur as well.
struct LineEndInfo {
    LineEnd first = LineEnd::None;
    bool mixed = false;
    qsizetype crLfCount = 0;
    qsizetype lfCount = 0;
    qsizetype crCount = 0;
};

// The one place where file bytes become text and back. Detection order: a
// byte-order mark (UTF-8, UTF-16LE, UTF-16BE); else valid UTF-8; else
// Windows-1252, whose five unassigned bytes map to the C1 controls of the same
// value so that every byte sequence survives a load and save unchanged.
// Stateless; safe on any thread.
class TextCodec {
public:
    static TextFormat Detect(QByteArrayView bytes);
    static DecodedText Decode(QByteArrayView bytes);
    static QString Decode(QByteArrayView bytes, TextFormat format);

    // Bytes for the text in the format, BOM included when the format has one;
    // nothing when a character cannot be written in that encoding. Also for
    // pieces of a file.
    static std::optional<QByteArray> Encode(QStringView text, TextFormat format);
    // The bytes of a whole file: as Encode, and nothing as well when the
    // bytes would load back as other text (Windows-1252 that starts like a
    // UTF-16 mark or is valid UTF-8 with a non-ASCII byte; UTF-8 that starts
    // with a mark). FileBytesCheck below makes the same test piece by piece.
    static std::optional<QByteArray> EncodeFile(QStringView text, TextFormat format);
    // The bytes of a whole file that load back as exactly this text: in the
    // preferred format when it can hold the text, else UTF-8, UTF-8 with its
    // mark, or UTF-16LE with its mark (which holds every text), and the
    // format that was used.
    static EncodedText EncodeFileFaithfully(QStringView text, TextFormat preferred);
    // The formats tried after the preferred one, in that order; the last
    // holds every text.
    static std::span<const TextFormat> FaithfulFallbacks() noexcept;
    static bool CanEncode(QStringView text, TextEncoding encoding);

    static bool IsValidUtf8(QByteArrayView bytes);
    static QString DecodeWindows1252(QByteArrayView bytes);
    // Text stored in a narrow form (stored strings, script arguments): UTF-8
    // when the bytes are valid UTF-8, else Windows-1252; no byte-order mark is looked for.
    static QString DecodeAnsi(QByteArrayView bytes);
    static std::optional<QByteArray> EncodeWindows1252(QStringView text);

    static LineEndInfo DetectLineEnds(QStringView text);
    static QStringView LineEndText(LineEnd lineEnd);
};

// Tells, a piece at a time, whether the bytes of a whole file, written in a
// format by TextCodec::Encode, would load back in that format and so as the
// same text; for files written in pieces that are never held whole. A piece
// may end inside a UTF-8 sequence. Any thread; one object per file.
class FileBytesCheck {
public:
    explicit FileBytesCheck(TextFormat format);
    void Add(QByteArrayView piece);
    // After the last piece.
    bool LoadsBackAsWritten() const;

private:
    TextFormat m_format;
    QByteArray m_start; // the first three bytes
    QByteArray m_pending; // an unfinished UTF-8 sequence at the end of the pieces so far
    qint64 m_size = 0;
    bool m_checksUtf8 = false; // only Windows-1252 may look like UTF-8 by chance
    bool m_validUtf8 = true;
    bool m_nonAscii = false;
};

} // namespace platform
