/*
 * Reads, extends and sets aside word list files, one word per line. Reading sorts files into
 * missing, unreadable, damaged and usable, and gives words only for the last. Nothing is cached
 * between calls, so an appended word is seen at the next read.
 */
#include "spelling/UserLexicon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;
using platform::FileResult;

namespace {

// Far more than anyone adds by hand; a larger file is not a word list.
constexpr qint64 MaxLexiconBytes = 64 * 1024 * 1024;
// Longer lines are not words the checker would ever ask about.
constexpr qsizetype MaxWordLength = 80;

} // namespace

CUserLexicon ReadUserLexicon(const QString& path)
{
    CUserLexicon lexicon;
    QFile file(path);
    if (!file.exists())
        return lexicon;
    // The size is checked before readAll, so an oversized file is never brought into memory.
    if (file.size() > MaxLexiconBytes) {
        lexicon.damaged = true;
        lexicon.problem = u"the file is too large to be a word list"_s;
        return lexicon;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // A failed open sets only the problem, not damaged, since nothing is known of the content.
        lexicon.problem = file.errorString();
        return lexicon;
    }
    const QByteArray bytes = file.readAll();
    // Stateless makes a character cut off at the end of the file count as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // NUL is valid UTF-8, so the decoder lets it pass and it needs its own test.
    if (decoder.hasError() || bytes.contains('\0')) {
        lexicon.damaged = true;
        lexicon.problem = u"the file is not a UTF-8 word list"_s;
        return lexicon;
    }
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Trimming also removes the carriage return of Windows line ends.
        line = line.trimmed();
        if (!line.isEmpty() && line.size() <= MaxWordLength)
            lexicon.words.append(line.toString());
    }
    return lexicon;
}

FileResult AppendToUserLexicon(const QString& path, QStringView word)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return FileResult::Failure(u"The folder of \"%1\" cannot be created."_s.arg(path));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return FileResult::Failure(file.errorString());
    // A last line without its break gets one first, so the word stands alone.
    QByteArray line;
    if (file.size() > 0) {
        QFile reader(path);
        if (reader.open(QIODevice::ReadOnly) && reader.seek(file.size() - 1) && reader.read(1) != "\n")
            line.append('\n');
    }
    line.append(word.toUtf8()).append('\n');
    // The flush brings out errors of buffered data before success is reported.
    if (file.write(line) != line.size() || !file.flush())
        return FileResult::Failure(file.errorString());
    return FileResult::Success();
}

FileResult MoveDamagedLexiconAside(const QString& path, QString& keptAs)
{
    QString candidate = path + u".damaged"_s;
    // The first name has no number, so the second file kept becomes ".damaged2".
    for (int number = 2; QFileInfo::exists(candidate); ++number)
        candidate = path + u".damaged"_s + QString::number(number);
    if (!QFile::rename(path, candidate))
        return FileResult::Failure(u"\"%1\" cannot be renamed to \"%2\"."_s.arg(path, candidate));
    keptAs = candidate;
    return FileResult::Success();
}
