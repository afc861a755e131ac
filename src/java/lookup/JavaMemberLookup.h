#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class CJavaImportScope;

// The type a lookup found for a name: a type name (empty when none) and
// whether the name itself names a class rather than a variable.
struct CJavaFoundType {
    QString type;
    bool isType = false;
};

// The lookups of one completion request, which nest: a member of a class
// is looked for in its source (whose own class end asks its super class) or
// in its class file, and so on up the super classes. The guard keeps a class
// from being searched again inside its own search (a source whose types
// extend each other, a class that imports itself) and bounds the nesting,
// so that no source makes the chain endless. One request's thread.
class CJavaLookupGuard {
public:
    static constexpr int MaxDepth = 24;

    // False when the key is being searched already or the chain is full.
    bool Enter(const QString& key);
    void Leave(const QString& key);

private:
    QStringList m_open; // the keys of the searches in progress, outermost first
};

// The type of a member of a class read from one location: a Java source
// (parsed for the member, up its super classes), a class file, or an
// archive holding the class's file. A class file's member not declared in
// the class is looked for in its super class and interfaces. `scope` gives
// the source folders and class path, and decides whether the member's name
// is a class.
std::optional<CJavaFoundType> FindMemberTypeInLocation(const QString& location, const QString& className,
    const QString& memberName, const CJavaImportScope& scope, CJavaLookupGuard& guard);
// The same after finding the class's file through the scope's imports.
std::optional<CJavaFoundType> FindMemberType(const QString& className, const QString& memberName,
    const CJavaImportScope& scope, CJavaLookupGuard& guard);
