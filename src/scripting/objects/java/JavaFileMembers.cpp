// The Java object's members on files: class names, class-path roots and
// packages of sources and class files, finding and opening a class's source,
// and making packages and new Java files.

#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "debuggers/msj/VmDebugMode.h"
#include "java/classes/JavaClassFile.h"
#include "java/lookup/JavaImportScope.h"
#include "java/lookup/JavaSourcePaths.h"
#include "java/parser/JavaPackageStatement.h"
#include "platform/MessageHub.h"
#include "scripting/objects/debugger/JDKDebuggerMaker.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/java/JavaProjectFolders.h"
#include "scripting/objects/java/JavaUtilities.h"
#include "scripting/objects/links/ObjectFactories.h"
#include "workspace/project/NewJavaFileDialog.h"
#include "workspace/project/SubPackageDialog.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The file an argument names when it exists; empty otherwise.
QString ExistingFile(const Variant& value, const QString& call)
{
    // A wrong type of argument raises a script error inside FileArgumentPath, but a missing file
    // or a folder only gives an empty path. That path then fails the callers' suffix tests, which
    // is how they come to their empty results.
    const QString path = FileArgumentPath(value, call);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// The member pointer picks which of the class file's names to return, so one reading routine
// serves them all. A file that can't be read gives an empty text.
QString ClassFileName(const QString& path, QString (CJavaClassFile::*name)() const)
{
    CJavaClassFile classFile;
    return classFile.ReadFile(path) ? (classFile.*name)() : QString();
}

// The absolute form uses forward slashes on every platform, which the search for package folders
// relies on.
QString Folder(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// The folder of a class file cut where its package folders begin.
QString ClassFileRoot(const QString& path)
{
    const QString className = ClassFileName(path, &CJavaClassFile::GetClassPathName);
    if (className.isEmpty())
        return {};
    // Tries each slash from the left until the rest of the folder begins the class's path name.
    // For C:/work/out/com/acme/Tool.class holding com/acme/Tool, the rests "work/out/com/acme/"
    // and "out/com/acme/" fail, "com/acme/" fits, and the result is C:/work/out. The added slash
    // keeps a folder "com/ac" from matching "com/acme".
    const QString folder = Folder(path) + u'/';
    for (qsizetype at = folder.indexOf(u'/'); at >= 0; at = folder.indexOf(u'/', at + 1)) {
        const QString rest = folder.mid(at + 1);
        // At the last slash nothing is left, so a class without a package, or in folders that
        // don't fit it, gets its whole folder. A file in the root folder "/" makes "//" here, with
        // a rest of one character. A cut at position 0 would leave an empty text, hence the "/"
        // instead.
        if (rest.size() <= 1 || className.startsWith(rest, Qt::CaseInsensitive))
            return at == 0 ? u"/"_s : folder.left(at);
    }
    return Folder(path);
}

// In search order: the first place that has the file wins. Entries may be empty or repeated; the
// caller has to skip the empty ones.
QStringList PlacesOfClass(const QString& className, const QStringList& sourcePaths)
{
    const QString current = QDir::currentPath();
    return QStringList { current, SourceRootFromClassName(className, current) } + ProjectSourceFolders()
        + sourcePaths;
}

// A null object is turned into an empty value, so scripts don't receive an object value that holds
// nothing.
Variant FileValue(const QString& path)
{
    const DispatchPtr file = MakeFileObject(path);
    return file ? Variant(file) : Variant();
}

// The editor of a file opened in a source editor; none for a file that
// opens as another kind of document or does not open.
DispatchRef<CXEditor> OpenSourceEditor(QString path, bool activate)
{
    // The message carries the address of the local path, which is valid only because the send
    // returns after the message was handled.
    const MessageResult document
        = SendMainFrameMessage(WM_IDE_OPEN_DOCUMENT, activate ? 1 : 0, LParam(&path));
    // Zero means that nothing opened, and there is no document to ask for a view.
    if (!document)
        return nullptr;
    auto* view
        = reinterpret_cast<CDocumentView*>(SendMainFrameMessage(WM_IDE_GET_DOCUMENT_VIEW, 0, document));
    return EditorObjectOfLiveView(view);
}

// The script's own function makes the new file: it gets the file, the
// package, the class name and the template.
Variant MakeJavaFileThrough(Dispatch& function, const CNewJavaFileAnswer& answer)
{
    // The File object is made before the call and is also what the script gets back; whatever its
    // function returns is dropped. A failing call becomes a script error.
    const Variant file = FileValue(answer.fullPath);
    const InvokeOutcome outcome = CallDefaultMember(function,
        { file, Variant(answer.packageName), Variant(answer.className), Variant(answer.templateName) });
    if (!outcome.Succeeded())
        ThrowScriptError(u"Call to create Java source function failed"_s);
    return file;
}

// The chosen template (or a plain class) goes into the file, which opens
// in an editor; a file that exists is replaced only when the user agreed.
Variant WriteAndOpenJavaFile(const CNewJavaFileAnswer& answer)
{
    FileResult made;
    // The outcome is read on the next line, so the work on the user-interface thread has to be
    // finished when this call returns.
    MessageHub::Instance().RunOnUiThread([&] { made = CreateNewJavaFile(answer); });
    // A failure is reported in the output window and by an empty result, not as a script error,
    // and no editor is opened.
    if (!made) {
        WriteOutputText(u"Error: "_s + made.message + u"\r\n"_s, OUTPUT_APPEND_TEXT);
        return {};
    }
    // The editor is not checked: the file is written by now, so it is returned even if it did not
    // open.
    OpenSourceEditor(answer.fullPath, true);
    return FileValue(answer.fullPath);
}

} // namespace

Variant CXJavaUtilities::GetClassName(Variant file)
{
    // Class files are asked for their own name, Java sources get theirs from the package statement
    // and the file name. A class file that can't be read gives an empty text, another suffix an
    // empty value.
    const QString path = ExistingFile(file, u"Java.getClassName()"_s);
    if (path.endsWith(u".class"_s))
        return ClassFileName(path, &CJavaClassFile::GetClassName);
    if (!path.endsWith(u".java"_s))
        return {};
    // For Tool.java with package com.acme the result is com.acme.Tool; without a package statement
    // it is just Tool.
    const QString baseName = QFileInfo(path).completeBaseName();
    const QString package = ReadJavaPackageName(path).value_or(QString());
    return package.isEmpty() ? baseName : package + u'.' + baseName;
}

Variant CXJavaUtilities::GetClassPath(Variant file)
{
    const QString path = ExistingFile(file, u"Java.getClassPath()"_s);
    // The suffix is compared without regard to case here, so TOOL.CLASS counts as a class file.
    if (path.endsWith(u".class"_s, Qt::CaseInsensitive))
        return ClassFileRoot(path);
    if (!path.endsWith(u".java"_s, Qt::CaseInsensitive))
        return {};
    return SourceRootOfJavaFile(path);
}

QString CXJavaUtilities::GetPackageName(Variant file)
{
    // A source without a package statement, an unreadable class file and a file of another suffix
    // all give an empty text, so the script can't tell them apart.
    const QString path = ExistingFile(file, u"JavaUtilities.getpackageName()"_s);
    if (path.endsWith(u".java"_s))
        return ReadJavaPackageName(path).value_or(QString());
    if (path.endsWith(u".class"_s))
        return ClassFileName(path, &CJavaClassFile::GetPackageName);
    return {};
}

Variant CXJavaUtilities::OpenClassSource(
    QString className, QString path, Variant sourcePaths, Variant activate)
{
    // A nested class lives in the source of its outer class, so com.acme.Outer$Inner is looked up
    // as com.acme.Outer. Without a '$' the index is -1, and left(-1) keeps the whole name.
    const QString relative = RelativeSourcePath(className.left(className.indexOf(u'$')));
    const bool show = VariantToBool(activate, true);
    for (const QString& place : PlacesOfClass(className, ListArgumentTexts(sourcePaths))) {
        const QString file = QDir(place).filePath(relative);
        // The empty test matters: QDir takes an empty path for the current directory, so an empty
        // place would search there instead of being skipped.
        if (place.isEmpty() || !QFileInfo(file).isFile())
            continue;
        // A file that exists but gets no source editor does not end the search; the next place is
        // tried.
        if (DispatchRef<CXEditor> editor = OpenSourceEditor(file, show))
            return Variant(DispatchPtr(editor));
    }
    // The caller's own path comes last, after the project's folders and the script's list, so it
    // decides only when all of those failed.
    const QString last = QDir(path).filePath(relative);
    if (path.isEmpty() || !QFileInfo(last).isFile())
        return {};
    DispatchRef<CXEditor> editor = OpenSourceEditor(last, show);
    return editor ? Variant(DispatchPtr(editor)) : Variant();
}

Variant CXJavaUtilities::GetClassSourcePath(QString className, QString path, Variant sourcePaths)
{
    const QString relative = RelativeSourcePath(className);
    // The order differs from openClassSource: the given path comes second, right after the current
    // directory, and of the project only the roots are searched.
    const QStringList places = QStringList { QDir::currentPath(), path }
        + ProjectSourceFolders(ProjectFolders::RootsOnly) + ListArgumentTexts(sourcePaths);
    for (const QString& place : std::as_const(places)) {
        const QString file = QDir(place).filePath(relative);
        if (!place.isEmpty() && QFileInfo(file).isFile())
            return FileValue(file);
    }
    return {};
}

Variant CXJavaUtilities::CreateJavaPackage()
{
    // Stays empty when the dialog is cancelled, and so also serves as the sign that nothing is to
    // be made.
    QString folder;
    MessageHub::Instance().RunOnUiThread([&] {
        CCreateSubPackageDirectoryDialog dialog(static_cast<QWidget*>(nullptr));
        if (dialog.exec() == QDialog::Accepted)
            folder = dialog.SourcePath();
    });
    // A folder that exists already counts as made, and creation is tried only for one that
    // doesn't.
    const bool made = !folder.isEmpty() && (QFileInfo(folder).isDir() || CreateDirectoryPath(folder));
    PumpUiMessages();
    return made ? FileValue(folder) : Variant();
}

bool CXJavaUtilities::SetMSJDebugMode()
{
    return RegisterVmDebugMode();
}

bool CXJavaUtilities::ClearMSJDebugMode()
{
    return UnregisterVmDebugMode();
}

Variant CXJavaUtilities::CreateJavaFile(Variant function, Variant templateName)
{
    // Only a text presets the template; an object or a number is ignored rather than turned into a
    // template name.
    const QString preset = templateName.BaseType() == VT_BSTR ? VariantToString(templateName) : QString();
    std::optional<CNewJavaFileAnswer> answer;
    MessageHub::Instance().RunOnUiThread([&] { answer = AskForNewJavaFile(nullptr, preset); });
    Variant result;
    // The order decides: an untitled answer wins even when the script passed a function, then the
    // function gets the work, and only without one is the file written from the template. A
    // cancelled dialog takes no branch and leaves the result empty.
    if (answer && answer->untitled)
        result = FileValue(u"Untitled"_s);
    else if (answer && function.BaseType() == VT_DISPATCH && function.DispatchValue())
        result = MakeJavaFileThrough(*function.DispatchValue(), *answer);
    else if (answer)
        result = WriteAndOpenJavaFile(*answer);
    PumpUiMessages();
    return result;
}

Variant CXJavaUtilities::NewJDKDebugger(
    QString toolPath, QString commandLine, Variant cleanupPath, Variant mode, Variant output, Variant options)
{
    // Most optional arguments go on as raw values, so their checks belong to MakeJDKDebugger,
    // which also receives the script's name for this call; only the options become text here.
    CJDKDebuggerArguments launch;
    launch.call = u"newJDKDebugger"_s;
    launch.toolPath = toolPath;
    launch.commandLine = commandLine;
    launch.cleanupPath = cleanupPath;
    launch.mode = mode;
    launch.output = output;
    launch.jpdaOptions = VariantToString(options);
    return MakeJDKDebugger(launch);
}
