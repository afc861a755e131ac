#pragma once

#include <QString>
#include <QStringList>

// What a Java source says about the names it uses, and where their files
// are: its package and imports as a parse reads them, its source folders and
// its class path. The factor, variable-type and member listeners resolve type
// names through it, so that one set of rules serves all three. A class-path
// element is a folder or an archive (".jar", ".zip", ".jmod"). One parse's
// thread.
class CJavaImportScope {
public:
    CJavaImportScope(QStringList sourceFolders, QStringList classPath);

    void SetPackage(const QString& package) { m_package = package; }
    void AddImport(const QString& name) { m_singleImports << name; }
    void AddImportOnDemand(const QString& package);

    const QString& Package() const noexcept { return m_package; }
    const QStringList& SourceFolders() const noexcept { return m_sourceFolders; }
    const QStringList& ClassPath() const noexcept { return m_classPath; }
    // "java.lang" first, then the source's own in order.
    const QStringList& OnDemandImports() const noexcept { return m_onDemandImports; }
    const QStringList& SingleImports() const noexcept { return m_singleImports; }

    // The package, ".", and the name, unless the name holds a "." or the
    // source declares no package.
    QString QualifiedName(const QString& name) const;

    struct Resolution {
        QString name;
        bool found = false;
    };
    // A type name as a qualified name: array brackets dropped, a dotted name
    // taken as it is, then the source's own package (or, with
    // `declaredClasses`, its classes), the single-type imports and the
    // on-demand imports in order; the name as written when nothing has it.
    Resolution ResolveTypeName(const QString& name, const QStringList* declaredClasses = nullptr) const;

    // The file of a class given by a relative source path ("a/b/C.java"): the
    // source in the first source folder that has it, else the first
    // class-path element that holds its class file (the folder's file or the
    // archive). Empty when there is none.
    QString FindClassFile(const QString& relativeSource) const;
    // The file of a class named simply or with dots, through the imports.
    QString LocateClassFile(const QString& className) const;

private:
    QString FindInFolder(const QString& folder, const QString& relative) const;

    QStringList m_sourceFolders;
    QStringList m_classPath;
    QStringList m_onDemandImports { QStringLiteral("java.lang") };
    QStringList m_singleImports; // in source order
    QString m_package;
};

// "a.b.C" as "a/b/C.java".
QString RelativeSourcePath(const QString& className);
// The text after the last '.', the whole text without one.
QString SimpleName(const QString& dottedName);
