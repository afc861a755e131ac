#include "tools/ReplaceInFiles.h"

#include "base/OutputWriter.h"
#include "documents/DocManager.h"
#include "documents/FileState.h"
#include "documents/SafeSaveFile.h"
#include "documents/SourceDoc.h"
#include "editor/TextReplace.h"
#include "platform/MessageHub.h"
#include "platform/TextCodec.h"
#include "text/LineIndex.h"
#include "text/RegexSearch.h"

#include <QFile>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Where each line of a decoded text starts, with the breaks the document
// loader splits at: CR LF and LF CR are one break, any other CR or LF is one.
// The last entry is the text's end.
std::vector<qsizetype> LineStarts(QStringView text)
{
    std::vector<qsizetype> starts { 0 };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        if (i + 1 < text.size() && (text[i + 1] == u'\n' || text[i + 1] == u'\r') && text[i + 1] != c)
            ++i;
        starts.push_back(i + 1);
    }
    starts.push_back(text.size());
    return starts;
}

const QString ChangedMeanwhile = u"The file was changed by another program during the replace."_s;

struct CEdit {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
};

// The editor's query for the same search and replacement.
CReplaceQuery EditorQuery(const CFilesReplaceQuery& query, CSearchMatcher* compiled)
{
    CReplaceQuery editor;
    editor.search.text = query.options.findText;
    editor.search.options = { query.options.matchCase, query.options.wholeWord && !compiled };
    editor.search.compiled = compiled;
    editor.replacement = query.replacement;
    return editor;
}

CFileReplaced Refused(const QString& reason)
{
    return { 0, reason };
}

} // namespace

std::unique_ptr<CFilesReplace> CFilesReplace::Create(const CFilesReplaceQuery& query)
{
    std::shared_ptr<CRegexSearch> compiled;
    if (query.options.regularExpression) {
        compiled = CreateRegexSearch(query.options.findText,
            query.options.matchCase ? RegexCase::Sensitive : RegexCase::Insensitive, WholeWord::No);
        if (!compiled)
            return nullptr;
    }
    return std::unique_ptr<CFilesReplace>(new CFilesReplace(query, std::move(compiled)));
}

CFilesReplace::CFilesReplace(CFilesReplaceQuery query, std::shared_ptr<CRegexSearch> compiled)
    : m_query(std::move(query))
    , m_compiled(std::move(compiled))
{
}

CFilesReplace::~CFilesReplace() = default;

// The file's lines are loaded as the editor loads them and searched with the
// editor's search; the matches are then replaced in the decoded text, whose
// lines are the loaded lines with their original breaks between them, and
// the text goes back into the file's own format.
CBytesReplaced CFilesReplace::ReplaceInBytes(QByteArrayView bytes)
{
    CLineIndex lines;
    const CLineLoadResult loaded = lines.LoadText(bytes, {});
    const QString text = platform::TextCodec::Decode(bytes, loaded.format);
    const std::vector<qsizetype> starts = LineStarts(text);
    const CReplaceQuery query = EditorQuery(m_query, m_compiled.get());
    const CTextSearch search(lines);
    const auto offset = [&](CTextPos at) { return starts[std::size_t(at.m_line)] + at.m_char; };
    std::vector<CEdit> edits;
    CTextPos from;
    for (;;) {
        const CSearchResult found = search.Forward(query.search, from);
        if (found.status == SearchStatus::Failed)
            return { {}, 0, found.error };
        if (!found)
            break;
        const CTextPos start = found.range.start;
        const CTextPos end = found.range.end;
        std::optional<QString> replacement = query.replacement;
        if (m_compiled && !query.replacement.isEmpty())
            replacement = search.FormatReplacement(*m_compiled, start, query.replacement);
        if (!replacement)
            break;
        edits.push_back({ offset(start), offset(end), *replacement });
        from = end;
        // An empty match moves on by one character so that the loop ends.
        if (start == end) {
            const CTextLine* line = lines.GetLine(from.m_line);
            if (line && from.m_char < line->Length())
                ++from.m_char;
            else if (from.m_line < lines.LastLine())
                from = CTextPos(from.m_line + 1, 0);
            else
                break;
        }
    }
    if (edits.empty())
        return {};
    QString changed;
    changed.reserve(text.size());
    qsizetype kept = 0;
    for (const CEdit& edit : edits) {
        changed += QStringView(text).sliced(kept, edit.start - kept);
        changed += edit.text;
        kept = edit.end;
    }
    changed += QStringView(text).sliced(kept);
    std::optional<QByteArray> encoded = platform::TextCodec::EncodeFile(changed, loaded.format);
    if (!encoded)
        return { {}, 0, u"The replacement cannot be written in the file's encoding."_s };
    return { std::move(*encoded), int(edits.size()), {} };
}

CFileReplaced CFilesReplace::ReplaceInDocument(CSourceDoc& document)
{
    if (document.IsReadOnlyFile())
        return Refused(u"The document is read-only."_s);
    // Its file held by another instance, or editing withdrawn by a script:
    // the document takes no edits, and a replacement would change nothing.
    if (document.IsEditingDisabled())
        return Refused(u"The document is open for reading only."_s);
    CTextReplace replace(document.TextModel(), CTextSearch(document.TextModel().LineIndex()),
        EditorQuery(m_query, m_compiled.get()));
    const CTextReplace::CResult result = replace.ReplaceAll({});
    if (result.failed)
        return Refused(u"The expression could not be searched to the end."_s);
    return { result.count, {} };
}

CFileReplaced CFilesReplace::ReplaceInClosedFile(const QString& path)
{
    const std::optional<CFileStamp> before = ReadFileStamp(path);
    if (!before)
        return Refused(u"The file cannot be found."_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refused(file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();
    if (CFileTextMatcher::IsBinary(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        return {};
    CBytesReplaced replaced = ReplaceInBytes(bytes);
    if (!replaced.error.isEmpty())
        return Refused(replaced.error);
    if (replaced.count == 0)
        return {};
    if (IsReadOnlyFile(path))
        return Refused(u"The file is read-only."_s);
    const auto changedMeanwhile
        = [&] { return ReadFileStamp(path) != before || qint64(bytes.size()) != before->size; };
    if (changedMeanwhile())
        return Refused(ChangedMeanwhile);
    CSafeSaveFile save;
    platform::FileResult result = save.OpenForSave(path, replaced.bytes.size(), CSafeSaveFile::Mode::Safe);
    if (result)
        result = save.Write(replaced.bytes);
    // While the new text went to a copy beside the file, another program may
    // have written the file: its text must not be lost under the rename.
    if (result && !save.WritesInPlace() && changedMeanwhile())
        result = platform::FileResult::Failure(ChangedMeanwhile);
    if (result)
        result = save.Close();
    if (!result) {
        save.Abort();
        return Refused(result.message);
    }
    return { replaced.count, {} };
}

int CFilesReplace::CountInFile(const QString& path)
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (auto* document = dynamic_cast<CSourceDoc*>(manager ? manager->FindOpenDocument(path) : nullptr))
        return ReplaceInBytes(document->Text().toUtf8()).count;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    if (CFileTextMatcher::IsBinary(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        return 0;
    return ReplaceInBytes(bytes).count;
}

CFileReplaced CFilesReplace::ReplaceInFile(const QString& path)
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    CDocument* open = manager ? manager->FindOpenDocument(path) : nullptr;
    if (auto* document = dynamic_cast<CSourceDoc*>(open))
        return ReplaceInDocument(*document);
    // A window of another kind keeps its own copy of the text: the file
    // written under its unsaved changes would lose them or the replacement.
    if (open && open->IsModified())
        return Refused(u"The file has unsaved changes in a window that Replace in Files cannot change."_s);
    return ReplaceInClosedFile(path);
}

CReplaceInFilesSummary ReplaceInFiles(const CReplaceInFilesRequest& request, const std::atomic<bool>& stop)
{
    COutputEdit* target = request.outputTarget;
    const CFilesReplaceQuery& query = request.query;
    WriteOutputText(u"Replacing '%1' with '%2'..."_s.arg(query.options.findText, query.replacement),
        OUTPUT_APPEND_LINE, target);
    CReplaceInFilesSummary summary;
    // The line store the editor's search runs over belongs to the
    // user-interface thread: each file is replaced there, one at a time, so
    // the user goes on working between two files while the walk runs here.
    const auto onUi
        = [](const std::function<void()>& work) { platform::MessageHub::Instance().RunOnUiThread(work); };
    std::unique_ptr<CFilesReplace> replace;
    onUi([&] { replace = CFilesReplace::Create(query); });
    QStringList files;
    if (replace) {
        // A file reached again through a link is replaced in once.
        std::set<std::pair<dev_t, ino_t>> seen;
        for (const QString& path : CollectSearchFiles(request.place, stop)) {
            struct stat info { };
            if (::stat(QFile::encodeName(path).constData(), &info) != 0
                || seen.insert({ info.st_dev, info.st_ino }).second)
                files << path;
        }
    }
    if (replace && request.confirm) {
        CReplacePreview preview;
        for (const QString& path : std::as_const(files)) {
            if (stop.load())
                break;
            int count = 0;
            onUi([&] { count = replace->CountInFile(path); });
            if (count > 0)
                preview.emplace_back(path, count);
        }
        bool agreed = false;
        if (!preview.empty() && !stop.load())
            onUi([&] { agreed = request.confirm(preview); });
        if (!agreed) {
            if (!preview.empty())
                WriteOutputText(
                    u"Replace in Files cancelled: no file was changed"_s, OUTPUT_APPEND_LINE, target);
            replace.reset();
        }
    }
    if (replace) {
        for (const QString& path : std::as_const(files)) {
            if (stop.load())
                break;
            CFileReplaced outcome;
            onUi([&] { outcome = replace->ReplaceInFile(path); });
            if (!outcome.error.isEmpty()) {
                ++summary.filesRefused;
                WriteOutputText(FormatFileLineMessage(u"Not changed: "_s + outcome.error, 0, path),
                    OUTPUT_APPEND_LINE, target);
            } else if (outcome.count > 0) {
                summary.replaced += outcome.count;
                ++summary.filesChanged;
                WriteOutputText(FormatFileLineMessage(u"%1 replacement(s)"_s.arg(outcome.count), 0, path),
                    OUTPUT_APPEND_LINE, target);
            }
        }
    }
    QString found
        = u"Replaced %1 occurrence(s) in %2 file(s)"_s.arg(summary.replaced).arg(summary.filesChanged);
    if (summary.filesRefused > 0)
        found += u"; %1 file(s) not changed"_s.arg(summary.filesRefused);
    WriteOutputText(found, OUTPUT_APPEND_LINE, target);
    return summary;
}
