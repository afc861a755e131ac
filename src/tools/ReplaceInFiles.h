#pragma once

#include "tools/FindInFilesSearch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class COutputEdit;
class CRegexSearch;
class CSourceDoc;

// What Replace in Files looks for and puts in its place.
struct CFilesReplaceQuery {
    CFindInFilesOptions options; // whole word counts for plain text only
    QString replacement; // escapes expanded; a format ($1, $&, ...) for an expression
};

// The new bytes of a file; `count` 0 when nothing matched. `error` when the
// file must stay as it is (the expression gave up, or the replacement cannot
// be written in the file's encoding).
struct CBytesReplaced {
    QByteArray bytes;
    int count = 0;
    QString error;
};

// What became of one file.
struct CFileReplaced {
    int count = 0; // replacements made
    QString error; // why the file was left as it was
};

// Replaces every match of a query in files and open documents with the
// editor's own search: the same matches, the same replacement formats and
// the same word rule as the editor's Replace All. An open document changes
// through its undo records, one "Replace All" step per document, and stays
// modified for the user to save. A closed file is read whole, changed only
// where matches are (every other byte, line break and the encoding stay as
// they were) and written by the documents' safe save (a temporary file
// renamed over it, keeping its mode and owner), so that it holds either its
// old text or the whole new one. A read-only file, a file that changed on
// disk since it was read and a file the new text cannot be written to are
// left as they were, with a reason. Binary files are passed over, as Find in
// Files passes them. UI thread only.
class CFilesReplace {
public:
    // Null when the expression does not compile (the output panel said why).
    static std::unique_ptr<CFilesReplace> Create(const CFilesReplaceQuery& query);
    ~CFilesReplace();

    CBytesReplaced ReplaceInBytes(QByteArrayView bytes);
    CFileReplaced ReplaceInDocument(CSourceDoc& document);
    CFileReplaced ReplaceInClosedFile(const QString& path);
    // The open document of the file when there is one, else the file on disk;
    // a file with unsaved changes in a window of another kind is left alone.
    CFileReplaced ReplaceInFile(const QString& path);
    // How many replacements ReplaceInFile would make now, changing nothing.
    int CountInFile(const QString& path);

private:
    CFilesReplace(CFilesReplaceQuery query, std::shared_ptr<CRegexSearch> compiled);

    CFilesReplaceQuery m_query;
    std::shared_ptr<CRegexSearch> m_compiled; // expressions only
};

// The files a Replace in Files would change, with the replacements in each,
// in the order they will be changed.
using CReplacePreview = std::vector<std::pair<QString, int>>;

// The order of one Replace in Files.
struct CReplaceInFilesRequest {
    CFilesReplaceQuery query;
    CFindInFilesPlace place;
    COutputEdit* outputTarget = nullptr; // the find tab; null: the default output
    // Asked on the user-interface thread before any file changes, with what
    // would change; false changes nothing. None: no question.
    std::function<bool(const CReplacePreview& preview)> confirm;
};

// What one Replace in Files did.
struct CReplaceInFilesSummary {
    qint64 replaced = 0;
    qint64 filesChanged = 0;
    qint64 filesRefused = 0;
};

// Replaces in every file of the place, in the order Find in Files lists
// them; when the request asks for a confirmation, the files are counted
// first and nothing changes unless the user agrees. Writes "Replacing '<text>' with '<replacement>'...", a
// line per changed file ("File \"%s\" : <n> replacement(s)") or file left as it was
// ("File \"%s\" : Not changed: <reason>"), and "Replaced <n> occurrence(s)
// in <m> file(s)" to the target; `stop` ends it between two files. The walk
// runs on the calling thread, each file's replacement on the user-interface
// thread (a worker waits for it). Any thread.
CReplaceInFilesSummary ReplaceInFiles(const CReplaceInFilesRequest& request, const std::atomic<bool>& stop);
