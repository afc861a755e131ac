#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

class CJavaClassFile;

// The real JDK as the oracle of the Java tests: its tools (javac, javap),
// found where the program finds its platform classes.
namespace javatest {

// The path of a JDK tool; empty when there is no JDK with modules.
QString JdkTool(const QString& name);

// Compiles the sources into the folder; false (with javac's messages in the
// test's failure) when javac refused them.
bool Compile(const QStringList& sources, const QString& outputFolder, const QStringList& options = {});

// Every member of each class as javap -p -s lists it: "name descriptor",
// constructors under the class's own name, sorted; the static initializer
// left out. The classes are named with '.' and found on the class path
// (empty: the JDK's own classes).
std::map<QString, QStringList> JavapMembers(const QStringList& classNames, const QString& classPath = {});

// The same list from our reader.
QStringList ReaderMembers(const CJavaClassFile& classFile);

// The .class files under a folder, by path.
QStringList ClassFilesUnder(const QString& folder);

// A program folder for the Java VM: the helper classes the build compiled,
// and the VM tests' fixture class vmfixture.Calls, in its Ide/Classes
// folder; false when the fixture did not compile.
bool PrepareVmProgramFolder(const QString& programFolder);

} // namespace javatest

// Skips the test when the JDK it needs is missing; under CI, whose install
// script brings the JDK, that fails instead, so a JDK the program no longer
// finds cannot turn every Java test into a silent skip.
#define TAVELIN_REQUIRE_JDK(found, what)                                                                     \
    do {                                                                                                     \
        if (!(found)) {                                                                                      \
            if (qEnvironmentVariableIsSet("CI"))                                                             \
                FAIL() << "the JDK is missing: " << (what);                                                  \
            GTEST_SKIP() << "the JDK is missing: " << (what);                                                \
        }                                                                                                    \
    } while (false)
