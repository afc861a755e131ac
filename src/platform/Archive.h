#pragma once

#include "platform/FileResult.h"
#include "platform/RuntimeClass.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QIODevice;

namespace platform {

// Damage found while reading an archive. Thrown by the reading functions and
// caught by Archive::Load (or by the caller's own entry point), never by Qt.
class ArchiveException : public std::runtime_error {
public:
    explicit ArchiveException(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString Message() const { return QString::fromStdString(what()); }
};

enum class ArchiveMode { Store, Load };

// Binary archive with the byte layout of the program's stored files:
// little-endian numbers, counts and string lengths with their escapes, strings
// in a byte form (all ASCII) or a UTF-16 form marked by 0xFF 0xFFFE, and
// objects with class tags, schemas and back-references. Reading is bounded:
// every length is checked against the bytes left, objects are created only for
// serializable classes in the registry (narrowed further by SetAllowedClasses)
// and nesting is limited, so a damaged file gives an ArchiveException, never
// a crash or a huge allocation. Objects own what they read, so an object whose
// own contents refer back to it (or to an object that contains it) would own
// itself and never be freed: such a reference is refused as damage. One
// thread at a time.
class Archive {
public:
    static constexpr int MaxObjectDepth = 200;

    // Storing appends to `buffer`; loading reads a copy of it.
    Archive(ArchiveMode mode, QByteArray* buffer);
    // Storing collects the bytes and writes them at Close; loading reads the
    // device from its current position to its end at once.
    Archive(ArchiveMode mode, QIODevice* device);
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive();

    // Reads `bytes` through `reader`, turning damage into a failed result.
    static FileResult Load(const QByteArray& bytes, const std::function<void(Archive&)>& reader);
    // Writes the collected bytes to the device (storing on a device only).
    FileResult Close();

    bool IsLoading() const noexcept { return m_mode == ArchiveMode::Load; }
    bool IsStoring() const noexcept { return m_mode == ArchiveMode::Store; }
    qsizetype BytesLeft() const noexcept { return m_input.size() - m_position; }
    bool AtEnd() const noexcept { return BytesLeft() == 0; }

    void WriteByte(quint8 value);
    void WriteWord(quint16 value);
    void WriteDword(quint32 value);
    void WriteLong(qint32 value) { WriteDword(static_cast<quint32>(value)); }
    void WriteInt(int value) { WriteDword(static_cast<quint32>(value)); }
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    void WriteRaw(QByteArrayView bytes);
    void WriteCount(quint32 count);
    void WriteString(QStringView text);
    // Null writes the null tag; an object written before becomes a reference.
    void WriteObject(const Object* object);
    // A class tag alone, with no object after it: formats that write a class
    // tag and then the fields themselves (the table numbers the class only).
    void WriteClassTag(const RuntimeClass& runtimeClass) { WriteClass(runtimeClass); }
    // Whether the object is being written right now (its Serialize is on the
    // stack): a reference to it from its own contents could not be read back.
    bool IsStoringObject(const Object* object) const;

    quint8 ReadByte();
    quint16 ReadWord();
    quint32 ReadDword();
    qint32 ReadLong() { return static_cast<qint32>(ReadDword()); }
    int ReadInt() { return static_cast<int>(ReadDword()); }
    float ReadFloat();
    double ReadDouble();
    bool ReadBool() { return ReadByte() != 0; }
    QByteArray ReadRaw(qsizetype size);
    // The count is refused when `minimumItemSize` bytes per item do not fit.
    quint32 ReadCount(qsizetype minimumItemSize = 1);
    QString ReadString();
    // Null for the null tag. With `expected`, the object must be of that kind.
    // A back-reference returns the object read earlier.
    std::shared_ptr<Object> ReadObject(const RuntimeClass* expected = nullptr);
    template <class T> std::shared_ptr<T> ReadObjectOf(const RuntimeClass& expected)
    {
        return std::static_pointer_cast<T>(ReadObject(&expected));
    }

    // Reads a class tag written by WriteClassTag: a new class record or a
    // class read before. An object reference, or a class outside `expected`
    // or the allowed classes, is damage.
    const RuntimeClass& ReadClassTag(const RuntimeClass* expected = nullptr);

    // While an object is being read: the schema stored in the file for its
    // class (differs from the class's own only for versionable classes).
    quint32 ObjectSchema() const noexcept { return m_objectSchema; }
    // Restricts object creation to these classes (and their registered bases
    // stay refused unless listed). Without a call, every serializable class in
    // the registry is allowed.
    void SetAllowedClasses(std::vector<const RuntimeClass*> classes);

    [[noreturn]] void Fail(const QString& message) const;

private:
    struct LoadedClass {
        const RuntimeClass* runtimeClass;
        quint16 schema;
    };
    struct LoadEntry {
        std::shared_ptr<Object> object; // null for class entries and the null tag
        std::optional<LoadedClass> loadedClass;
        bool finished = true; // false while the object's own fields are being read
    };

    void Require(qsizetype size) const;
    void WriteClass(const RuntimeClass& runtimeClass);
    void WriteIndexTag(quint32 index, quint32 bigFlag, quint16 smallFlag);
    quint64 ReadStringLength(bool& wide);
    const LoadEntry* ReadClassOrReference(quint32& objectIndex);
    const RuntimeClass& LoadClassRecord(quint16& schema);
    bool IsAllowed(const RuntimeClass& runtimeClass) const;
    void Append(quint32 size, const void* data);
    // Fixed-size integers in the stored little-endian order; reading one past the end fails.
    template <class T> T ReadLittleEndian();
    template <class T> void WriteLittleEndian(T value);

    ArchiveMode m_mode;
    QByteArray* m_outputBuffer = nullptr;
    QIODevice* m_device = nullptr;
    QByteArray m_output; // bytes collected for a device
    QByteArray m_input; // loading: the whole input
    qsizetype m_position = 0; // loading: 0 <= m_position <= m_input.size()
    QString m_deviceError;

    // Storing: classes and objects already written, by map index (1-based,
    // shared between classes and objects as the format numbers them).
    std::unordered_map<const RuntimeClass*, quint32> m_storedClasses;
    std::unordered_map<const Object*, quint32> m_storedObjects;
    std::vector<const Object*> m_storing; // the objects whose Serialize is running, outermost first
    quint32 m_storeCount = 1;
    // Loading: index 0 is the null tag.
    std::vector<LoadEntry> m_loaded;
    std::optional<std::unordered_set<const RuntimeClass*>> m_allowed;
    quint32 m_objectSchema = 0;
    int m_depth = 0;
};

} // namespace platform
