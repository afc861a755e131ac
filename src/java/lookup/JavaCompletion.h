#pragma once

#include "java/classes/ClassPathSearch.h"
#include "java/classes/JavaClassFile.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The completion and class lookups behind the Java object's members: the
// members of a class from its source or its class file, the type of the name
// chain before a caret, the class that holds a source line, and the source
// file a class records. They answer plain values (no answer, or an error
// answer, for missing files and classes); the Java object turns them into
// script values. The JDK's own modules are searched after the class paths
// given and the additional class paths the user keeps. Any thread; the
// editor's text and the project's folders come in as copies.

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
    QStringList projectFolders; // the source root and source folder of each package of the open project
};
// The members of the class: from its source when the source declares any
// (with a default constructor when it declares none and constructors are
// asked for), else from its class file, even when that lists none. Nothing
// when neither is found.
std::optional<std::vector<CJavaMemberToken>> GetClassMembers(
    const CJavaEditorText& editor, const CJavaMembersQuery& query);

// What a type lookup found: a type (a class, or the type of a member), a
// package with its classes and sub-packages, or an error with its text.
struct CJavaTypeAnswer {
    enum class Kind { Class, Member, List, Error };
    QString key; // the type, the package or the error's text
    Kind kind = Kind::Member;
    std::vector<CClassNameEntry> names; // a package's classes and packages

    bool operator==(const CJavaTypeAnswer&) const = default;
};

// The kind as scripts read it: "class", "member", "list" or "error".
QString JavaTypeKindText(CJavaTypeAnswer::Kind kind);

// The type of a name declared before the end of the text, else the error
// "Syntax error".
CJavaTypeAnswer GetVariableTypeOfName(const CJavaEditorText& editor, const QString& name,
    const QStringList& sourcePaths, const QStringList& classPaths);
// The type of the selection chain before a caret (start equal to end) or of
// a selected name; a package's list; the error "No variable found to
// lookup."; or nothing. Right after "new" the class names in scope ("new"),
// right after "import" the top-level packages (""), as lists. Lines count
// from 0, characters in UTF-16 units.
std::optional<CJavaTypeAnswer> GetVariableTypeAt(const CJavaEditorText& editor, int startLine,
    int startCharacter, int endLine, int endCharacter, const QStringList& sourcePaths,
    const QStringList& classPaths);

// The class whose code covers a line of a source (nested and anonymous
// classes included): its name (empty when none), and whether a class file
// was located at all.
struct CJavaClassOfLine {
    QString className;
    bool located = false;

    bool operator==(const CJavaClassOfLine&) const = default;
};
CJavaClassOfLine GetClassnameForSource(
    int line, const QString& sourceFile, const QString& package, const QStringList& classPaths);
// Whether a class file's name is the base name's own or one of its nested
// classes': Outer.class and Outer$1.class for Outer, not OuterX.class.
bool IsClassFileOf(const QString& path, const QString& baseName);

// The source file name a class records, empty when it records none.
QString GetSourcefileName(const QString& className, const QStringList& classPaths);

// The class paths given, the additional class paths, then the JDK's modules.
QStringList WithPlatformClasses(QStringList classPaths);
