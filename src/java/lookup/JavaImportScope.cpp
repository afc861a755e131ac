/*
 * Works out which qualified name a type name in a Java source stands for, and which file or
 * archive holds that class. Both answers depend on the package and imports collected so far, so
 * the same name can resolve differently later in a parse. Candidate names are turned into relative
 * source paths and tested by whether a file exists, with source folders tried before the class
 * path.
 */
#include "java/lookup/JavaImportScope.h"

#include "java/classes/ClassPathSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString RelativeSourcePath(const QString& className)
{
    return QString(className).replace(u'.', u'/') + u".java"_s;
}

QString SimpleName(const QString& dottedName)
{
    // Without a dot lastIndexOf gives -1, so mid(0) returns the whole text.
    return dottedName.mid(dottedName.lastIndexOf(u'.') + 1);
}

CJavaImportScope::CJavaImportScope(QStringList sourceFolders, QStringList classPath)
    : m_sourceFolders(std::move(sourceFolders))
    , m_classPath(std::move(classPath))
{
}

void CJavaImportScope::AddImportOnDemand(const QString& package)
{
    // The list starts with java.lang, so a source that imports java.lang.* itself does not have
    // that package searched twice.
    if (!m_onDemandImports.contains(package))
        m_onDemandImports << package;
}

QString CJavaImportScope::QualifiedName(const QString& name) const
{
    if (name.contains(u'.') || m_package.isEmpty())
        return name;
    return m_package + u'.' + name;
}

CJavaImportScope::Resolution CJavaImportScope::ResolveTypeName(
    const QString& written, const QStringList* declaredClasses) const
{
    // Array dimensions and type arguments name no other class.
    const QString name = written.left(written.indexOf(QRegularExpression(u"[[<]"_s)));
    // "String[]" and "List<Foo>" have become "String" and "List" here; without a bracket indexOf
    // gives -1 and left(-1) keeps the whole text. A dotted name counts as found although no file
    // was looked for.
    if (name.isEmpty() || name.contains(u'.'))
        return { name, !name.isEmpty() };
    // A primitive type is no class: no file is looked for.
    static const QStringList Primitives { u"boolean"_s, u"byte"_s, u"char"_s, u"short"_s, u"int"_s, u"long"_s,
        u"float"_s, u"double"_s, u"void"_s };
    if (Primitives.contains(name))
        return { name, true };
    if (!m_package.isEmpty()) {
        const QString candidate = m_package + u'.' + name;
        // declaredClasses must hold qualified names, since the candidate with its package is what
        // is compared. A hit there saves the file search.
        if ((declaredClasses && declaredClasses->contains(candidate))
            || !FindClassFile(RelativeSourcePath(candidate)).isEmpty())
            return { candidate, true };
    } else if (!FindClassFile(name + u".java"_s).isEmpty()) {
        return { name, true };
    }
    // The import itself spells out the qualified name, so it is believed without a file: "import
    // a.b.Foo" resolves Foo to a.b.Foo even when no path holds it. An on-demand import names just
    // a package, so the loop after this one has to find a file.
    for (const QString& import : m_singleImports) {
        if (SimpleName(import) == name)
            return { import, true };
    }
    for (const QString& package : m_onDemandImports) {
        const QString candidate = package + u'.' + name;
        if (!FindClassFile(RelativeSourcePath(candidate)).isEmpty())
            return { candidate, true };
    }
    return { name, false };
}

QString CJavaImportScope::FindInFolder(const QString& folder, const QString& relative) const
{
    if (folder.isEmpty())
        return {};
    // Folders may be written with backslashes; they are unified first so that cleanPath and the
    // file name taken from the result work on one separator.
    const QString path = QDir::cleanPath(QString(folder).replace(u'\\', u'/') + u'/' + relative);
    const QFileInfo info(path);
    // The name on disk must match letter for letter, also on a file system
    // that ignores case: Foo.class is no class foo.
    if (!info.isFile() || !info.dir().entryList({ info.fileName() }, QDir::Files).contains(info.fileName()))
        return {};
    return path;
}

QString CJavaImportScope::FindClassFile(const QString& relativeSource) const
{
    for (const QString& folder : m_sourceFolders) {
        if (QString path = FindInFolder(folder, relativeSource); !path.isEmpty())
            return path;
    }
    // The 5 is the length of ".java": "a/b/C.java" becomes "a/b/C.class", and a path without that
    // ending just gets ".class" added.
    const QString classFile
        = relativeSource.chopped(relativeSource.endsWith(u".java"_s) ? 5 : 0) + u".class"_s;
    // The first element that has the class wins, archive or folder, as on
    // the Java VM's own class path. The JDK's modules hold no class outside a
    // package, so a name without one does not open them all.
    const bool inPackage = classFile.contains(u'/');
    for (const QString& element : m_classPath) {
        if (!inPackage && element.endsWith(u".jmod"_s))
            continue;
        if (IsClassArchiveElement(element)) {
            // The result is the archive's own path, not the entry's, so a caller has to look the
            // class up inside it again.
            if (ClassPathEntryExists(element, classFile))
                return element;
        } else if (QString path = FindInFolder(element, classFile); !path.isEmpty()) {
            return path;
        }
    }
    return {};
}

QString CJavaImportScope::LocateClassFile(const QString& className) const
{
    if (className.isEmpty())
        return {};
    if (className.contains(u'.'))
        return FindClassFile(RelativeSourcePath(className));
    // Unlike in ResolveTypeName, an import that matches by name but has no file does not end the
    // search; the on-demand packages and the bare name are still tried.
    for (const QString& import : m_singleImports) {
        if (SimpleName(import) == className)
            if (QString path = FindClassFile(RelativeSourcePath(import)); !path.isEmpty())
                return path;
    }
    for (const QString& package : m_onDemandImports) {
        if (QString path = FindClassFile(RelativeSourcePath(package + u'.' + className)); !path.isEmpty())
            return path;
    }
    return FindClassFile(className + u".java"_s);
}
