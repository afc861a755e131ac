/*
 * Finds the type of a class's member by going to where the class is stored and, for class files,
 * climbing its super types. FindMemberType locates the class and hands over to
 * FindMemberTypeInLocation, which picks class-file reading or source parsing by the kind of
 * location; the class-file branch then calls FindMemberType again for the super types. One guard
 * is passed through the whole recursion, and a search it refuses counts as a member not found, so
 * the caller goes on to its next super type.
 */
#include "java/lookup/JavaMemberLookup.h"

#include "java/classes/ClassPathSearch.h"
#include "java/classes/JavaClassFile.h"
#include "java/lookup/JavaImportScope.h"
#include "java/lookup/JavaSourceText.h"
#include "java/lookup/JavaVariableTypeListener.h"

using namespace Qt::StringLiterals;

bool CJavaLookupGuard::Enter(const QString& key)
{
    // With MaxDepth at 24, a 25th nested search is refused. A refused key is not added, so Leave
    // must follow only an Enter that returned true.
    if (m_open.size() >= MaxDepth || m_open.contains(key))
        return false;
    m_open << key;
    return true;
}

void CJavaLookupGuard::Leave(const QString& key)
{
    m_open.removeOne(key);
}

namespace {

// Holds a key in the guard for the length of one scope, so that each return path of a search
// releases it.
class CGuardedSearch {
public:
    CGuardedSearch(CJavaLookupGuard& guard, QString key)
        : m_guard(guard)
        , m_key(std::move(key))
        , m_entered(guard.Enter(m_key))
    {
    }
    ~CGuardedSearch()
    {
        // A refused search must not call Leave: when the key was refused as already open, that
        // would remove the entry of the outer search still running.
        if (m_entered)
            m_guard.Leave(m_key);
    }
    CGuardedSearch(const CGuardedSearch&) = delete;
    CGuardedSearch& operator=(const CGuardedSearch&) = delete;
    bool Entered() const noexcept { return m_entered; }

private:
    // Members are initialised in this order, and m_entered calls Enter with the other two, so it
    // has to stay last.
    CJavaLookupGuard& m_guard;
    QString m_key;
    bool m_entered;
};

std::optional<CJavaFoundType> MemberOfClassFile(const CJavaClassFile& classFile, const QString& memberName,
    const CJavaImportScope& scope, CJavaLookupGuard& guard)
{
    // The second value tells whether the member's name also resolves as a class in the scope; it
    // does not depend on the type found.
    if (std::optional<QString> type = classFile.GetMemberType(memberName))
        return CJavaFoundType { *type, scope.ResolveTypeName(memberName).found };
    // Members a class inherits are declared in its super types' files.
    QStringList superTypes = classFile.GetInterfaceNames();
    // The super class goes in front, so its members win over those of an interface with the same
    // name.
    if (const QString superClass = classFile.GetSuperClassName(); !superClass.isEmpty())
        superTypes.prepend(superClass);
    for (const QString& superType : std::as_const(superTypes)) {
        if (std::optional<CJavaFoundType> found = FindMemberType(superType, memberName, scope, guard))
            return found;
    }
    return std::nullopt;
}

std::optional<CJavaFoundType> MemberOfSource(const QString& path, const QString& className,
    const QString& memberName, const CJavaImportScope& scope, CJavaLookupGuard& guard)
{
    const std::optional<QString> text = ReadJavaSourceFile(path);
    if (!text)
        return std::nullopt;
    CJavaMemberTypeListener listener(
        scope.SourceFolders(), text->toUtf8(), memberName, scope.ClassPath(), className, guard);
    listener.Parse();
    std::optional<CJavaFoundType> found = listener.GetFoundType();
    // The listener can answer with an empty type; it is turned into no answer so that a caller
    // trying several super types does not stop at it.
    if (found && found->type.isEmpty())
        return std::nullopt;
    return found;
}

} // namespace

std::optional<CJavaFoundType> FindMemberTypeInLocation(const QString& location, const QString& className,
    const QString& memberName, const CJavaImportScope& scope, CJavaLookupGuard& guard)
{
    if (location.isEmpty() || className.isEmpty() || memberName.isEmpty())
        return std::nullopt;
    // The member's name is part of the key, so a nested search for another member of the same
    // class is allowed, while the same member in the same place is refused.
    const CGuardedSearch search(guard, location + u'#' + className + u'#' + memberName);
    if (!search.Entered())
        return std::nullopt;
    CJavaClassFile classFile;
    if (IsClassArchiveElement(location)) {
        // Archive entries use slashes: "a.b.C" is looked up as "a/b/C.class".
        const QString entry = QString(className).replace(u'.', u'/') + u".class"_s;
        const std::optional<CClassLocation> found = LocateInClassPathElement(location, entry);
        if (!found || !ReadClassAt(*found, classFile))
            return std::nullopt;
        return MemberOfClassFile(classFile, memberName, scope, guard);
    }
    if (location.endsWith(u".class"_s)) {
        if (!classFile.ReadFile(location))
            return std::nullopt;
        return MemberOfClassFile(classFile, memberName, scope, guard);
    }
    return MemberOfSource(location, className, memberName, scope, guard);
}

std::optional<CJavaFoundType> FindMemberType(const QString& className, const QString& memberName,
    const CJavaImportScope& scope, CJavaLookupGuard& guard)
{
    // When no file is found the location is empty, which FindMemberTypeInLocation answers with
    // nothing.
    return FindMemberTypeInLocation(scope.LocateClassFile(className), className, memberName, scope, guard);
}
