#pragma once

#include <QSet>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

// One member of a type as completion lists it: its kind ("method",
// "field", "constructor" or "super"), its text, its modifier bits and, for a
// member of a source, its 0-based line and column there.
struct DotNetMember {
    QString kind;
    QString text;
    unsigned attributes = 0;
    int line = 0;
    int column = 0;

    bool operator==(const DotNetMember&) const = default;
};

// What a members listing selects: modifier masks (a member is listed when
// its bits share something with `include` and nothing with `exclude`), the
// kinds of member, and how parameter lists read.
struct CSharpMemberFilter {
    unsigned include = 0;
    unsigned exclude = 0;
    bool wantFields = false;
    bool wantMethods = false;
    bool wantConstructors = false;
    bool showParameterTypes = false;
    bool showParameterNames = false;
};

// The .NET type information for C# completion: the types of "mscorlib" and
// of any assembly loaded later, by full name, and the members of one of
// them. The Mono runtime answers in a helper process of its own, started at
// the first query, so the runtime's signal handlers and any crash of it stay
// out of the program. Without Mono (or when the helper fails) every query
// answers "no". Assemblies are read by their metadata only: none of their
// code runs. Queries may come from any thread; one lock serialises them
// with Reload, which starts the helper over.
class CDotNetTypeInfo {
public:
    // `helperPath`: the helper program (tavelin-dotnet-info beside the
    // program's library when empty).
    explicit CDotNetTypeInfo(QString helperPath = {});
    ~CDotNetTypeInfo();
    CDotNetTypeInfo(const CDotNetTypeInfo&) = delete;
    CDotNetTypeInfo& operator=(const CDotNetTypeInfo&) = delete;

    // An assembly by display name ("System.Xml") or file path. Directories,
    // unreadable files and files over MaxAssemblyBytes are refused.
    bool LoadAssembly(const QString& name);
    // Starts over with only "mscorlib" loaded.
    void Reload();
    bool HasType(const QString& fullName);
    // Appends the members of `typeName` that the masks and flags select;
    // properties and events by their names, without their accessor methods.
    void ListMembers(const QString& typeName, unsigned include, unsigned exclude, bool wantFields,
        bool wantMethods, bool wantConstructors, bool showParameterTypes, bool showParameterNames,
        std::vector<DotNetMember>& result);

    // The full name of the type that the field, property or method
    // `memberName` of `typeName` (public, static or not) gives: the next
    // step of a member chain. Empty when there is no such member or its
    // type is not known.
    QString MemberType(const QString& typeName, const QString& memberName);

    // Whether the runtime answered (starts the helper when it has not run).
    bool HasRuntime();

    static constexpr qint64 MaxAssemblyBytes = qint64(256) << 20;

private:
    struct Helper;
    // Sends one request and reads its answer up to the line `last` (or the
    // first line when empty); false when the helper failed, which ends it.
    bool Ask(const QByteArray& request, const QByteArray& last, QList<QByteArray>& lines);
    bool EnsureStarted();
    // A type as a member's text names it, as a loaded type's full name;
    // empty when it names none.
    QString KnownTypeName(QString text);
    void Stop();

    const QString m_helperPath;
    std::mutex m_mutex; // guards everything below
    std::unique_ptr<Helper> m_helper;
    bool m_noRuntime = false; // the helper said Mono is missing; not asked again until Reload
    QSet<QString> m_loaded; // names LoadAssembly loaded since the helper started
};

// The program's one instance, made at start-up; null before.
CDotNetTypeInfo* DotNetTypeInfo();
// Makes the program's instance; it stays the program's until destroyed.
std::unique_ptr<CDotNetTypeInfo> CreateDotNetTypeInfo();
