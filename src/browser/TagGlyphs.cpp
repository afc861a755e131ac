/*
 * File names are turned into glyph descriptions, and these into one style sheet with the images
 * inside it. FindTagGlyphs parses the names and adds the paths; TagGlyphStyle reads the image
 * files later, so a file that has gone by then just loses its rule.
 */
#include "browser/TagGlyphs.h"

#include "base/FolderLayout.h"
#include "platform/PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The kind, width and height take the last seven characters before ".gif".
constexpr qsizetype KindAndSizeLength = 7;
// A glyph image is a few hundred bytes; a larger file is no glyph.
constexpr qint64 MaxGlyphFileSize = 64 * 1024;

// The tag is written unescaped into a CSS selector, so only letters, digits and hyphens may pass.
bool IsPlainTagName(const QString& tag)
{
    static const QRegularExpression name(u"^[A-Za-z][A-Za-z0-9-]*$"_s);
    return name.match(tag).hasMatch();
}

std::optional<int> TwoDigits(QStringView text)
{
    // The digits are checked first because toInt alone would also accept a sign, as in "+5".
    if (text.size() != 2 || !text[0].isDigit() || !text[1].isDigit())
        return std::nullopt;
    return text.toInt();
}

std::optional<QByteArray> ReadGlyphImage(const QString& path)
{
    QFile file(path);
    // The size is checked before reading, so a huge file is never loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxGlyphFileSize)
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::optional<CTagGlyph> ParseGlyphFileName(const QString& fileName)
{
    if (!fileName.endsWith(u".gif"_s, Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView stem = QStringView(fileName).chopped(4);
    // At least one character must remain for the tag: "bgn1616.gif" is no glyph.
    if (stem.size() <= KindAndSizeLength)
        return std::nullopt;
    // The fields are cut from the end, since the tag's length varies. "TABLEbgn1616" has 12
    // characters, so the tag is the first 5, the kind starts at 5, the width at 8 and the height
    // at 10.
    const qsizetype tagLength = stem.size() - KindAndSizeLength;
    const QStringView kind = stem.mid(tagLength, 3);
    const std::optional<int> width = TwoDigits(stem.mid(tagLength + 3, 2));
    const std::optional<int> height = TwoDigits(stem.mid(tagLength + 5, 2));
    const bool opening = kind.compare(u"bgn", Qt::CaseInsensitive) == 0;
    const bool closing = kind.compare(u"end", Qt::CaseInsensitive) == 0;
    if ((!opening && !closing) || !width || !height)
        return std::nullopt;
    return CTagGlyph { stem.first(tagLength).toString(), closing, *width, *height, QString() };
}

std::vector<CTagGlyph> FindTagGlyphs(const QString& folder)
{
    std::vector<CTagGlyph> glyphs;
    const QDir directory(folder);
    for (const QString& name : directory.entryList({ u"*.gif"_s, u"*.GIF"_s }, QDir::Files, QDir::Name)) {
        if (std::optional<CTagGlyph> glyph = ParseGlyphFileName(name)) {
            // Parsing sees just the name and leaves the path empty; TagGlyphStyle needs it to read
            // the image.
            glyph->path = directory.filePath(name);
            glyphs.push_back(std::move(*glyph));
        }
    }
    return glyphs;
}

QString TagGlyphFolder()
{
    return platform::PathHelpers::FindProgramFile(
        platform::PathHelpers::Join(GetToolsFolder(), u"data/glyphs"))
        .value_or(QString());
}

QString TagGlyphStyle(const std::vector<CTagGlyph>& glyphs)
{
    QString style;
    for (const CTagGlyph& glyph : glyphs) {
        if (!IsPlainTagName(glyph.tag))
            continue;
        const std::optional<QByteArray> image = ReadGlyphImage(glyph.path);
        if (!image)
            continue;
        // The first arg call fills %1 and %2 together, and each later one the lowest number left,
        // so the order of the calls must follow the numbers.
        style += u"%1::%2 { content: \"\"; display: inline-block; width: %3px; height: %4px;"
                 " background: url(\"data:image/gif;base64,%5\") no-repeat; background-size: 100% 100%;"
                 " vertical-align: middle; }\n"_s.arg(glyph.tag, glyph.closing ? u"after"_s : u"before"_s)
                     .arg(glyph.width)
                     .arg(glyph.height)
                     .arg(QString::fromLatin1(image->toBase64()));
    }
    return style;
}
