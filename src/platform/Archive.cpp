/*
 * Stores and loads values and whole object graphs as a little-endian byte stream. Storing appends
 * to the caller's buffer, or to an internal one that Close sends to the device; loading works on
 * input held entirely in memory. Reads pass through Require, and damaged input raises an
 * ArchiveException, which the static Load turns into a FileResult. Classes and objects share one
 * running number, by which later tags refer back to them. WriteObject and ReadObject must
 * therefore take numbers in exactly the same order.
 */
#include "platform/Archive.h"

#include "platform/TextCodec.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// The tags share one 16-bit space, with the top bit marking a class. Short indexes stay below
// 0x7FFF, so the largest class tag is 0xFFFE and cannot be mistaken for NewClassTag, nor the
// largest object tag, 0x7FFE, for the 0x7FFF that announces a 32-bit tag.
constexpr quint16 NullTag = 0x0000;
constexpr quint16 NewClassTag = 0xFFFF;
constexpr quint16 ClassTag = 0x8000;
constexpr quint16 BigObjectTag = 0x7FFF;
constexpr quint32 BigClassTag = 0x80000000u;
constexpr quint16 UnicodeMarker = 0xFFFE;
// Names must be shorter than this: the writer asserts it and the loader refuses longer ones.
constexpr int MaxClassNameLength = 64;

// The archive's error texts, in one place.
QString EndsEarlyText()
{
    return u"The file is damaged: it ends in the middle of its data."_s;
}
QString LengthText()
{
    return u"The file is damaged: a length is larger than the data left."_s;
}
QString UnknownClassText(const QString& name)
{
    return u"The file names a kind of object that cannot be loaded: \"%1\"."_s.arg(name);
}
QString SchemaText(const QString& name, unsigned stored, unsigned expected)
{
    return u"The file holds \"%1\" objects of version %2; this program reads version %3."_s.arg(name)
        .arg(stored)
        .arg(expected);
}
QString BadIndexText()
{
    return u"The file is damaged: it refers to an object or class it does not hold."_s;
}
QString WrongKindText()
{
    return u"The file is damaged: an object is not of the expected kind."_s;
}
QString DepthText()
{
    return u"The file is damaged: its objects are nested too deeply."_s;
}
QString CycleText()
{
    return u"The file is damaged: an object contains itself."_s;
}

// Restores a value when the scope ends, also through an exception.
template <class T> class Restore {
public:
    Restore(T& target, T newValue)
        : m_target(target)
        , m_old(target)
    {
        m_target = newValue;
    }
    ~Restore() { m_target = m_old; }
    // A copy would put the old value back a second time, perhaps after the target had changed
    // again.
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& m_target;
    T m_old;
};

} // namespace

// Loading takes its own QByteArray, so the caller's buffer is free afterwards. Storing keeps the
// pointer and appends after what the buffer already holds; the buffer must outlive the writing.
Archive::Archive(ArchiveMode mode, QByteArray* buffer)
    : m_mode(mode)
{
    if (IsLoading())
        m_input = *buffer;
    else
        m_outputBuffer = buffer;
}

Archive::Archive(ArchiveMode mode, QIODevice* device)
    : m_mode(mode)
{
    // Nothing reaches the device before Close, so it has to stay valid until then.
    if (IsStoring()) {
        m_device = device;
        return;
    }
    // Not thrown from the constructor: the message waits in m_deviceError until the first read,
    // where Require raises it.
    if (!device->isReadable())
        m_deviceError = u"The file cannot be read: %1"_s.arg(device->errorString());
    else
        m_input = device->readAll();
}

Archive::~Archive() = default;

// Bytes the reader leaves unread are no error. Exceptions other than the two caught here pass
// through to the caller.
FileResult Archive::Load(const QByteArray& bytes, const std::function<void(Archive&)>& reader)
{
    QByteArray copy = bytes;
    Archive archive(ArchiveMode::Load, &copy);
    try {
        reader(archive);
    } catch (const ArchiveException& error) {
        return FileResult::Failure(error.Message());
    } catch (const std::bad_alloc&) {
        return FileResult::Failure(u"The file is too large to load."_s);
    }
    return FileResult::Success();
}

// A storing archive on a device must be closed explicitly, as the destructor writes nothing. With
// a buffer, or when loading, there is nothing to do. Emptying the output after success keeps a
// second call from writing the data twice.
FileResult Archive::Close()
{
    if (!m_device)
        return FileResult::Success();
    const qint64 written = m_device->write(m_output);
    if (written != m_output.size())
        return FileResult::Failure(u"The file cannot be written: %1"_s.arg(m_device->errorString()));
    m_output.clear();
    return FileResult::Success();
}

// Does not return. Callers rely on that and go on to use the pointer or index they have just
// tested.
void Archive::Fail(const QString& message) const
{
    throw ArchiveException(message);
}

void Archive::Require(qsizetype size) const
{
    // Checked first, or an unreadable device would be reported as a file that ends early.
    if (!m_deviceError.isEmpty())
        Fail(m_deviceError);
    if (size < 0 || size > BytesLeft())
        Fail(EndsEarlyText());
}

void Archive::Append(quint32 size, const void* data)
{
    Q_ASSERT(IsStoring());
    QByteArray& out = m_outputBuffer ? *m_outputBuffer : m_output;
    out.append(static_cast<const char*>(data), size);
}

template <class T> void Archive::WriteLittleEndian(T value)
{
    const T stored = qToLittleEndian(value);
    Append(sizeof(T), &stored);
}

template <class T> T Archive::ReadLittleEndian()
{
    Require(sizeof(T));
    const T value = qFromLittleEndian<T>(m_input.constData() + m_position);
    // Moves on after the check has passed, so a read that fails leaves the position where it was.
    m_position += sizeof(T);
    return value;
}

void Archive::WriteByte(quint8 value)
{
    Append(1, &value);
}
void Archive::WriteWord(quint16 value)
{
    WriteLittleEndian(value);
}
void Archive::WriteDword(quint32 value)
{
    WriteLittleEndian(value);
}

void Archive::WriteFloat(float value)
{
    // The bit pattern travels as an integer, so the byte order is handled in one place and the
    // value comes back exactly.
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    WriteDword(bits);
}

void Archive::WriteDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    WriteLittleEndian(bits);
}

// Writes no length; the reader has to know the size from elsewhere.
void Archive::WriteRaw(QByteArrayView bytes)
{
    Append(quint32(bytes.size()), bytes.data());
}

// Short counts take two bytes, and 0xFFFF announces a longer one: 65534 is stored as FE FF, 65535
// as FF FF FF FF 00 00.
void Archive::WriteCount(quint32 count)
{
    if (count < 0xFFFF) {
        WriteWord(quint16(count));
        return;
    }
    WriteWord(0xFFFF);
    WriteDword(count);
}

// Pure ASCII is stored one byte per character, so "abc" becomes 03 61 62 63. Anything else gets
// the prefix FF FE FF and UTF-16 units, with the length counting units: a lone U+00E9 becomes FF
// FE FF 01 E9 00.
void Archive::WriteString(QStringView text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        WriteByte(0xFF);
        WriteWord(UnicodeMarker);
    }
    const auto length = quint64(text.size());
    if (length < 0xFF)
        WriteByte(quint8(length));
    else {
        WriteByte(0xFF);
        // The limit is 0xFFFE rather than 0xFFFF because a length of 0xFFFE in this place would
        // read as the Unicode marker. A length of 300 is stored as FF 2C 01; 65534 already takes
        // the 32-bit form.
        if (length < 0xFFFE)
            WriteWord(quint16(length));
        else {
            WriteWord(0xFFFF);
            WriteDword(quint32(length));
        }
    }
    if (ascii) {
        WriteRaw(text.toLatin1());
        return;
    }
    for (QChar c : text)
        WriteWord(c.unicode());
}

quint8 Archive::ReadByte()
{
    Require(1);
    return static_cast<quint8>(m_input[m_position++]);
}

quint16 Archive::ReadWord()
{
    return ReadLittleEndian<quint16>();
}
quint32 Archive::ReadDword()
{
    return ReadLittleEndian<quint32>();
}

float Archive::ReadFloat()
{
    const quint32 bits = ReadDword();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

double Archive::ReadDouble()
{
    const quint64 bits = ReadLittleEndian<quint64>();
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

QByteArray Archive::ReadRaw(qsizetype size)
{
    Require(size);
    const QByteArray bytes = m_input.mid(m_position, size);
    m_position += size;
    return bytes;
}

quint32 Archive::ReadCount(qsizetype minimumItemSize)
{
    quint64 count = ReadWord();
    if (count == 0xFFFF)
        count = ReadDword();
    // Stops a damaged count before the caller reserves memory for it: with 12 bytes left and items
    // of at least 4, more than 3 is refused. A minimum of 0 skips the check.
    if (minimumItemSize > 0 && count > quint64(BytesLeft() / minimumItemSize))
        Fail(LengthText());
    return quint32(count);
}

// Climbs from byte to word, 32 and 64 bits, each step announced by the largest value of the one
// before. The marker is recognised in the first word alone, after which the length starts again
// from a byte. WriteString stops at 32 bits.
quint64 Archive::ReadStringLength(bool& wide)
{
    wide = false;
    quint64 length = ReadByte();
    if (length < 0xFF)
        return length;
    length = ReadWord();
    if (length == UnicodeMarker) {
        wide = true;
        length = ReadByte();
        if (length < 0xFF)
            return length;
        length = ReadWord();
    }
    if (length < 0xFFFF)
        return length;
    length = ReadDword();
    if (length < 0xFFFFFFFFu)
        return length;
    return ReadLittleEndian<quint64>();
}

QString Archive::ReadString()
{
    bool wide = false;
    const quint64 length = ReadStringLength(wide);
    const quint64 byteCount = wide ? length * 2 : length;
    // The plain length is tested as well because doubling can overflow: a wide length of 2^63
    // would give a byte count of 0 and pass.
    if (length > quint64(BytesLeft()) || byteCount > quint64(BytesLeft()))
        Fail(LengthText());
    const QByteArray bytes = ReadRaw(qsizetype(byteCount));
    if (!wide) {
        // Files written by the older program hold Windows-1252 text here.
        return TextCodec::DecodeAnsi(bytes);
    }
    return TextCodec::Decode(bytes, { TextEncoding::Utf16LE, ByteOrderMark::Absent });
}

// Until this is called every serializable class may be loaded; after a call with an empty list
// none may.
void Archive::SetAllowedClasses(std::vector<const RuntimeClass*> classes)
{
    m_allowed.emplace(classes.begin(), classes.end());
}

// Compares the class record itself, so allowing a base class does not allow the classes derived
// from it.
bool Archive::IsAllowed(const RuntimeClass& runtimeClass) const
{
    return runtimeClass.IsSerializable() && (!m_allowed || m_allowed->count(&runtimeClass) != 0);
}

// Class index 5 gives 0x8005 and object index 5 gives 0x0005. Class index 40000 is too large for
// the short form and becomes 0x7FFF followed by 0x80009C40.
void Archive::WriteIndexTag(quint32 index, quint32 bigFlag, quint16 smallFlag)
{
    if (index < BigObjectTag) {
        WriteWord(quint16(smallFlag | index));
        return;
    }
    WriteWord(BigObjectTag);
    WriteDword(bigFlag | index);
}

// The first use of a class writes its full record and takes a number; later uses write that
// number.
void Archive::WriteClass(const RuntimeClass& runtimeClass)
{
    if (const auto it = m_storedClasses.find(&runtimeClass); it != m_storedClasses.end()) {
        WriteIndexTag(it->second, BigClassTag, ClassTag);
        return;
    }
    const QByteArray name(runtimeClass.className);
    Q_ASSERT(name.size() < MaxClassNameLength);
    WriteWord(NewClassTag);
    WriteWord(runtimeClass.StoredSchema());
    WriteWord(quint16(name.size()));
    WriteRaw(name);
    m_storedClasses.emplace(&runtimeClass, m_storeCount++);
}

void Archive::WriteObject(const Object* object)
{
    if (!object) {
        WriteWord(NullTag);
        return;
    }
    // Objects are told apart by address, so each must stay alive while the archive is storing: a
    // new object at a freed address would be written as a reference to the old one.
    if (const auto it = m_storedObjects.find(object); it != m_storedObjects.end()) {
        WriteIndexTag(it->second, 0, 0);
        return;
    }
    const RuntimeClass& runtimeClass = object->GetRuntimeClass();
    Q_ASSERT(runtimeClass.StoredSchema() != RuntimeClass::NotSerializable);
    WriteClass(runtimeClass);
    // Numbered after its class and before its fields, as ReadObject does. Nested objects thus get
    // higher numbers, and a reference back to this one becomes an index instead of endless
    // recursion.
    m_storedObjects.emplace(object, m_storeCount++);
    m_storing.push_back(object);
    // Storing only reads the object; Serialize is shared with loading.
    try {
        const_cast<Object*>(object)->Serialize(*this);
    } catch (...) {
        m_storing.pop_back();
        throw;
    }
    m_storing.pop_back();
}

// Lets Serialize code find out that a reference would point back into an object still being
// written, which ReadObject refuses as a cycle.
bool Archive::IsStoringObject(const Object* object) const
{
    return std::find(m_storing.begin(), m_storing.end(), object) != m_storing.end();
}

const RuntimeClass& Archive::LoadClassRecord(quint16& schema)
{
    schema = ReadWord();
    const quint16 length = ReadWord();
    // Checked before the name is read, so a damaged length cannot take in a large part of the
    // file.
    if (length >= MaxClassNameLength)
        Fail(LengthText());
    const QString name = QString::fromLatin1(ReadRaw(length));
    const RuntimeClass* runtimeClass = RuntimeClassRegistry::Instance().Find(name);
    // A class that is unknown, not serializable or not allowed gives the same message.
    if (!runtimeClass || !IsAllowed(*runtimeClass))
        Fail(UnknownClassText(name));
    // A versionable class accepts a differing version and can adapt through m_objectSchema, which
    // ReadObject sets to the stored one.
    if (runtimeClass->StoredSchema() != schema && !runtimeClass->IsVersionable())
        Fail(SchemaText(name, schema, runtimeClass->StoredSchema()));
    return *runtimeClass;
}

// Reads a tag: a new class record (added to the table and returned), a known
// class (returned), or an object reference (null returned, index set).
const Archive::LoadEntry* Archive::ReadClassOrReference(quint32& objectIndex)
{
    const quint16 tag = ReadWord();
    if (tag == NewClassTag) {
        quint16 schema = 0;
        const RuntimeClass& runtimeClass = LoadClassRecord(schema);
        m_loaded.push_back({ nullptr, LoadedClass { &runtimeClass, schema } });
        return &m_loaded.back();
    }
    // Brings the short form to the 32-bit layout, so one test serves both: 0x8005 becomes
    // 0x80000005, a class, and 0x0005 stays 5, an object.
    const quint32 objectTag
        = tag == BigObjectTag ? ReadDword() : (quint32(tag & ClassTag) << 16) | (tag & ~ClassTag & 0xFFFFu);
    if (!(objectTag & BigClassTag)) {
        objectIndex = objectTag;
        return nullptr;
    }
    const quint32 classIndex = objectTag & ~BigClassTag;
    // The index comes from the file and may be out of range or name an object's entry instead of a
    // class.
    if (classIndex == 0 || classIndex >= m_loaded.size() || !m_loaded[classIndex].loadedClass)
        Fail(BadIndexText());
    return &m_loaded[classIndex];
}

// Reads a class on its own, as WriteClass writes it, with no object following. An object reference
// or the null tag here is an error.
const RuntimeClass& Archive::ReadClassTag(const RuntimeClass* expected)
{
    if (m_loaded.empty())
        m_loaded.push_back({}); // index 0 is the null tag
    quint32 objectIndex = 0;
    const LoadEntry* classEntry = ReadClassOrReference(objectIndex);
    if (!classEntry)
        Fail(BadIndexText());
    const RuntimeClass& runtimeClass = *classEntry->loadedClass->runtimeClass;
    if (expected && !runtimeClass.IsDerivedFrom(*expected))
        Fail(WrongKindText());
    return runtimeClass;
}

// Reads a reference or a new object. For two new objects of one class, without nested ones, the
// class becomes entry 1 and the objects 2 and 3; the second object starts with 0x8001, and a later
// reference to the first is 0x0002.
std::shared_ptr<Object> Archive::ReadObject(const RuntimeClass* expected)
{
    if (m_loaded.empty())
        m_loaded.push_back({}); // index 0 is the null tag
    // Each nested object calls this method again, so the limit keeps a damaged file from
    // exhausting the stack.
    if (m_depth >= MaxObjectDepth)
        Fail(DepthText());
    Restore depth(m_depth, m_depth + 1);

    quint32 objectIndex = 0;
    const LoadEntry* classEntry = ReadClassOrReference(objectIndex);
    if (!classEntry) {
        if (objectIndex >= m_loaded.size() || m_loaded[objectIndex].loadedClass)
            Fail(BadIndexText());
        if (!m_loaded[objectIndex].finished)
            Fail(CycleText());
        std::shared_ptr<Object> object = m_loaded[objectIndex].object;
        // A null reference passes whatever kind is expected, so callers must be ready for a null
        // result.
        if (object && expected && !object->IsKindOf(*expected))
            Fail(WrongKindText());
        return object;
    }
    // Copied because reading the fields adds entries to the table, which may move the one pointed
    // to.
    const LoadedClass loaded = *classEntry->loadedClass;
    // Tested before the object is created, so none of the wrong kind is built or fills itself from
    // the file.
    if (expected && !loaded.runtimeClass->IsDerivedFrom(*expected))
        Fail(WrongKindText());
    std::shared_ptr<Object> object = loaded.runtimeClass->CreateObject();
    if (!object)
        Fail(UnknownClassText(loaded.runtimeClass->Name()));
    // Entered before its fields, which the format numbers after it, and
    // marked unfinished until they are read: a reference to it from inside
    // would make it own itself.
    const std::size_t entry = m_loaded.size();
    m_loaded.push_back({ object, std::nullopt, false });
    // The cast matters: both arguments must have the same type for the template to deduce it. The
    // outer object's version returns when this scope ends, so a nested object does not disturb it.
    Restore schema(m_objectSchema, quint32(loaded.schema));
    object->Serialize(*this);
    // Found again by its index, since the table has probably grown during Serialize.
    m_loaded[entry].finished = true;
    return object;
}

} // namespace platform
