// Keyword files (one word per line under the Tools folder): every word is
// non-empty, holds no control character and has at most 259 characters, and
// a file made of the words read reads back to the same words.

#include "FuzzTarget.h"
#include "languages/KeywordFiles.h"

TAVELIN_FUZZ_TARGET(keyword_file)
{
    const QStringList words
        = ReadKeywordLines(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QString& word : words) {
        FuzzCheck(
            !word.isEmpty() && word.size() <= MaxKeywordLineLength, "a word of no or too many characters");
        for (QChar c : word)
            FuzzCheck(c.unicode() >= 0x20 && c.unicode() != 0x7F, "a word with a control character");
    }
    // Written as UTF-8 behind a byte-order mark, which the reading takes away
    // again, so that a word that starts with one keeps it. Text decoded from
    // UTF-16 may hold halves of surrogate pairs, which UTF-8 cannot carry.
    for (const QString& word : words) {
        if (!word.isValidUtf16())
            return;
    }
    const QByteArray written = "\xEF\xBB\xBF" + words.join(QLatin1Char('\n')).toUtf8();
    FuzzCheck(ReadKeywordLines(written) == words, "the words do not read back");
}
