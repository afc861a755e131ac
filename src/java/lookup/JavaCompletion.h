#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <QStringList>

// The completion and class lookups behind the Java object's members: the
// members of a class from its source or its class file, the type of the name
// chain before a caret, the class that holds a source line, and the source
// file a class records. They answer empty results (or an association whose
// value is "error") for missing files and classes, never script errors.
// The JDK's own modules are searched after the class paths given and the
// additional class paths the user keeps. Any
// thread; the editor's text comes in as a copy.

// A Java source held by an editor: its text (lines joined by CR LF or LF)
// and its file's path (may be empty).
struct CJavaEditorText {
    QString text;
    QString path;
};

// Which members getClassMembers lists: the first integer holds the
// modifier bits to include (bits 0-11) and to exclude (bits 16-27); the
// second the option bits below.
namespace JavaMemberOption {
inline constexpr int Fields = 0x01;
inline constexpr int Methods = 0x02;
inline constexpr int Constructors = 0x04;
inline constexpr int ParameterTypes = 0x08;
inline constexpr int ParameterNames = 0x10;
inline constexpr int Throws = 0x20;
} // namespace JavaMemberOption

struct CJavaMembersQuery {
    QString className;
    int masks = 0;
    int options = 0;
    QString sourceFile; // empty or missing: found from the editor's file and the paths
    QStringList sourcePaths;
    QStringList classPath; // the one path or list that is searched for the class's source
    QStringList classPaths;
};
// A List of member tokens, or empty.
platform::Variant GetClassMembers(const CJavaEditorText& editor, const CJavaMembersQuery& query);

// The type of a name declared before the end of the text: an association
// (type, "class" or "member"), else ("Syntax error", "error").
platform::Variant GetVariableTypeOfName(const CJavaEditorText& editor, const QString& name,
    const QStringList& sourcePaths, const QStringList& classPaths);
// The type of the selection chain before a caret (start equal to end) or of
// a selected name: an association (type, "class" or "member"), (package,
// "list") with the package's classes as its info, ("No variable found to
// lookup.", "error"), or empty. Lines count from 0, characters in UTF-16
// units.
platform::Variant GetVariableTypeAt(const CJavaEditorText& editor, int startLine, int startCharacter,
    int endLine, int endCharacter, const QStringList& sourcePaths, const QStringList& classPaths);

// The class whose code covers a line of a source (nested and anonymous
// classes included): an association (class name or empty, whether a class
// file was located).
platform::Variant GetClassnameForSource(
    int line, const QString& sourceFile, const QString& package, const QStringList& classPaths);
// Whether a class file's name is the base name's own or one of its nested
// classes': Outer.class and Outer$1.class for Outer, not OuterX.class.
bool IsClassFileOf(const QString& path, const QString& baseName);

// The source file name a class records, empty when it records none.
QString GetSourcefileName(const QString& className, const QStringList& classPaths);

// The class paths given, the additional class paths, then the JDK's modules.
QStringList WithPlatformClasses(QStringList classPaths);
