#pragma once

#include "documents/SafeSaveFile.h"
#include "platform/FileResult.h"
#include "platform/TextCodec.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

class CTextModel;

// The bytes a save writes from a text: its lines with the line break the
// file uses, tabs expanded when the save conversion asks for it, in an
// encoding; and whether an encoding stores the text so that it reads back
// as itself. It reads the text while it lives and never changes it. UI
// thread only.
class CTextWriter {
public:
    // `path` is the file written, and the name error messages give.
    CTextWriter(
        const CTextModel& text, const QString& path, const char* lineEnd, bool endsWithLineEnd, int tabWidth);

    // The whole text as a save would write it, before encoding.
    QString Text() const;
    // Another text, lines joined by "\n", as a save of this one would write
    // it: the same line breaks, tab conversion and final line break.
    QString Text(QStringView lines) const;
    qint64 EncodedSize(const platform::TextFormat& format) const;
    // The bytes a chunk at a time to `sink`; its first failure ends it.
    using ByteSink = std::function<platform::FileResult(QByteArrayView)>;
    platform::FileResult Encode(const platform::TextFormat& format, const ByteSink& sink) const;
    // Writes the file at the path; a failed write leaves the file as it was
    // (in Safe mode).
    platform::FileResult WriteFile(const platform::TextFormat& format, CSafeSaveFile::Mode mode) const;
    // Whether the file these bytes make opens again as this very text: every
    // character stored, and the bytes read back in the same encoding.
    bool ReadsBackUnchanged(const platform::TextFormat& format) const;
    // The format when the text reads back unchanged in it, else the first
    // fallback that holds it.
    platform::TextFormat FaithfulFormat(const platform::TextFormat& format) const;
    bool CanStoreEveryCharacter(platform::TextEncoding encoding) const;

private:
    // One line as a save writes it, with its break unless it is the last line
    // of a text that did not end with one.
    void AppendSavedLine(
        QString& out, QStringView utf16, QLatin1StringView latin1, bool last, bool convert) const;

    const CTextModel& m_text;
    QString m_path;
    QString m_lineEnd;
    bool m_endsWithLineEnd;
    int m_tabWidth;
};

// The encoding's name as messages give it.
QString EncodingName(const platform::TextFormat& format);
