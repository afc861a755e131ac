/*
 * Runs the tools of the JDK as child processes and brings two views of a class, the text javap
 * prints and what the class file reader holds, into the same sorted list of "name descriptor", so
 * that a test can compare them directly. A tool that fails is reported as a failure of the running
 * test, and the caller then gets false or an empty map.
 */
#include "JavaTestSupport.h"

#include "java/classes/JavaClassFile.h"
#include "java/classes/JdkLocation.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace javatest {

QString JdkTool(const QString& name)
{
    const QString home = FindJdkHome();
    return home.isEmpty() ? QString() : home + u"/bin/"_s + name;
}

namespace {

// Runs a JDK tool; its standard output, or nothing when it failed.
std::optional<QByteArray> RunJdkTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(JdkTool(tool), arguments);
    // The limit is 300000 milliseconds, five minutes. A tool that could not be started ends up
    // here too, since waitForFinished returns false for it.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString()
                      << process.readAllStandardOutput().left(4000).toStdString();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace

bool Compile(const QStringList& sources, const QString& outputFolder, const QStringList& options)
{
    QStringList arguments = options;
    arguments << u"-d"_s << outputFolder << sources;
    // Success rests on the exit alone: an empty output still counts as a value.
    return RunJdkTool(u"javac"_s, arguments).has_value();
}

// A member takes two lines of output: its declaration leaves the name in pendingName, and the
// descriptor line after it completes the entry. Headers carry no name into the map; the nth header
// is matched with the nth name asked for, so the order of classNames matters.
std::map<QString, QStringList> JavapMembers(const QStringList& classNames, const QString& classPath)
{
    QStringList arguments { u"-p"_s, u"-s"_s };
    if (!classPath.isEmpty())
        arguments << u"-cp"_s << classPath;
    arguments << classNames;
    std::map<QString, QStringList> members;
    const std::optional<QByteArray> output = RunJdkTool(u"javap"_s, arguments);
    if (!output)
        return members;
    static const QRegularExpression header(u"^\\S.*\\{$"_s);
    QString className;
    QString pendingName;
    qsizetype next = 0;
    for (const QString& line : QString::fromUtf8(*output).split(u'\n')) {
        if (header.match(line).hasMatch()) {
            className = classNames.value(next++);
            // Creates the entry, so a class without members still appears, with an empty list.
            members[className];
        } else if (line.startsWith(u"    descriptor: "_s)) {
            // The prefix "    descriptor: " is 16 characters long.
            if (!pendingName.isEmpty())
                members[className] << pendingName + u' ' + line.mid(16).trimmed();
            pendingName.clear();
        } else if (line.startsWith(u"  "_s) && line.endsWith(u';')) {
            const QString declaration = line.trimmed().chopped(1);
            if (declaration == u"static {}") {
                pendingName.clear();
                continue;
            }
            // For "public int add(int, int)" the head is "public int add" and the name "add"; a
            // field has no parenthesis and keeps its whole declaration as head.
            const qsizetype open = declaration.indexOf(u'(');
            const QString head = open < 0 ? declaration : declaration.left(open);
            pendingName = head.mid(head.lastIndexOf(u' ') + 1);
        }
    }
    for (auto& [name, list] : members)
        list.sort();
    return members;
}

QStringList ReaderMembers(const CJavaClassFile& classFile)
{
    QStringList members;
    const auto add = [&](const CClassMember& member) {
        QString name = classFile.Utf8(member.m_nameIndex);
        if (name == u"<clinit>")
            return;
        // Matches javap, which lists a constructor under the name of its class.
        if (name == u"<init>")
            name = classFile.GetClassName();
        members << name + u' ' + classFile.Utf8(member.m_descriptorIndex);
    };
    for (const CClassMember& field : classFile.Fields())
        add(field);
    for (const CClassMember& method : classFile.Methods())
        add(method);
    members.sort();
    return members;
}

QStringList ClassFilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, { u"*.class"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // QDirIterator promises no order, so sorting makes the result repeatable.
    files.sort();
    return files;
}

bool PrepareVmProgramFolder(const QString& programFolder)
{
    const QString helpers = testsupport::BinaryDir() + u"/Ide/Classes/com/brackwater/system"_s;
    const QString classes = programFolder + u"/Ide/Classes"_s;
    QDir().mkpath(classes + u"/com/brackwater/system"_s);
    // The helpers must be in place before Compile runs, because the same folder is its class path.
    for (const QString& name : QDir(helpers).entryList({ u"*.class"_s }))
        QFile::copy(helpers + u'/' + name, classes + u"/com/brackwater/system/"_s + name);
    return Compile({ testsupport::FixturePath(u"java/vm/vmfixture/Calls.java"_s) }, classes,
        { u"-cp"_s, classes, u"-encoding"_s, u"UTF-8"_s });
}

} // namespace javatest
