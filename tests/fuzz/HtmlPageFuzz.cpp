// The HTML page scanner: the input is its settings, a page and edits,
// separated by NUL bytes: flags ("x" XML rules, "q" single quotes coloured,
// "Q" double quotes coloured), the template directive characters, the page's
// text, then the edits (ColoringEditsFuzz.h). Edited pages colour as from
// scratch.

#include "ColoringEditsFuzz.h"
#include "languages/WebTestSupport.h"

TAVELIN_FUZZ_TARGET(html_page)
{
    const QStringList fields
        = QString::fromUtf8(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)))
              .split(QChar(0));
    if (fields.size() < 3)
        return;
    ColorClassTable().DefineBuiltInClasses();
    webtest::WireServerBlocks();
    webtest::CPageOptions options;
    options.tagFlags = fields[0].contains(u'x') ? 1 : 0;
    options.singleQuotes = fields[0].contains(u'q');
    options.doubleQuotes = fields[0].contains(u'Q');
    options.directiveChars = fields[1].left(4);
    coloringfuzz::CheckEdits(
        fields[2].split(u'\n').mid(0, 64), fields.mid(3), [options] { return webtest::HtmlRoot(options); },
        webtest::HtmlColoring(options));
}
