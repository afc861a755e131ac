// The colour settings file SyntaxColors.bin: read into a fresh table. A file
// read without damage is written again in version 6, and that writing reads
// back to the same bytes.

#include "FuzzTarget.h"
#include "languages/ColorClassTable.h"
#include "languages/SyntaxColorsFile.h"

using namespace Qt::StringLiterals;

TAVELIN_FUZZ_TARGET(syntax_colors)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CColorClassTable table;
    const CSyntaxColorsLoad loaded = ReadColorClasses(table, bytes, u"SyntaxColors.bin"_s);
    FuzzCheck(table.BuiltIn().plainText && table.BuiltIn().plainText->Id() == PlainTextClass,
        "the built-in classes are missing after a read");
    FuzzCheck(
        loaded.keepFile == !loaded.message.isEmpty(), "a message without keeping the file, or the reverse");
    QByteArray written;
    if (!EncodeColorClasses(table, written))
        return;
    CColorClassTable reread;
    FuzzCheck(
        ReadColorClasses(reread, written, u"x"_s).message.isEmpty(), "a written file does not read back");
    QByteArray again;
    FuzzCheck(
        bool(EncodeColorClasses(reread, again)) && again == written, "a written file reads back changed");
}
