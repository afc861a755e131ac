// The Host's folder searches, paths, programs, help, strings and system description.

#include "base/FileNames.h"
#include "base/FolderSearch.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/RequestChannel.h"
#include "base/ScriptArguments.h"
#include "platform/PathHelpers.h"
#include "platform/TextCodec.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/editor/FindData.h"
#include "scripting/objects/files/FindFile.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/links/ObjectFactories.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "text/ClassicRegex.h"
#include "text/RegexSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr int DdeTimeoutMilliseconds = 1000;

// The length test keeps the root "/" whole. One separator goes at most, so "/tmp/" becomes "/tmp"
// but "/tmp//" becomes "/tmp/".
QString WithoutOneTrailingSeparator(QString folder)
{
    if (folder.size() > 1 && PathHelpers::IsSeparator(folder.back()))
        folder.chop(1);
    return folder;
}

// A path as scripts write it: as given when that exists, else with '\' read as '/'.
QString ExistingForm(const QString& path)
{
    // The given form is tried first because '\' is a legal character in a Linux file name, and
    // rewriting it at once would miss such a file.
    if (QFileInfo::exists(path))
        return path;
    return PathHelpers::NormalizeSeparators(path);
}

// A list of file objects for the paths; null while no file objects can be made.
DispatchRef<CXList> FileList(const QStringList& paths)
{
    DispatchRef<CXList> list(new CXList);
    for (const QString& path : paths) {
        DispatchPtr file = MakeFileObject(path);
        // One path without a file object gives up the whole list, so callers get either a complete
        // list or null. No paths at all gives an empty list, not null.
        if (!file)
            return nullptr;
        list->AddTailObject(std::move(file));
    }
    return list;
}

// Compares bare names without folder, ".exe" or case, so "tool.exe" and "/opt/Tool" count as the
// same program.
bool SameProgram(const QString& token, const QString& application)
{
    auto base = [](const QString& path) {
        QString name = PathHelpers::FileName(path);
        if (name.endsWith(u".exe"_s, Qt::CaseInsensitive))
            name.chop(4);
        return name;
    };
    return base(token).compare(base(application), Qt::CaseInsensitive) == 0;
}

bool StartDetached(const QString& program, const QStringList& arguments)
{
    // ShellExecute counts on this test: findExecutable gives an empty string when the opener is
    // not installed, and the call then answers false.
    if (program.isEmpty())
        return false;
    // True means that the process was started. It runs on by itself in the current folder, and its
    // exit code is not seen here.
    return QProcess::startDetached(program, arguments, QDir::currentPath());
}

} // namespace

Variant CXHost::GetRelativePath(QString path, QString base)
{
    return Variant(RelativePathOrSelf(path, base));
}

bool CXHost::PathExists(QString path)
{
    // Folders count as well as files, and either form of the path will do.
    return !path.isEmpty() && QFileInfo::exists(ExistingForm(path));
}

Variant CXHost::FindFirstFile(QString folder, QString pattern, Variant includeFolders)
{
    if (IsInterrupted())
        return {};
    const QString root = ExistingForm(WithoutOneTrailingSeparator(folder));
    // This object holds the state of the search. The script gets it back as the first hit and
    // passes it to FindNextFile to go on.
    DispatchRef<CXFindFile> search(new CXFindFile);
    const bool found = search->Start(root, pattern, VariantToBool(includeFolders, false));
    if (IsTraceScripts())
        WriteOutputText(u"Trace: findFirstFile(\"%1\", \"%2\") - %3\r\n"_s.arg(
                            folder, pattern, found ? u"Found: "_s + search->CurrentName() : u"Not found"_s),
            OUTPUT_APPEND_TEXT);
    return found ? Variant(DispatchPtr(search)) : Variant();
}

Variant CXHost::FindNextFile(Variant findObject)
{
    if (IsInterrupted())
        return {};
    auto* search = static_cast<CXFindFile*>(
        RequireObjectParameter(u"1"_s, findObject, CXFindFile::classCXFindFile, u"Host.findNextFile()"_s));
    // Advance moves the script's own object on, so the value returned below is the same object and
    // earlier references to it now show the new file.
    const bool found = search->Advance();
    if (IsTraceScripts())
        WriteOutputText(u"Trace: findNextFile(...) - %1\r\n"_s.arg(
                            found ? u"Found: "_s + search->CurrentName() : u"Not found"_s),
            OUTPUT_APPEND_TEXT);
    // The end of the search is Null here, whereas a first search without a hit answers with an
    // empty Variant.
    if (!found)
        return Variant::Null();
    return Variant(DispatchPtr(search));
}

Variant CXHost::GetDirectories(QString folder, Variant includeHidden)
{
    const DispatchRef<CXList> list = FileList(CollectSubfolders(
        ExistingForm(WithoutOneTrailingSeparator(folder)), VariantToBool(includeHidden, false)));
    return list ? Variant(DispatchPtr(list)) : Variant();
}

Variant CXHost::GetDirectoryFiles(QString folder, QString patterns, bool recurse, Variant sort)
{
    if (IsInterrupted())
        return {};
    const QString root = ExistingForm(WithoutOneTrailingSeparator(folder));
    // A missing folder gives an empty answer, while a folder without matches gives a list with
    // nothing in it.
    if (!QFileInfo(root).isDir())
        return {};
    // Patterns are parted at semicolons, so "*.cpp;*.h" searches for two. Blanks around a
    // semicolon stay part of the pattern.
    const DispatchRef<CXList> list = FileList(CollectDirectoryFiles(root, patterns.split(u';'), recurse));
    if (!list)
        return {};
    if (VariantToBool(sort, false))
        list->Sort();
    return Variant(DispatchPtr(list));
}

bool CXHost::Execute(QString application, QString commandLine)
{
    if (IsInterrupted())
        return false;
    // The command line is split as the program's command lines always were
    // (blanks separate, double quotes group) and handed to the program as its
    // arguments: no shell ever reads it.
    QStringList arguments = QProcess::splitCommand(commandLine);
    QString program = application;
    // Without an application the first word of the command line is the program. With one, a first
    // word naming the same program is dropped: "/usr/bin/make" with "make -j4 all" runs with "-j4"
    // and "all". Any other first word stays an argument.
    if (program.isEmpty()) {
        if (arguments.isEmpty())
            return false;
        program = arguments.takeFirst();
    } else if (!arguments.isEmpty() && SameProgram(arguments.front(), application)) {
        arguments.removeFirst();
    }
    return StartDetached(program, arguments);
}

bool CXHost::ShellExecute(QString operation, QString first, Variant second)
{
    if (IsInterrupted())
        return false;
    // The two texts change roles. With a second text, that is the target and the first holds its
    // parameters: "-n 3" and "/opt/tool" run the tool with two arguments. Without it, the first
    // text is the target and there are no parameters.
    const QString secondText = VariantToString(second, QString());
    const QString target = ExistingForm(secondText.isEmpty() ? first : secondText);
    const QStringList parameters = secondText.isEmpty() ? QStringList() : QProcess::splitCommand(first);
    const QString verb = operation.toLower();
    const QFileInfo info(target);
    // The isFile test is needed because folders usually carry the execute permission too. An
    // executable file under the verb "edit" goes to the opener below instead of being run.
    if (info.isFile() && info.isExecutable() && (verb.isEmpty() || verb == u"open"_s))
        return StartDetached(info.absoluteFilePath(), parameters);
    // A target that is not on disk passes only if it has a colon, as an address does. It is handed
    // over as one argument, so blanks in it do no harm, and the parameters are not used.
    if (verb.isEmpty() || verb == u"open"_s || verb == u"edit"_s || verb == u"explore"_s) {
        // Documents, folders and addresses open in the user's chosen program.
        if (!info.exists() && !target.contains(u':'))
            return false;
        return StartDetached(QStandardPaths::findExecutable(u"xdg-open"_s), { target });
    }
    // Other verbs, such as "print", end here.
    return false;
}

bool CXHost::SendDDEMessage(QString service, QString topic, QString command)
{
    if (IsInterrupted())
        return false;
    if (!SendChannelRequest(service, topic, command, DdeTimeoutMilliseconds))
        return false;
    // Pumping follows only a request that succeeded, and needs the main window; without one the
    // answer is still true.
    if (HasMainFrame())
        SendMainFrameMessage(WM_IDE_PUMP_MESSAGES);
    return true;
}

bool CXHost::WinHelp(QString command, QString helpFile, Variant keyword)
{
    if (IsInterrupted() || !QFileInfo::exists(ExistingForm(helpFile)))
        return false;
    // The keyword is still checked, so a script that leaves it out gets its error although no help
    // is shown.
    if (command.compare(u"Keyword"_s, Qt::CaseInsensitive) == 0)
        RequireStringParameter(u"3"_s, keyword, u"Host.winHelp()"_s);
    // There is no WinHelp viewer here: the help system answers as a missing one does.
    return false;
}

Variant CXHost::ReplaceInString(QString text, std::int32_t start, std::int32_t count, QString replacement)
{
    // The sum is made in 64 bits because two large 32-bit values would overflow and could slip
    // past the length test. For "abcdef", start 2, count 3 and "X" give "abXf"; a count of 0
    // inserts.
    if (IsInterrupted() || start < 0 || count < 0 || qint64(start) + qint64(count) > text.size())
        return {};
    return Variant(text.left(start) + replacement + text.mid(qsizetype(start) + count));
}

Variant CXHost::SearchInString(QString text, QString pattern, Variant start, Variant caseSensitive)
{
    if (IsInterrupted())
        return {};
    const bool matchCase = VariantToBool(caseSensitive, true);
    const int from = VariantToInt(start, 0);
    if (pattern.isEmpty() || text.isEmpty())
        return {};
    // Without case the pattern and the text are both lower-cased, offset for
    // offset, so upper-case letters of the pattern match too.
    const CRegexCompileResult compiled
        = RegexCompile(pattern, matchCase ? RegexCase::Sensitive : RegexCase::Insensitive);
    // The pattern is compiled before the start is checked, so a bad pattern raises its error even
    // when the start is out of range.
    if (!compiled)
        ThrowScriptError(u"Invalid regular expression in searchInString()"_s);
    if (from < 0 || from >= text.size())
        return {};
    const QString subject = matchCase ? text : RegexLowerCase(text);
    // The search sees just the text from the start on, so its offsets need the start added back.
    // In "one two one" with start 4, "one" is found at 4 to 7 of the slice, which is 8 to 11 of
    // the text.
    const CRegexMatchResult result = RegexExecute(*compiled.program, QStringView(subject).sliced(from));
    // A match of no length counts as none, so a pattern that can match nothing does not return an
    // empty hit.
    if (!result || result.match->End(0) <= result.match->Start(0))
        return {};
    const qsizetype matchStart = from + result.match->Start(0);
    const qsizetype matchEnd = from + result.match->End(0);
    DispatchRef<CXFindData> findData(new CXFindData);
    findData->key = pattern;
    findData->found = true;
    findData->next = CTextPos { 0, int(matchEnd) };
    findData->searchDown = true;
    findData->caseSensitive = matchCase;
    findData->wholeWord = false;
    findData->foundStart = CTextPos { 0, int(matchStart) };
    findData->foundEnd = CTextPos { 0, int(matchEnd) };
    findData->SetCompiledRegex(
        CreateRegexSearch(pattern, matchCase ? RegexCase::Sensitive : RegexCase::Insensitive, WholeWord::No));
    // The matched text is cut from the original and not from the lower-cased subject, so it keeps
    // its own case. The value beside it is the offset in the whole text.
    DispatchRef<CXAssociation> match(new CXAssociation(Variant(text.mid(matchStart, matchEnd - matchStart)),
        Variant(static_cast<std::int32_t>(matchStart))));
    match->SetInfoObject(DispatchPtr(findData));
    return Variant(DispatchPtr(match));
}

Variant CXHost::EncodeHex(std::int32_t value, std::int32_t size)
{
    if (IsInterrupted())
        return {};
    // Any size other than 1 or 2 is taken as 4.
    const int bytes = size == 1 ? 1 : size == 2 ? 2 : 4;
    const auto bits = static_cast<std::uint32_t>(value);
    QString text;
    for (int i = 0; i < bytes; ++i) {
        // The lowest byte comes first, so 0x4142 with size 2 gives "BA".
        const char byte = static_cast<char>((bits >> (8 * i)) & 0xFF);
        // A zero byte is added as a character directly, so that it keeps its place in the text.
        text += byte == 0 ? QString(QChar(0)) : TextCodec::DecodeAnsi(QByteArray(1, byte));
    }
    return Variant(text);
}

QString CXHost::GetOSVersion()
{
    // The system's own name ("Debian GNU/Linux 12 (bookworm)"): there is no
    // Windows version to name.
    return QSysInfo::prettyProductName();
}
