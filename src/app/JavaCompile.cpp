/*
 * Saves an editor's Java file, runs javac on it through the process launcher, and reports the
 * result to a callback on the user-interface thread. CompileJavaFile builds the command line,
 * starts the process and returns at once; the finish handler comes back from the launcher's thread
 * by a posted call. The g_compiling flag is set before the launch and cleared on the
 * user-interface thread. The helpers for the class name and the class file's age rest on the same
 * source root that javac gets as its output folder.
 */
#include "app/JavaCompile.h"

#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "java/lookup/JavaSourcePaths.h"
#include "java/parser/JavaPackageStatement.h"
#include "scripting/objects/stores/Map.h"
#include "tools/CommandLine.h"
#include "tools/ProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

bool g_compiling = false; // one compile at a time: a second request does nothing

COutputEdit* BuildTab()
{
    static const QString name = u"Build"_s;
    return MainFrameRequests().FindOutputTab(&name);
}

QString CompilerCommandLine(const CJavaToolCommand& javac, const QString& file, LineTables tables)
{
    const QString root = SourceRootOfJavaFile(file);
    // The path is quoted because it is one argument, while the options go in as typed so that they
    // can hold several.
    QStringList parts { QuoteCommandLineArgument(javac.path), javac.options };
    if (tables == LineTables::With)
        parts << u"-g"_s;
    parts << u"-sourcepath"_s << QuoteCommandLineArgument(root) << u"-d"_s << QuoteCommandLineArgument(root)
          << QuoteCommandLineArgument(file);
    return parts.join(u' ');
}

} // namespace

platform::Variant JavaToolForScript(const CJavaToolCommand& tool)
{
    auto* map = new CXMap;
    // This reference owns the new map while it is filled and until the variant is made.
    const platform::DispatchPtr held(map);
    map->Add(u"path"_s, platform::Variant(tool.path));
    map->Add(u"options"_s, platform::Variant(tool.options));
    map->Add(u"parameters"_s, platform::Variant(tool.parameters));
    return platform::Variant(held);
}

bool IsJavaFileOnDisk(const CSourceEdit* view)
{
    const CSourceDoc* document = view ? view->Document() : nullptr;
    return document && !document->GetPathName().isEmpty()
        && document->GetPathName().endsWith(u".java"_s, Qt::CaseInsensitive);
}

// A file Foo.java with package a.b gives a.b.Foo; without a package statement it gives plain Foo.
QString JavaClassOfFile(const QString& file)
{
    const QString package = ReadJavaPackageName(file).value_or(QString());
    return (package.isEmpty() ? QString() : package + u'.') + QFileInfo(file).completeBaseName();
}

bool IsJavaClassUpToDate(const QString& file)
{
    // Class a.b.Foo is looked for as a/b/Foo.class under the source root, which is where -d makes
    // javac put it.
    const QString classFile
        = QDir(SourceRootOfJavaFile(file)).filePath(JavaClassOfFile(file).replace(u'.', u'/')) + u".class"_s;
    const QFileInfo compiled(classFile);
    return compiled.isFile() && compiled.lastModified() >= QFileInfo(file).lastModified();
}

bool CompileJavaFile(CSourceEdit& view, const CJavaToolCommand& compiler, LineTables tables,
    std::function<void(bool compiled)> done)
{
    CSourceDoc* document = view.Document();
    // The order matters: a running compile is refused before anything is saved, and the view test
    // ensures a document before IsModified is called. The save comes before the launch because
    // javac reads the file from disk.
    if (g_compiling || !IsJavaFileOnDisk(&view) || (document->IsModified() && !document->DoFileSave()))
        return false;
    COutputEdit* build = BuildTab();
    ClearOutputText(build);
    CRunProcessRequest request;
    request.commandLine = CompilerCommandLine(compiler, document->GetPathName(), tables);
    request.asynchronous = true;
    request.edit = build;
    // Called on the launcher's thread once javac's output is all written.
    const QString fileName = QFileInfo(document->GetPathName()).fileName();
    request.finished = [build, fileName, done = std::move(done)](int exitCode) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [build, fileName, done, exitCode] {
            // Cleared before the callback runs, so that the callback may itself start a compile.
            g_compiling = false;
            if (exitCode != 0 && build)
                MainFrameRequests().ActivateOutputWindow(false, build);
            else if (build) // javac is silent when all went well
                WriteOutputText(u"Compiled %1 without errors"_s.arg(fileName), OUTPUT_APPEND_LINE, build, 0);
            done(exitCode == 0);
        });
    };
    g_compiling = true;
    // A failed start is told by the false answer alone; the callback is not called.
    if (RunProcess(request) != 0) {
        // Nothing started; the launcher wrote why into the tab.
        g_compiling = false;
        if (build)
            MainFrameRequests().ActivateOutputWindow(false, build);
        return false;
    }
    return true;
}
