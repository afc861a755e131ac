// The generic language scanner of template-defined kinds: the input is its
// settings, a document and edits, separated by NUL bytes:
//   flags ("q" single quotes, "Q" double quotes, "s" strings span lines,
//   "n" nested comments), line comment, block comment open, block comment
//   close, a colouring rule's pattern, the document's text, then the edits
//   (ColoringEditsFuzz.h). Edited documents colour as from scratch.

#include "ColoringEditsFuzz.h"
#include "languages/ColorRegexRule.h"

TAVELIN_FUZZ_TARGET(generic_language)
{
    const QStringList fields
        = QString::fromUtf8(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)))
              .split(QChar(0));
    if (fields.size() < 6)
        return;
    ColorClassTable().DefineBuiltInClasses();
    CGenericLanguageConfig config;
    const QString& flags = fields[0];
    config.colorSingleQuotes = flags.contains(u'q');
    config.colorDoubleQuotes = flags.contains(u'Q');
    config.stringsSpanLines = flags.contains(u's');
    config.nestedComments = flags.contains(u'n');
    config.lineComment = fields[1].left(8);
    config.blockCommentOpen = fields[2].left(8);
    config.blockCommentClose = fields[3].left(8);
    if (!fields[4].isEmpty()) {
        config.rules
            = { std::shared_ptr<const CColorRegexRule>(AddSyntaxColorExpression(QStringLiteral("fuzz rule"),
                fields[4].left(64), 0x808000, false, QString(), ColorClassTable())) };
    }
    coloringfuzz::CheckEdits(fields[5].split(u'\n').mid(0, 64), fields.mid(6),
        [config] { return std::make_unique<CGenericLanguageTag>(config); }, {});
}
