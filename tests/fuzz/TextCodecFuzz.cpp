// Text files: whatever the bytes, loading and saving in the detected format
// gives the same bytes back, and the narrow (ANSI) forms decode without loss
// of length.

#include "FuzzTarget.h"
#include "platform/TextCodec.h"

using namespace platform;

TAVELIN_FUZZ_TARGET(text_codec)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const DecodedText decoded = TextCodec::Decode(bytes);
    FuzzCheck(TextCodec::Detect(bytes) == decoded.format, "decoding and detection disagree on the format");
    const std::optional<QByteArray> saved = TextCodec::EncodeFile(decoded.text, decoded.format);
    FuzzCheck(saved.has_value(), "a loaded text cannot be saved in its own format");
    FuzzCheck(saved && *saved == bytes, "a loaded text saves to other bytes");
    TextCodec::DetectLineEnds(decoded.text);

    const QString ansi = TextCodec::DecodeAnsi(bytes);
    if (!TextCodec::IsValidUtf8(bytes)) {
        const std::optional<QByteArray> narrow = TextCodec::EncodeWindows1252(ansi);
        FuzzCheck(narrow && *narrow == bytes, "Windows-1252 text does not encode back to its bytes");
    }
}
