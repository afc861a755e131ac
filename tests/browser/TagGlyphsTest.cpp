/*
 * Checks how picture files named after tags end up in a style sheet. A file name is parsed into
 * tag, kind and size, a folder is searched for such files, and the pictures found are embedded in
 * the sheet as data URLs. Parsing is tested alone; the folder test passes the search result on to
 * the style.
 */
#include "browser/TagGlyphs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The smallest GIF: one transparent pixel.
const QByteArray OnePixelGif
    = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// ASSERT_TRUE returns from this helper only, so the calling test goes on after a failed open. The
// QFile destructor closes the file, so the bytes are written out when the call returns.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(TagGlyphs, FileNamesGiveTagKindAndSize)
{
    struct Case {
        const char16_t* name;
        std::optional<CTagGlyph> expected;
    };
    // A name is the tag, the kind, then two digits each for width and height: 0816 is 8 wide and
    // 16 high.
    const Case cases[] = {
        { u"TABLEbgn1616.gif", CTagGlyph { u"TABLE"_s, false, 16, 16, {} } },
        { u"Abgn0816.gif", CTagGlyph { u"A"_s, false, 8, 16, {} } },
        { u"divEND2012.GIF", CTagGlyph { u"div"_s, true, 20, 12, {} } }, // kind in any case
        { u"x.gif", std::nullopt },
        { u"bgn1616.gif", std::nullopt }, // no tag
        { u"TABLEmid1616.gif", std::nullopt }, // neither kind
        { u"TABLEbgn16x6.gif", std::nullopt }, // sizes are digits
        { u"TABLEbgn1616.png", std::nullopt },
    };
    for (const Case& c : cases) {
        const std::optional<CTagGlyph> glyph = ParseGlyphFileName(QString::fromUtf16(c.name));
        // Once both sides agree, an empty glyph means an empty expectation too, so past the
        // `continue` both can be dereferenced.
        ASSERT_EQ(glyph.has_value(), c.expected.has_value()) << QString::fromUtf16(c.name).toStdString();
        if (!glyph)
            continue;
        EXPECT_EQ(glyph->tag, c.expected->tag);
        EXPECT_EQ(glyph->closing, c.expected->closing);
        EXPECT_EQ(glyph->width, c.expected->width);
        EXPECT_EQ(glyph->height, c.expected->height);
    }
}

TEST(TagGlyphs, TheStyleShowsEachReadableGlyphOfAPlainTagAtItsSize)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    WriteFile(dir.filePath(u"TABLEbgn1616.gif"_s), OnePixelGif);
    WriteFile(dir.filePath(u"Pend0812.gif"_s), OnePixelGif);
    WriteFile(dir.filePath(u"x.gif"_s), OnePixelGif); // no glyph name
    WriteFile(dir.filePath(u"a{}bgn1010.gif"_s), OnePixelGif); // no tag name: would break the sheet
    WriteFile(dir.filePath(u"IMGbgn1010.gif"_s), QByteArray(100 * 1024, 'G')); // too large for a glyph
    ASSERT_TRUE(dir.mkdir(u"DIVbgn1010.gif"_s)); // a folder

    const std::vector<CTagGlyph> glyphs = FindTagGlyphs(folder.path());
    ASSERT_EQ(glyphs.size(), 4u);
    const QString style = TagGlyphStyle(glyphs);
    const QString image = u"data:image/gif;base64,"_s + QString::fromLatin1(OnePixelGif.toBase64());
    EXPECT_TRUE(
        style.contains(u"TABLE::before { content: \"\"; display: inline-block; width: 16px; height: 16px;"_s))
        << style.toStdString();
    EXPECT_TRUE(
        style.contains(u"P::after { content: \"\"; display: inline-block; width: 8px; height: 12px;"_s));
    // TABLE and P embed the picture once each. The `a{}` file holds the same bytes, so letting it
    // through would make the count 3.
    EXPECT_EQ(style.count(image), 2);
    EXPECT_FALSE(style.contains(u"a{}"_s));
    EXPECT_FALSE(style.contains(u"IMG"_s));
    EXPECT_TRUE(TagGlyphStyle({}).isEmpty());
}
