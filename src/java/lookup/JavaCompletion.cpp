/*
 * Answers lookups about Java code for completion and scripts: the members of a class, the type of
 * the expression at the caret, and the links between class files and sources. Type lookups parse
 * the editor's text with a listener, then follow a chain of names from type to type through the
 * source's imports; a first name that gives no type is tried as a class or package. Member lookups
 * prefer source text and fall back to the compiled class. The lookups share search paths that put
 * the user's additional class paths and the JDK's archives after the given ones.
 */
#include "java/lookup/JavaCompletion.h"

#include "base/OutputWriter.h"
#include "java/classes/ClassArchive.h"
#include "java/classes/ClassPathSearch.h"
#include "java/classes/ExtraClassPaths.h"
#include "java/classes/JavaClassFile.h"
#include "java/classes/JdkLocation.h"
#include "java/lookup/JavaImportScope.h"
#include "java/lookup/JavaMembersListener.h"
#include "java/lookup/JavaNameChain.h"
#include "java/lookup/JavaSourcePaths.h"
#include "java/lookup/JavaSourceText.h"
#include "java/lookup/JavaVariableTypeListener.h"
#include "java/parser/JavaKeywords.h"
#include "java/parser/JavaModifiers.h"
#include "platform/PathHelpers.h"
#include "scripthost/ScriptCache.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;
using platform::PathHelpers;

namespace {

// Writes nothing unless script tracing is on. The text has to bring its own line end.
void Trace(const QString& text)
{
    if (IsTraceScripts())
        WriteOutputText(u"Trace: "_s + text, OUTPUT_APPEND_TEXT);
}

void TracePaths(const QString& call, const QStringList& sourcePaths, const QStringList& classPaths)
{
    Trace(call + u"\r\n"_s);
    Trace(u"Sourcepaths: "_s + sourcePaths.join(u';') + u"\r\n"_s);
    Trace(u"Classpaths: "_s + classPaths.join(u';') + u"\r\n"_s);
}

CJavaTypeAnswer Answer(const QString& key, CJavaTypeAnswer::Kind kind)
{
    return CJavaTypeAnswer { key, kind, {} };
}

// Where a class is looked for: the start place, the class paths given and
// the user's additional ones, then the JDK's modules.
CClassSearchPath SearchPath(const QString& start, const QStringList& classPaths)
{
    return CClassSearchPath { start, {}, WithExtraClassPaths(classPaths), PlatformClassArchives() };
}

// Tries the places in order and returns the first existing file: the working folder, the source
// root derived from the class name, then the project folders, source paths and class paths. Empty
// when none has it.
QString FindClassSourceFile(const QString& className, const QStringList& projectFolders,
    const QStringList& sourcePaths, const QStringList& classPaths)
{
    // A nested class lives in the file of its outermost class, so "a.Outer$Inner" is looked up as
    // "a.Outer". Without a "$" the index is -1 and left() returns the whole name.
    const QString relative = RelativeSourcePath(className.left(className.indexOf(u'$')));
    const QString current = QDir::currentPath();
    QStringList places { current, SourceRootFromClassName(className, current) };
    places << projectFolders << sourcePaths << classPaths;
    for (const QString& place : std::as_const(places)) {
        const QString path = QDir(place).filePath(relative);
        // QDir takes an empty path for the working folder, so an empty place must be skipped or it
        // would match there.
        if (!place.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return {};
}

CJavaMemberOptions MemberOptions(const CJavaMembersQuery& query)
{
    CJavaMemberOptions options;
    // One number carries two modifier masks of 12 bits: the low bits must be present, bits 16 to
    // 27 must be absent. With 0x00080001, required is 0x001 and excluded is 0x008.
    options.required = query.masks & 0xFFF;
    options.excluded = (query.masks >> 16) & 0xFFF;
    options.fields = query.options & JavaMemberOption::Fields;
    options.methods = query.options & JavaMemberOption::Methods;
    options.constructors = query.options & JavaMemberOption::Constructors;
    options.parameterTypes = query.options & JavaMemberOption::ParameterTypes;
    options.parameterNames = query.options & JavaMemberOption::ParameterNames;
    options.throwsClauses = query.options & JavaMemberOption::Throws;
    return options;
}

// The members of a compiled class, even when it lists none; nothing when
// the class is not found.
std::optional<std::vector<CJavaMemberToken>> CompiledClassMembers(
    const CJavaMembersQuery& query, const QString& start)
{
    const std::optional<CClassLocation> location
        = LocateClassFile(query.className, SearchPath(start, query.classPaths));
    CJavaClassFile classFile;
    if (!location || !ReadClassAt(*location, classFile))
        return std::nullopt;
    const CJavaMemberOptions options = MemberOptions(query);
    return classFile.ListMembers(query.className,
        { options.required, options.excluded, options.fields, options.methods, options.constructors });
}

// The offset in the text of a line (from 0) and a character on it.
qsizetype TextOffset(const QString& text, int line, int character)
{
    qsizetype start = 0;
    for (int i = 0; i < line; ++i) {
        const qsizetype end = text.indexOf(u'\n', start);
        // A line past the end of the text gives the end of the text.
        if (end < 0)
            return text.size();
        start = end + 1;
    }
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0)
        end = text.size();
    if (end > start && text[end - 1] == u'\r')
        --end;
    return std::min(start + std::max(character, 0), end);
}

// What the steps of one type lookup share. The editor is held by reference and must outlive the
// search; the source is the same text in the form the listeners parse, and the one guard is passed
// to the listeners and member lookups of the search.
struct CTypeSearch {
    const CJavaEditorText& editor;
    CJavaSourceText source;
    QStringList sourcePaths;
    QStringList classPaths;
    CJavaLookupGuard guard;
};

// Parses the source for one name as seen from a place. The line counts from 1, and the column is
// the one ByteColumn gives for the source, not a character index.
std::optional<CJavaFoundType> RunVariableListener(
    CTypeSearch& search, const QString& name, int line, int column)
{
    CJavaVariableTypeListener listener(search.editor.path, name, line, column, search.source.Bytes(),
        search.sourcePaths, search.classPaths, search.guard);
    listener.Parse();
    return listener.GetFoundType();
}

// A list answer: the names under the key.
CJavaTypeAnswer NameList(const QString& key, const std::map<QString, bool>& names)
{
    CJavaTypeAnswer answer { key, CJavaTypeAnswer::Kind::List, {} };
    // The map has already sorted the names and dropped duplicates, so the list comes out in order
    // with each name once.
    for (const auto& [name, isClass] : names)
        answer.names.push_back({ name, isClass });
    return answer;
}

// Reads the chain as a path instead of a variable. For "java" and "util" it first looks for the
// source file "java/util.java", which would make the chain a class, and then for names below
// "java/util", which make it a list. Nothing comes back when both fail.
std::optional<CJavaTypeAnswer> ResolveChainAsClassOrPackage(const QStringList& chain, CTypeSearch& search)
{
    const QString dotted = chain.join(u'.');
    const QString slashed = chain.join(u'/');
    const CJavaImportScope scope(search.sourcePaths, search.classPaths);
    if (!scope.FindClassFile(slashed + u".java"_s).isEmpty())
        return Answer(dotted, CJavaTypeAnswer::Kind::Class);
    std::vector<CClassNameEntry> names
        = CompleteClassName(slashed, search.sourcePaths, search.classPaths, {});
    if (names.empty())
        return std::nullopt;
    return CJavaTypeAnswer { dotted, CJavaTypeAnswer::Kind::List, std::move(names) };
}

// The type of a member of a class: the editor's own text declares the
// class when it is one of its classes (it may not be saved, or not be on the
// source paths); else its file through the imports.
std::optional<CJavaFoundType> MemberTypeOf(const QString& className, const QString& member,
    const CJavaVariableTypeListener& listener, CTypeSearch& search)
{
    if (listener.DeclaredClasses().contains(className)) {
        CJavaMemberTypeListener members(
            search.sourcePaths, search.source.Bytes(), member, search.classPaths, className, search.guard);
        members.Parse();
        // An empty type counts as not found, and the search then goes on through the imports even
        // for a class the editor declares.
        if (std::optional<CJavaFoundType> found = members.GetFoundType(); found && !found->type.isEmpty())
            return found;
    }
    return FindMemberType(className, member, listener.ImportScope(), search.guard);
}

// The classes of a package (the default package: the source folders' own).
void AddClassesOfPackage(std::map<QString, bool>& names, const QString& package, const CTypeSearch& search)
{
    for (const CClassNameEntry& entry : CompleteClassName(package, search.sourcePaths, search.classPaths, {}))
        if (entry.isClass)
            names.emplace(entry.name, true);
}

// What "new" may name at a place: the source's own classes, its single-type
// imports, and the classes of its package and of its on-demand imports
// (java.lang among them).
CJavaTypeAnswer ClassNamesInScope(CTypeSearch& search, int line, int column)
{
    // The name is empty because the parse is wanted for the declared classes and the import scope,
    // not for a variable's type.
    CJavaVariableTypeListener listener(search.editor.path, QString(), line, column, search.source.Bytes(),
        search.sourcePaths, search.classPaths, search.guard);
    listener.Parse();
    std::map<QString, bool> names;
    // Names are cut to their simple form, as they would be typed after "new". A class met again
    // through an import or a package adds no second entry.
    for (const QString& declared : listener.DeclaredClasses())
        names.emplace(SimpleName(declared), true);
    const CJavaImportScope& scope = listener.ImportScope();
    for (const QString& import : scope.SingleImports())
        names.emplace(SimpleName(import), true);
    AddClassesOfPackage(names, scope.Package(), search);
    for (const QString& package : scope.OnDemandImports())
        AddClassesOfPackage(names, package, search);
    return NameList(u"new"_s, names);
}

// Whether a folder's name can name a package: a Java identifier, no keyword.
bool IsPackageName(const QString& name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_' || name[0] == u'$'))
        return false;
    const auto isPart = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    // A folder such as "META-INF" fails on the hyphen, and one called "new" fails as a keyword;
    // neither could appear in an import.
    return std::all_of(name.begin(), name.end(), isPart) && LookupJavaKeyword(name.toUtf8()) == 0;
}

// The packages an import begins with: folders that can be packages and hold
// a class somewhere below them.
CJavaTypeAnswer TopLevelPackages(const CTypeSearch& search)
{
    std::map<QString, bool> names;
    for (const CClassNameEntry& entry :
        CompleteClassName(QString(), search.sourcePaths, search.classPaths, {})) {
        // The name tests come first, so the search for classes below a folder runs just for
        // folders that could be packages.
        if (!entry.isClass && IsPackageName(entry.name)
            && PackageHoldsClasses(entry.name, search.sourcePaths, search.classPaths, {}))
            names.emplace(entry.name, false);
    }
    return NameList(QString(), names);
}

// Whether a statement so far is the start of an import with no name yet.
bool IsBareImport(const QString& statementText)
{
    static const QRegularExpression bare(u"^\\s*import(\\s+static)?\\s*$"_s);
    // "import" and "import static " match; "import java" does not, since a name has begun.
    return bare.match(statementText).hasMatch();
}

// Resolves the first name at the caret's place, then looks up each further name as a member of the
// type found so far. For "a.b.c" that is the type of a, the type of b in that class, and the type
// of c in the next. A member that cannot be resolved ends the walk with no answer, while an empty
// chain without a result gives an error answer with a message.
std::optional<CJavaTypeAnswer> TypeOfChain(QStringList chain, CTypeSearch& search, int line, int column)
{
    if (chain.isEmpty()) {
        if (const std::optional<CJavaFoundType> found = RunVariableListener(search, QString(), line, column))
            return Answer(found->type, CJavaTypeAnswer::Kind::Member);
        return Answer(u"No variable found to lookup."_s, CJavaTypeAnswer::Kind::Error);
    }
    QString first = chain.takeFirst();
    bool member = false;
    // For "new" and "Foo" the lookup is for Foo, and the flag makes the answer a member, since the
    // expression is an object and not the class itself. A lone "new" is left as an ordinary first
    // name.
    if (first == u"new" && !chain.isEmpty()) {
        first = chain.takeFirst();
        member = true;
    }
    CJavaVariableTypeListener listener(search.editor.path, first, line, column, search.source.Bytes(),
        search.sourcePaths, search.classPaths, search.guard);
    listener.Parse();
    std::optional<CJavaFoundType> found = listener.GetFoundType();
    // A type equal to the name itself tells nothing new, so it is treated like no result. The
    // first name was taken off the chain and must be put back before the whole is tried as a class
    // or package.
    if (!found || found->type.isEmpty() || found->type == first)
        return ResolveChainAsClassOrPackage(QStringList { first } + chain, search);
    while (!chain.isEmpty()) {
        const QString name = chain.takeFirst();
        found = MemberTypeOf(found->type, name, listener, search);
        if (!found || found->type.isEmpty())
            return std::nullopt;
        // The member's type may be written in short form; the next step and the final answer need
        // the name it resolves to.
        found->type = listener.ImportScope().ResolveTypeName(found->type).name;
    }
    // The answer is a class when the last name found is itself a type and no "new" came before;
    // otherwise it is a value of that type.
    return Answer(
        found->type, found->isType && !member ? CJavaTypeAnswer::Kind::Class : CJavaTypeAnswer::Kind::Member);
}

} // namespace

QString JavaTypeKindText(CJavaTypeAnswer::Kind kind)
{
    // There is no default branch: Error leaves the switch and shares the final return, which also
    // gives any other value a text.
    switch (kind) {
    case CJavaTypeAnswer::Kind::Class:
        return u"class"_s;
    case CJavaTypeAnswer::Kind::Member:
        return u"member"_s;
    case CJavaTypeAnswer::Kind::List:
        return u"list"_s;
    case CJavaTypeAnswer::Kind::Error:
        break;
    }
    return u"error"_s;
}

QStringList WithPlatformClasses(QStringList classPaths)
{
    // Empty entries are dropped first. The given paths then keep their place ahead of the
    // additional ones and the JDK's archives.
    classPaths.removeAll(QString());
    return WithExtraClassPaths(classPaths) + PlatformClassArchives();
}

// Lists a class's members from source where possible and from its compiled class otherwise. The
// query's source file is used when it exists; if not, one is searched for from the editor's place.
// An empty optional means the compiled class could not be found or read, while an empty list means
// it was read but no member fits the query.
std::optional<std::vector<CJavaMemberToken>> GetClassMembers(
    const CJavaEditorText& editor, const CJavaMembersQuery& query)
{
    Trace(u"Java.getClassMembers(\""_s + query.className + u"\")\r\n"_s);
    QString sourceFile = query.sourceFile;
    QString start;
    QStringList sourcePaths;
    if (sourceFile.isEmpty() || !QFileInfo(sourceFile).isFile()) {
        start = QFileInfo(editor.path).absolutePath();
        sourcePaths = BuildSourcePathList(editor.path, query.projectFolders) + query.sourcePaths;
        sourceFile = FindClassSourceFile(query.className, query.projectFolders, sourcePaths, query.classPath);
        sourcePaths << query.classPaths;
    } else {
        start = QFileInfo(sourceFile).absolutePath();
        sourcePaths = BuildSourcePathList(sourceFile, query.projectFolders) + query.sourcePaths;
    }
    TracePaths(u"Java.getClassMembers"_s, sourcePaths, query.classPaths);
    // The editor's text may hold what is not saved yet; the file counts as
    // the editor's own by its identity (a link to it is the same file, a name
    // that differs in case another).
    const bool editorsOwn = sourceFile.isEmpty() || PathHelpers::IsSameFile(sourceFile, editor.path);
    // With no source file found the editor's text is still tried, as it may declare the class. A
    // file that cannot be read gives an empty text, which leads on to the compiled class.
    const QString text = editorsOwn ? editor.text : ReadJavaSourceFile(sourceFile).value_or(QString());
    if (!text.isEmpty()) {
        CJavaMembersListener listener(
            query.className, text, MemberOptions(query), sourcePaths, WithPlatformClasses(query.classPaths));
        listener.Parse();
        std::vector<CJavaMemberToken> members = listener.Members();
        // No members here may just mean that this text does not declare the class, so the compiled
        // class gets its turn.
        if (!members.empty()) {
            // Java gives a class that declares no constructor a default one, which no source text
            // shows. It is added when the query asks for constructors.
            if (!listener.MetConstructor() && (query.options & JavaMemberOption::Constructors))
                members.push_back({ query.className + u"()"_s, u"constructor"_s, JavaModifier::Public });
            Trace(u"Java.getClassMembers - found members for "_s + query.className + u"\r\n"_s);
            return members;
        }
    }
    return CompiledClassMembers(query, start);
}

// Resolves a single name as seen from the end of the text, for callers that have no caret
// position. Failure comes back as an Error answer, so the result can be used without testing for
// absence.
CJavaTypeAnswer GetVariableTypeOfName(const CJavaEditorText& editor, const QString& name,
    const QStringList& sourcePaths, const QStringList& classPaths)
{
    Trace(u"Java.getVariableType look for variable \""_s + name + u"\"\r\n"_s);
    CTypeSearch search { editor, CJavaSourceText(editor.text), sourcePaths, WithPlatformClasses(classPaths),
        {} };
    TracePaths(u"Java.getVariableType"_s, search.sourcePaths, search.classPaths);
    const QStringList lines = editor.text.split(u'\n');
    const int lastLine = int(lines.size());
    const int column = search.source.ByteColumn(lastLine, int(lines.last().size()));
    CJavaVariableTypeListener listener(editor.path, name, lastLine, column, search.source.Bytes(),
        search.sourcePaths, search.classPaths, search.guard);
    listener.Parse();
    if (const std::optional<CJavaFoundType> found = listener.GetFoundType(); found && !found->type.isEmpty())
        return Answer(
            found->type, found->isType ? CJavaTypeAnswer::Kind::Class : CJavaTypeAnswer::Kind::Member);
    return Answer(u"Syntax error"_s, CJavaTypeAnswer::Kind::Error);
}

// Finds the type of the selected text or, without a selection, of the expression that ends at the
// caret. Incoming lines and characters count from 0. The text before the caret decides the kind of
// lookup: class names, top-level packages or a chain of names.
std::optional<CJavaTypeAnswer> GetVariableTypeAt(const CJavaEditorText& editor, int startLine,
    int startCharacter, int endLine, int endCharacter, const QStringList& sourcePaths,
    const QStringList& classPaths)
{
    CTypeSearch search { editor, CJavaSourceText(editor.text), sourcePaths, WithPlatformClasses(classPaths),
        {} };
    const qsizetype start = TextOffset(editor.text, startLine, startCharacter);
    const qsizetype end = TextOffset(editor.text, endLine, endCharacter);
    QStringList chain;
    QString statementText;
    // A selection becomes one entry, trimmed but not split at its dots. When the end is not after
    // the start, the end is taken as the caret.
    if (end > start) {
        chain << editor.text.mid(start, end - start).trimmed();
    } else {
        const std::optional<qsizetype> statement = FindStatementStart(editor.text, end);
        // The position returned lies just before the statement, hence the step of one. Without a
        // statement the text is taken from its beginning and the chain stays empty, which still
        // lets a bare "import" be recognised.
        const qsizetype from = statement ? *statement + 1 : 0;
        statementText = editor.text.mid(from, end - from);
        if (statement)
            chain = BuildNameChain(statementText);
    }
    Trace(u"Java.getVariableType find type for variable \""_s + chain.join(u'.') + u"\"\r\n"_s);
    TracePaths(u"Java.getVariableType"_s, search.sourcePaths, search.classPaths);
    const int line = startLine + 1;
    // Measured from the clamped offset, so a character past the line's end counts as the line's
    // end.
    const int character = int(end - TextOffset(editor.text, endLine, 0));
    const int column = search.source.ByteColumn(line, character);
    // Right after "new" the class names in scope, right after "import" the
    // top-level packages; what follows a name is its chain's.
    const std::optional<CJavaTypeAnswer> result = chain == QStringList { u"new"_s }
        ? ClassNamesInScope(search, line, column)
        : chain.isEmpty() && IsBareImport(statementText) ? TopLevelPackages(search)
                                                         : TypeOfChain(chain, search, line, column);
    if (result) {
        const QString kind = JavaTypeKindText(result->kind);
        const bool error = result->kind == CJavaTypeAnswer::Kind::Error;
        Trace(u"Java.getVariableType - "_s + (error ? u"error: "_s : u"found type: "_s) + kind + u' '
            + result->key + u"\r\n"_s);
    }
    return result;
}

// Tells whether a class file belongs to a source by its base name, nested classes included. The
// name must end exactly at the first "$" or, without one, at the last dot: for "Foo", both
// "Foo.class" and "Foo$Bar.class" fit, while "FooBar.class" has its mark at 6 instead of 3 and
// does not.
bool IsClassFileOf(const QString& path, const QString& baseName)
{
    const QString name = path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
    qsizetype mark = name.indexOf(u'$');
    if (mark < 0)
        mark = name.lastIndexOf(u'.');
    return mark == baseName.size() && name.startsWith(baseName);
}

// Finds which class compiled from a source holds a line. It locates the class named after the
// file, then asks the class files beside it, nested ones included, and stops at the first that
// claims the line. Needed because the code of a nested class is in a class file of its own.
CJavaClassOfLine GetClassnameForSource(
    int line, const QString& sourceFile, const QString& package, const QStringList& classPaths)
{
    const QFileInfo source(sourceFile);
    const QString baseName = source.completeBaseName();
    const QString packagePath = QString(package).replace(u'.', u'/');
    // For "Foo.java" in package "a.b" this gives "a/b/Foo", the form of archive entries; the class
    // lookup gets it with dots. In the default package it is the bare "Foo".
    const QString relative = (packagePath.isEmpty() ? QString() : packagePath + u'/') + baseName;
    const std::optional<CClassLocation> location = LocateClassFile(
        QString(relative).replace(u'/', u'.'), SearchPath(source.absolutePath(), classPaths));
    if (!location)
        return {};
    QString found;
    // Stores the name as a side effect when the line is found, so a true result also means that
    // found is set.
    const auto holdsLine = [&](const CJavaClassFile& classFile) {
        if (std::optional<QString> name = classFile.FindClassForLine(line)) {
            found = *name;
            return true;
        }
        return false;
    };
    CJavaClassFile classFile;
    if (location->archive) {
        // In an archive the located class is asked first, and its entries are gone through just
        // when it cannot be read or does not hold the line.
        if (!ReadClassAt(*location, classFile) || !holdsLine(classFile)) {
            for (const QString& entry : location->archive->EntryNames()) {
                // The prefix keeps to the package and the name. "a/FooBar.class" also begins with
                // "a/Foo", so IsClassFileOf has to sort it out.
                if (!entry.startsWith(relative) || !entry.endsWith(u".class"_s)
                    || !IsClassFileOf(entry, baseName))
                    continue;
                CJavaClassFile nested;
                const std::optional<QByteArray> bytes = location->archive->ReadEntry(entry);
                // An entry that cannot be read is passed over and the search goes on.
                if (bytes && nested.Read(*bytes) && holdsLine(nested))
                    break;
            }
        }
    } else {
        const QDir folder = QFileInfo(location->location).dir();
        // The pattern "Foo*.class" also lets "FooBar.class" through, hence the check that follows.
        // Sorting by name gives the files a set order, which matters because the first match wins.
        for (const QString& name : folder.entryList({ baseName + u"*.class"_s }, QDir::Files, QDir::Name)) {
            if (!IsClassFileOf(name, baseName))
                continue;
            Trace(u"Java.getClassnameForSource - checking path %1 for %2 classname:%3\r\n"_s.arg(
                folder.filePath(name), baseName, QString::number(line)));
            CJavaClassFile each;
            if (each.ReadFile(folder.filePath(name)) && holdsLine(each))
                break;
        }
    }
    // The true says that a class file was located; the name is still empty when no class held the
    // line.
    return { found, true };
}

// Gives the source file name recorded in the compiled class. The result is empty when the class is
// not found, cannot be read or carries no such name. The search has no start place, so it rests on
// the class paths.
QString GetSourcefileName(const QString& className, const QStringList& classPaths)
{
    const std::optional<CClassLocation> location
        = LocateClassFile(className, SearchPath(QString(), classPaths));
    CJavaClassFile classFile;
    if (!location || !ReadClassAt(*location, classFile))
        return {};
    return classFile.GetSourceFileName().value_or(QString());
}
