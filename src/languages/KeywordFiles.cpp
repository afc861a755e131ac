/*
 * Fills keyword maps from word lists under the tools folder and finds the file or script that
 * belongs to a keyword's colour class. A list is decoded, split into lines and cut into pieces,
 * and its words enter the map under one colour class. A class text of the form language\stem joins
 * both halves: it is given to the class when a folder is loaded, and the path functions turn it
 * back into a path. Absent or unreadable files give an empty answer, false or a lower count.
 */
#include "languages/KeywordFiles.h"

#include "base/FolderLayout.h"
#include "languages/ColorClassTable.h"
#include "languages/KeywordMap.h"
#include "platform/PathHelpers.h"
#include "platform/TextCodec.h"
#include "scripthost/ScriptCache.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using platform::PathHelpers;

namespace {

// The largest kind before the kinds start again at 1.
constexpr quint32 LastKeywordKind = 32;
constexpr int MaxScriptWordLength = 260;

bool IsControl(QChar c) noexcept
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// Each piece of an overlong line becomes a word of its own. A piece ends at its first control
// character, so "for", a tab and "loop" on one line add only "for"; an empty piece adds nothing.
void AddLine(QStringView line, QStringList& words)
{
    for (qsizetype start = 0; start < line.size(); start += MaxKeywordLineLength) {
        QStringView piece = line.mid(start, MaxKeywordLineLength);
        const auto control = std::find_if(piece.begin(), piece.end(), IsControl);
        piece = piece.first(control - piece.begin());
        if (!piece.isEmpty())
            words.append(piece.toString());
    }
}

std::optional<QByteArray> ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read that fails midway counts as no file, so a partial list does not reach the map.
    if (file.error() != QFile::NoError)
        return std::nullopt;
    return bytes;
}

void InsertWords(const QStringList& words, CKeywordMap& map, CColorClass* colorClass, KeywordCase keywordCase)
{
    for (const QString& word : words)
        map.Insert(keywordCase == KeywordCase::Insensitive ? word.toLower() : word, colorClass);
}

// "<language>\<stem>" as a path under the keywords folder.
QString ClassFilePath(const QString& toolsFolder, const QString& classText, QStringView suffix)
{
    return PathHelpers::Join(
        KeywordsFolder(toolsFolder), PathHelpers::NormalizeSeparators(classText) + suffix.toString());
}

// A class text names a folder below the keywords folders; one that climbs out
// (a damaged settings file) must not choose which script runs.
bool IsPlainRelativePath(const QString& text)
{
    if (text.isEmpty() || PathHelpers::IsSeparator(text.front()) || PathHelpers::StartsWithDrive(text))
        return false;
    // Only a whole ".." part is refused; a name like "a..b" passes. Separators are made uniform
    // first, so that one split finds the parts of either spelling.
    const QStringList parts = PathHelpers::NormalizeSeparators(text).split(u'/');
    return !parts.contains(u".."_s);
}

} // namespace

QStringList ReadKeywordLines(QByteArrayView bytes)
{
    const QString text = platform::TextCodec::Decode(bytes).text;
    QStringList words;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        AddLine(QStringView(text).sliced(start, end - start), words);
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return words;
}

QString KeywordsFolder(const QString& toolsFolder)
{
    return PathHelpers::Join(toolsFolder, u"Data/Keywords");
}

int LoadKeywordClasses(QStringView language, CKeywordMap& map, KeywordCase keywordCase,
    CColorClassTable& table, const QString& toolsFolder)
{
    const auto folder
        = PathHelpers::FindProgramFile(PathHelpers::Join(KeywordsFolder(toolsFolder), language));
    if (!folder)
        return 0;
    // The sorting matters: a file's place decides its kind, so a file added in front shifts the
    // kinds of those after it.
    const QStringList files = QDir(*folder).entryList(
        { u"*.data"_s }, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    quint32 kind = 1;
    int loaded = 0;
    for (const QString& fileName : files) {
        const std::optional<QByteArray> bytes = ReadWholeFile(PathHelpers::Join(*folder, fileName));
        // An unreadable file uses up no kind.
        if (!bytes)
            continue;
        const QString stem = fileName.left(fileName.lastIndexOf(u'.'));
        CColorClass* colorClass = table.DefineColorClass(
            kind, language.toString() + u' ' + stem, language.toString() + u'\\' + stem);
        InsertWords(ReadKeywordLines(*bytes), map, colorClass, keywordCase);
        ++loaded;
        // Kinds run 1, 2, 4, 8, 16, 32; the next would be 64, so the seventh file shares kind 1
        // with the first.
        kind *= 2;
        if (kind > LastKeywordKind)
            kind = 1;
    }
    return loaded;
}

int LoadKeywordClasses(QStringView language, CKeywordMap& map, KeywordCase keywordCase)
{
    return LoadKeywordClasses(language, map, keywordCase, ColorClassTable(), GetToolsFolder());
}

// False leaves the map as it was; a file that is found but holds no words still answers true.
bool LoadKeywordFile(QStringView relativePath, CKeywordMap& map, CColorClass* colorClass,
    KeywordCase keywordCase, const QString& toolsFolder)
{
    const auto path = PathHelpers::FindProgramFile(PathHelpers::Join(
        KeywordsFolder(toolsFolder), PathHelpers::NormalizeSeparators(relativePath.toString())));
    const std::optional<QByteArray> bytes = path ? ReadWholeFile(*path) : std::nullopt;
    if (!bytes)
        return false;
    InsertWords(ReadKeywordLines(*bytes), map, colorClass, keywordCase);
    return true;
}

std::optional<QString> KeywordFilePath(const CColorClass& colorClass, const QString& toolsFolder)
{
    if (colorClass.m_text.isEmpty())
        return std::nullopt;
    return PathHelpers::FindProgramFile(ClassFilePath(toolsFolder, colorClass.m_text, u".data"_s));
}

std::optional<QString> KeywordContextScriptPath(
    QStringView word, const CColorClass& colorClass, const QString& toolsFolder)
{
    if (!colorClass.m_scriptable || !IsPlainRelativePath(colorClass.m_text))
        return std::nullopt;
    QString reduced;
    // Only letters, digits and blanks enter the script's name, which keeps separators and dots out
    // of it: "foo-bar" looks for "onfoobar.script". A word of symbols alone goes straight to the
    // script common to its class.
    for (QChar c : word) {
        if (reduced.size() == MaxScriptWordLength)
            break;
        if (c.isLetterOrNumber() || c == u' ')
            reduced.append(c);
    }
    const QString folder = PathHelpers::Join(PathHelpers::Join(toolsFolder, u"EventHandlers/Keywords"),
        PathHelpers::NormalizeSeparators(colorClass.m_text));
    if (!reduced.isEmpty()) {
        if (auto own
            = PathHelpers::FindProgramFile(PathHelpers::Join(folder, u"on"_s + reduced + u".script"_s)))
            return own;
    }
    return PathHelpers::FindProgramFile(PathHelpers::Join(folder, u"onKeywordContext.script"));
}

bool RunKeywordContextScript(QStringView word, const CColorClass& colorClass)
{
    const std::optional<QString> script = KeywordContextScriptPath(word, colorClass, GetToolsFolder());
    if (!script)
        return false;
    // The result tells that a script was found, not how its run ended.
    RunDoCommand(*script, 0);
    return true;
}
