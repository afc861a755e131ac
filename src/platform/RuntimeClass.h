#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform {

class Archive;
class Object;

// The class record of a program object: its name as stored in archives and
// used for create-by-class, its schema, its base (for IsKindOf) and how to make
// an empty one. Records are static objects defined beside their class and live
// for the whole process. A class whose schema is NotSerializable can be
// created by name but never loaded from an archive.
struct RuntimeClass {
    static constexpr quint32 NotSerializable = 0xFFFF;
    // Set in `schema` when objects accept older schemas: the archive then hands
    // the stored schema to Serialize (Archive::ObjectSchema) instead of refusing.
    static constexpr quint32 VersionableSchema = 0x80000000u;

    const char* className = nullptr;
    quint32 schema = NotSerializable;
    const RuntimeClass* base = nullptr;
    std::unique_ptr<Object> (*create)() = nullptr; // null for abstract classes

    QString Name() const { return QString::fromLatin1(className); }
    quint16 StoredSchema() const noexcept { return static_cast<quint16>(schema & 0xFFFFu); }
    bool IsVersionable() const noexcept { return (schema & VersionableSchema) != 0; }
    bool IsSerializable() const noexcept { return StoredSchema() != NotSerializable && create != nullptr; }
    bool IsDerivedFrom(const RuntimeClass& other) const noexcept;
    std::unique_ptr<Object> CreateObject() const;
};

// Root of the program objects that have a class record: archive objects and
// script-creatable objects. Owner and thread are those of the concrete class.
class Object {
public:
    virtual ~Object() = default;
    virtual const RuntimeClass& GetRuntimeClass() const = 0;
    // Writes or reads the object's fields; Archive::IsLoading tells which.
    virtual void Serialize(Archive& archive);
    bool IsKindOf(const RuntimeClass& runtimeClass) const noexcept
    {
        return GetRuntimeClass().IsDerivedFrom(runtimeClass);
    }
};

// Process-wide lookup of class records by name (exact, as archives store
// them). Registration happens at static initialisation or start-up; lookups
// may come from any thread.
class RuntimeClassRegistry {
public:
    static RuntimeClassRegistry& Instance();

    // False when another record already holds the name.
    bool Register(const RuntimeClass& runtimeClass);
    const RuntimeClass* Find(QStringView className) const;
    QStringList Names() const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, const RuntimeClass*> m_classes; // guarded by m_mutex
};

// Registers a record when a static object of this type is constructed:
//   static const platform::RegisterRuntimeClass registerFoo(CFoo::classCFoo);
struct RegisterRuntimeClass {
    explicit RegisterRuntimeClass(const RuntimeClass& runtimeClass)
    {
        RuntimeClassRegistry::Instance().Register(runtimeClass);
    }
};

// Makes a create function for a default-constructible class.
template <class T> std::unique_ptr<Object> CreateRuntimeObject()
{
    return std::make_unique<T>();
}

} // namespace platform
