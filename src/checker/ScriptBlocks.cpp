#include "checker/ScriptBlocks.h"

#include "base/FileNames.h"
#include "base/PathResolution.h"
#include "checker/CheckerOutput.h"
#include "checker/CheckerTexts.h"
#include "checker/HtmlElements.h"
#include "checker/HtmlScanner.h"
#include "checker/ObjectModelContext.h"
#include "checker/PageModel.h"
#include "platform/RegularFileRead.h"
#include "platform/TextCodec.h"

#include <optional>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

std::u16string ToText(const QString& text)
{
    return text.toStdU16String();
}

std::u16string QuotesDoubled(const QString& text)
{
    QString converted = text;
    converted.replace(u'\'', u'"');
    return ToText(converted);
}

bool StartsWithNoCase(const char16_t* at, QStringView word)
{
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (at[i] == u'\0' || QChar::toUpper(char32_t(at[i])) != QChar::toUpper(char32_t(word[i].unicode())))
            return false;
    }
    return true;
}

bool AtScriptEnd(const char16_t* at)
{
    return StartsWithNoCase(at, u"</SCRIPT>");
}

bool IsLineBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

// Counts the line break after a comment's end character and moves onto it.
void StepOntoLineFeed(CHtmlScanner& scanner, const char16_t*& at)
{
    if (at[1] == u'\n') {
        ++at;
        scanner.AddLines(1);
        scanner.SetLineStartAfter(at);
    }
}

// Where the line holding `at` starts: after the nearest line feed before it,
// not before `start`.
const char16_t* LineStartOf(const char16_t* start, const char16_t* at)
{
    while (at > start && at[-1] != u'\n')
        --at;
    return at;
}

// The point a block's closing comment leaves the block at: the start of the
// line holding the two dashes before the last '>' (or, without dashes, the
// line of the cursor); with it the last '>' and the last mark before it.
// Nothing when there is no '>' after the block start.
struct CClosingComment {
    const char16_t* stopPoint;
    const char16_t* endMark;
};

std::optional<CClosingComment> FindClosingComment(const char16_t* start, const char16_t* cursor)
{
    const char16_t* close = cursor;
    while (close > start && *(close - 1) != u'>')
        --close;
    if (close <= start + 1)
        return std::nullopt; // no '>', or the '>' is the block's first character
    const char16_t* mark = close - 1; // the '>'
    while (mark > start && CHtmlScanner::IsBlank(*(mark - 1)))
        --mark;
    const char16_t* endMark = mark > start ? mark - 1 : start;
    const char16_t* stop = cursor;
    if (*endMark == u'-' && endMark > start && *(endMark - 1) == u'-')
        stop = endMark - 2 >= start ? endMark - 2 : start;
    return CClosingComment { LineStartOf(start, stop), endMark };
}

// Walks a JavaScript block from the cursor to "</SCRIPT>" or the end of the
// text, passing over strings in double quotes and comments; with `check`
// tests that the wrapping HTML comment is closed by "// -->".
void ScanJavaScriptBlock(CHtmlScanner& scanner, bool check)
{
    const char16_t* start = scanner.Cursor();
    bool inString = false;
    bool inComment = false;
    while (*scanner.Cursor() != u'\0') {
        scanner.SkipSpace();
        const char16_t* at = scanner.Cursor();
        if (*at == u'\0')
            break;
        if (inString) {
            if (at[0] == u'\\' && (at[1] == u'"' || at[1] == u'\\'))
                ++at;
            else if (at[0] == u'"')
                inString = false;
        } else if (inComment) {
            if (at[0] == u'*' && at[1] == u'/') {
                ++at;
                inComment = false;
            }
        } else if (at[0] == u'/' && at[1] == u'/') {
            const char16_t* end = at + 2;
            for (;; ++end) {
                if (*end == u'\0') {
                    scanner.ReportScanMessage(-1, checktext::PrematureEndOfFile.toString());
                    break;
                }
                if (*end == u'\r')
                    break;
                if (end[0] == u'-' && end[1] == u'-') {
                    const char16_t* close = end + 2;
                    while (IsLineBlank(*close))
                        ++close;
                    if (*close == u'>') {
                        end = close;
                        break;
                    }
                }
            }
            at = end;
            if (*at != u'\0')
                StepOntoLineFeed(scanner, at);
        } else if (at[0] == u'/' && at[1] == u'*') {
            ++at;
            inComment = true;
        } else if (at[0] == u'"') {
            inString = true;
        } else if (AtScriptEnd(at)) {
            scanner.SetCursor(at);
            break;
        }
        if (*at != u'\0')
            ++at;
        scanner.SetCursor(at);
    }
    if (!check || !AtScriptEnd(scanner.Cursor()))
        return;
    const std::optional<CClosingComment> comment = FindClosingComment(start, scanner.Cursor());
    if (!comment)
        return;
    const char16_t* examinedEnd = comment->endMark - 2;
    if (examinedEnd <= comment->stopPoint
        || QStringView(comment->stopPoint, examinedEnd - comment->stopPoint).indexOf(u"//") < 0)
        scanner.ReportScanMessage(-1, checktext::MissingScriptComment.toString());
}

// Walks a VBScript block from the cursor to "</SCRIPT>" or the end of the
// text, passing over strings and comments (a single quote or "rem "); with
// `trim` the line of the wrapping comment's end is left out. Answers the end
// of the block.
const char16_t* ScanVBScriptBlock(CHtmlScanner& scanner, bool trim)
{
    const char16_t* start = scanner.Cursor();
    bool inString = false;
    while (*scanner.Cursor() != u'\0') {
        scanner.SkipSpace();
        const char16_t* at = scanner.Cursor();
        if (*at == u'\0')
            break;
        if (inString) {
            if (at[0] == u'\\' && (at[1] == u'"' || at[1] == u'\\'))
                ++at;
            else if (at[0] == u'"')
                inString = false;
        } else if (at[0] == u'\'' || StartsWithNoCase(at, u"rem ")) {
            while (*at != u'\0' && *at != u'\r')
                ++at;
            if (*at == u'\0')
                scanner.ReportScanMessage(-1, checktext::PrematureEndOfFile.toString());
            else
                StepOntoLineFeed(scanner, at);
        } else if (at[0] == u'"') {
            inString = true;
        } else if (AtScriptEnd(at)) {
            scanner.SetCursor(at);
            break;
        }
        if (*at != u'\0')
            ++at;
        scanner.SetCursor(at);
    }
    if (!trim)
        return scanner.Cursor();
    const std::optional<CClosingComment> comment = FindClosingComment(start, scanner.Cursor());
    return comment ? comment->stopPoint : scanner.Cursor();
}

// Passes the line that opens a wrapping HTML comment; true when there was one.
bool SkipScriptCommentOpener(CHtmlScanner& scanner)
{
    scanner.SkipSpace();
    const char16_t* at = scanner.Cursor();
    if (!(at[0] == u'<' && at[1] == u'!' && at[2] == u'-' && at[3] == u'-'))
        return false;
    const char16_t* lineEnd = at;
    while (*lineEnd != u'\0' && *lineEnd != u'\r')
        ++lineEnd;
    if (*lineEnd == u'\r') {
        scanner.SetCursor(lineEnd);
        scanner.SkipSpace();
    }
    return true;
}

void PushScriptNode(CHtmlScanner& scanner)
{
    scanner.MarkTagPosition();
    PushContext(NewNode<CHtmlScriptOM>(scanner.TagPosition()));
}

// The scripts' lexers end lines at CR LF, as a document's text gives them; a
// file written with LF or CR line ends reads the same way.
QString WithCrLfLineEnds(const QString& text)
{
    QString normalised;
    normalised.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            normalised.append(u"\r\n");
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            continue;
        }
        normalised.append(c);
    }
    return normalised;
}

// The text of a SRC file, or why it cannot be read. Only a regular file is
// read (never a device, a pipe or an address), and only up to the size cap.
std::variant<QString, QString> ReadSourceFile(const CHtmlScanner& scanner, const QString& source)
{
    QString folder;
    GetParentPath(folder, scanner.Path());
    QString path;
    if (!ResolvePathOrUrl(source, path, folder))
        path = source;
    const platform::FileReadResult read = platform::ReadRegularFile(path, MaxScriptSourceSize);
    switch (read.refusal) {
    case platform::FileReadRefusal::None:
        break;
    case platform::FileReadRefusal::NotARegularFile:
        return std::variant<QString, QString>(
            std::in_place_index<1>, checktext::SourceNotAFile.toString().arg(source));
    case platform::FileReadRefusal::TooLarge:
        return std::variant<QString, QString>(std::in_place_index<1>,
            checktext::SourceTooLarge.toString().arg(source, QString::number(MaxScriptSourceSize)));
    case platform::FileReadRefusal::CannotOpen:
        return std::variant<QString, QString>(
            std::in_place_index<1>, checktext::CannotOpenSource.toString().arg(source));
    }
    return std::variant<QString, QString>(
        std::in_place_index<0>, WithCrLfLineEnds(platform::TextCodec::Decode(read.bytes).text));
}

// Reads the SRC file and hands its text to `hand`, or reports at the tag's line.
template <class Hand>
void WithSourceFile(CHtmlScanner& scanner, const QString& source, int tagLine, Hand hand)
{
    std::variant<QString, QString> read = ReadSourceFile(scanner, source);
    if (read.index() == 1) {
        ReportScriptFinding(std::get<1>(read), tagLine, scanner.Path());
        return;
    }
    hand(ToText(std::get<0>(read)));
}

CObjectModel* NodeFor(const QString& name, NameCompare compare)
{
    return LookupName(name, compare);
}

} // namespace

// ---- hand-offs ----

void ParseJavaScriptBlock(CHtmlScanner& scanner, const std::u16string& text, CObjectModel* scope, int line)
{
    if (CHtmlPageOM* page = scanner.Page())
        page->RunJavaScript(text, scope, line);
}

void ParseVBScriptBlock(CHtmlScanner& scanner, const std::u16string& text, CObjectModel* scope, int line)
{
    if (CHtmlPageOM* page = scanner.Page())
        page->RunVBScript(text, scope, line);
}

void ParseJavaScriptHandler(
    CHtmlScanner& scanner, const QString& text, CObjectModel* node, const QString& event, int line)
{
    if (CHtmlPageOM* page = scanner.Page())
        page->AddJavaScriptScriptlet(ToText(text), node, event, line);
}

void ParseVBScriptHandler(
    CHtmlScanner& scanner, const QString& text, CObjectModel* node, const QString& event, int line)
{
    if (CHtmlPageOM* page = scanner.Page())
        page->AddVBScriptScriptlet(QuotesDoubled(text), node, event, line);
}

// ---- the SCRIPT tag ----

void HandleScriptTagWithoutAttributes(CHtmlScanner& scanner)
{
    const bool check = SkipScriptCommentOpener(scanner);
    scanner.SkipSpace();
    const int line = scanner.Line();
    const char16_t* start = scanner.Cursor();
    ScanJavaScriptBlock(scanner, check);
    ParseJavaScriptBlock(scanner, std::u16string(start, scanner.Cursor()), TopContext(), line);
    PushScriptNode(scanner);
}

void HandleScriptTag(CHtmlScanner& scanner)
{
    const int tagLine = scanner.Line();
    QString language, source, event, forName;
    QString name;
    while (scanner.ReadAttributeName(name)) {
        const QString upper = name.toUpper();
        QString* value = upper == u"LANGUAGE" ? &language
            : upper == u"SRC"                 ? &source
            : upper == u"EVENT"               ? &event
            : upper == u"FOR"                 ? &forName
                                              : nullptr;
        if (value) {
            scanner.ReadAttributeValue(name, *value, true);
            continue;
        }
        scanner.ReportUnknownAttribute(-1, name, u"SCRIPT");
        scanner.SkipAttributeValue();
    }
    scanner.ExpectTagEnd(tagLine, u"SCRIPT");
    language = language.toUpper();
    const bool wrapped = SkipScriptCommentOpener(scanner);
    CHtmlPageOM* page = scanner.Page();

    if (language == u"JAVASCRIPT" || language == u"JSCRIPT") {
        if (!source.isEmpty()) {
            WithSourceFile(scanner, source, tagLine, [&](const std::u16string& text) {
                if (!page)
                    return;
                if (event.isEmpty())
                    page->RunJavaScript(text, TopContext(), 1);
                else
                    page->AddJavaScriptScriptlet(
                        text, NodeFor(forName, NameCompare::CaseSensitive), event, 1);
            });
        } else {
            scanner.SkipSpace();
            const int line = scanner.Line();
            const char16_t* start = scanner.Cursor();
            ScanJavaScriptBlock(scanner, wrapped);
            const std::u16string text(start, scanner.Cursor());
            if (event.isEmpty())
                ParseJavaScriptBlock(scanner, text, TopContext(), line);
            else
                ParseJavaScriptHandler(scanner, QString::fromStdU16String(text),
                    NodeFor(forName, NameCompare::CaseSensitive), event, line);
        }
    } else if (language == u"VBSCRIPT") {
        if (!source.isEmpty()) {
            WithSourceFile(scanner, source, tagLine, [&](const std::u16string& text) {
                if (!page)
                    return;
                if (event.isEmpty())
                    page->RunVBScript(text, TopContext(), 1);
                else
                    page->AddVBScriptScriptlet(QuotesDoubled(QString::fromStdU16String(text)),
                        NodeFor(forName, NameCompare::CaseSensitive), event, 1);
            });
        } else {
            scanner.SkipSpace();
            const int line = scanner.Line();
            const char16_t* start = scanner.Cursor();
            const char16_t* end = ScanVBScriptBlock(scanner, wrapped);
            const std::u16string text(start, std::max(start, end));
            if (event.isEmpty())
                ParseVBScriptBlock(scanner, text, TopContext(), line);
            else
                ParseVBScriptHandler(scanner, QString::fromStdU16String(text),
                    NodeFor(forName, NameCompare::CaseInsensitive), event, line);
        }
    } else {
        scanner.ReportScanMessage(-1, checktext::LanguageNotRecognized.toString().arg(language));
    }
    PushScriptNode(scanner);
}
