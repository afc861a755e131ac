#pragma once

#include <QString>
#include <optional>
#include <vector>

// The small images the visual editor can show at the tags of a page, so that
// the user sees where elements open and close. Each image is a file of the
// Tools folder's "data/glyphs" whose name says what it marks:
// <tag><kind><width><height>.gif, the kind "bgn" (opening) or "end" (closing)
// in any case, width and height two decimal digits each; TABLEbgn1616.gif
// marks every opening TABLE tag with a 16 by 16 image. The glyphs are shown
// by a style sheet in the page's head (pseudo-elements, never nodes), so
// nothing of them reaches the stored body. UI thread only.
struct CTagGlyph {
    QString tag;
    bool closing = false;
    int width = 0;
    int height = 0;
    QString path; // the image file
};

// The glyph a file name describes; nothing when the name does not follow the pattern.
std::optional<CTagGlyph> ParseGlyphFileName(const QString& fileName);

// The glyphs of the folder's "*.gif" files whose names parse, in name order.
std::vector<CTagGlyph> FindTagGlyphs(const QString& folder);

// The program's glyph folder: the Tools folder's "data/glyphs" (any case);
// empty when there is none.
QString TagGlyphFolder();

// The style sheet that shows the glyphs: each image inlined, at the size its
// name gives, before the element for an opening glyph and after it for a
// closing one. Glyphs whose tag is no plain tag name, or whose image cannot be
// read or is larger than a glyph can be, are left out.
QString TagGlyphStyle(const std::vector<CTagGlyph>& glyphs);
