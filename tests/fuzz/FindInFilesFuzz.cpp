// The Find in Files matcher: the first byte holds the options (1 match case,
// 2 whole word, 4 regular expression), the text up to the first NUL byte is
// what to find, the rest is the file. Hits come in line order, each on a line
// of the file as the editor shows it, with its columns inside that line; the
// file with CR LF line ends gives the hits of its twin with LF.

#include "FuzzTarget.h"
#include "platform/TextCodec.h"
#include "tools/FileTextMatcher.h"

#include <QStringList>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// The lines the editor shows for the file: decoded whole, split at its
// breaks. None for the files whose breaks it reads otherwise than Find in
// Files does (a CR alone, UTF-16).
std::optional<QStringList> EditorLines(std::string_view bytes)
{
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    const platform::DecodedText decoded = platform::TextCodec::Decode(view);
    if (decoded.format.encoding != platform::TextEncoding::Utf8
        && decoded.format.encoding != platform::TextEncoding::Windows1252)
        return std::nullopt;
    QString text = decoded.text;
    text.replace(u"\r\n"_s, u"\n"_s);
    if (text.contains(u'\r'))
        return std::nullopt;
    return text.split(u'\n');
}

void CheckHits(const std::vector<CFileHit>& hits, std::string_view bytes)
{
    const std::optional<QStringList> lines = EditorLines(bytes);
    int lastLine = 0;
    for (const CFileHit& hit : hits) {
        FuzzCheck(hit.line > lastLine, "hits out of line order");
        FuzzCheck(hit.endLine >= hit.line, "a hit ends before its line");
        FuzzCheck(hit.column >= 0 && hit.column <= hit.lineText.size(), "a hit starts outside its line");
        lastLine = hit.line;
        if (lines) {
            FuzzCheck(hit.line <= lines->size(), "a hit on a line the file does not have");
            if (hit.line <= lines->size())
                FuzzCheck(hit.lineText == lines->at(hit.line - 1), "a hit's line is not the editor's");
        }
    }
}

} // namespace

TAVELIN_FUZZ_TARGET(find_in_files)
{
    if (size == 0)
        return;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t nul = std::min(input.find('\0'), input.size());
    CFindInFilesOptions options;
    options.findText = QString::fromUtf8(input.data(), qsizetype(nul));
    options.matchCase = data[0] & 1;
    options.wholeWord = data[0] & 2;
    options.regularExpression = data[0] & 4;
    const std::string_view bytes = input.substr(std::min(nul + 1, input.size()));
    auto made = CFileTextMatcher::Create(options);
    if (!std::holds_alternative<CFileTextMatcher>(made) || CFileTextMatcher::IsBinary(bytes))
        return;
    const CFileTextMatcher& matcher = std::get<CFileTextMatcher>(made);
    const std::atomic<bool> stop { false };
    const CFileSearchResult result = matcher.Search(bytes, stop);
    if (!result.error.isEmpty())
        return;
    CheckHits(result.hits, bytes);
    if (bytes.find('\r') != std::string_view::npos)
        return;
    std::string crLf;
    for (const char c : bytes)
        crLf += c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
    const CFileSearchResult twin = matcher.Search(crLf, stop);
    if (twin.error.isEmpty())
        FuzzCheck(twin.hits == result.hits, "a CR LF file gives other hits than its LF twin");
}
