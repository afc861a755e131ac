/*
 * Checks the binary format of Archive from both sides: exact bytes on storing, and values or
 * errors on loading. Small Object subclasses supply Serialize methods, and most are registered at
 * start-up so that a class name in the bytes can be turned into an object. Stored collects what a
 * writer callback emits, NewClass and Long build expected or damaged input by hand, and LoadError
 * runs a reader callback and reduces its result to a message. Reading has to follow the order of
 * writing, because the values carry no type marks. Class and object indices run through one shared
 * table within an archive, so the order of objects in a test decides the tags expected later.
 */
#include "platform/Archive.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace platform;
using namespace Qt::StringLiterals;
using testsupport::Bytes;

namespace {

// Runs the writer on a storing archive backed by a local byte array and returns the array. There
// is no Close call on this path, unlike the device test at the end.
QByteArray Stored(const std::function<void(Archive&)>& writer)
{
    QByteArray bytes;
    Archive archive(ArchiveMode::Store, &bytes);
    writer(archive);
    return bytes;
}

// Small archive classes: a point, a shape that refers to other objects, a
// versionable class, one that is registered without a schema and one that is
// never registered.
class TestPoint : public Object {
public:
    static const RuntimeClass classTestPoint;
    const RuntimeClass& GetRuntimeClass() const override { return classTestPoint; }
    void Serialize(Archive& archive) override
    {
        // Both branches must keep the same field order. The hand-built points in the tests also
        // rely on x and y being two longs, eight bytes after the tag.
        if (archive.IsStoring()) {
            archive.WriteLong(x);
            archive.WriteLong(y);
        } else {
            x = archive.ReadLong();
            y = archive.ReadLong();
        }
    }
    qint32 x = 0;
    qint32 y = 0;
};
// The initializer gives name, schema, base class and factory. Name and schema are the parts that
// appear in a stored class tag, so changing either changes the expected bytes.
const RuntimeClass TestPoint::classTestPoint { "TestPoint", 1, nullptr, &CreateRuntimeObject<TestPoint> };

class TestShape : public Object {
public:
    static const RuntimeClass classTestShape;
    static inline int live = 0;
    TestShape() { ++live; }
    ~TestShape() override { --live; }
    const RuntimeClass& GetRuntimeClass() const override { return classTestShape; }
    void Serialize(Archive& archive) override
    {
        // The order is name, first, second. The nested byte strings below depend on it: the first
        // child is read completely, with its own children, before the second child's tag is looked
        // at.
        if (archive.IsStoring()) {
            archive.WriteString(name);
            archive.WriteObject(first.get());
            archive.WriteObject(second.get());
        } else {
            name = archive.ReadString();
            first = archive.ReadObject();
            second = archive.ReadObject();
        }
    }
    QString name;
    std::shared_ptr<Object> first;
    std::shared_ptr<Object> second;
};
const RuntimeClass TestShape::classTestShape { "TestShape", 2, nullptr, &CreateRuntimeObject<TestShape> };

class TestVersioned : public Object {
public:
    static const RuntimeClass classTestVersioned;
    const RuntimeClass& GetRuntimeClass() const override { return classTestVersioned; }
    void Serialize(Archive& archive) override
    {
        if (archive.IsStoring()) {
            archive.WriteLong(value);
            archive.WriteLong(extra);
            return;
        }
        // The schema comes from the stored class tag, not from classTestVersioned. Data of schema
        // 2 holds one long, so reading extra there would consume bytes that belong to whatever
        // follows; -1 marks the field as absent.
        schemaSeen = archive.ObjectSchema();
        value = archive.ReadLong();
        extra = schemaSeen >= 3 ? archive.ReadLong() : -1;
    }
    qint32 value = 0;
    qint32 extra = 0;
    // Stays 0 on an object that was not loaded, so a test can tell which schema the load saw.
    quint32 schemaSeen = 0;
};
// The flag is combined with schema number 3 and lets older schemas reach Serialize. It does not
// show up in the bytes: the stored tag carries plain 3.
const RuntimeClass TestVersioned::classTestVersioned { "TestVersioned", 3 | RuntimeClass::VersionableSchema,
    nullptr, &CreateRuntimeObject<TestVersioned> };

class TestCreateOnly : public Object {
public:
    static const RuntimeClass classTestCreateOnly;
    const RuntimeClass& GetRuntimeClass() const override { return classTestCreateOnly; }
};
// Registered below, so the registry can find and create it by name, yet an archive refuses to read
// it because of NotSerializable.
const RuntimeClass TestCreateOnly::classTestCreateOnly { "TestCreateOnly", RuntimeClass::NotSerializable,
    nullptr, &CreateRuntimeObject<TestCreateOnly> };

// Inherits Serialize from TestPoint, so its stored body looks like a valid point. What sets it
// apart is that no RegisterRuntimeClass object exists for it.
class TestUnregistered : public TestPoint {
public:
    static const RuntimeClass classTestUnregistered;
    const RuntimeClass& GetRuntimeClass() const override { return classTestUnregistered; }
};
const RuntimeClass TestUnregistered::classTestUnregistered { "TestUnregistered", 1,
    &TestPoint::classTestPoint, &CreateRuntimeObject<TestUnregistered> };

// These run during static initialization. They stand after the RuntimeClass constants because
// objects in one source file are initialized from top to bottom.
const RegisterRuntimeClass registerPoint(TestPoint::classTestPoint);
const RegisterRuntimeClass registerShape(TestShape::classTestShape);
const RegisterRuntimeClass registerVersioned(TestVersioned::classTestVersioned);
const RegisterRuntimeClass registerCreateOnly(TestCreateOnly::classTestCreateOnly);

// Builds the tag that introduces a class: the word 0xFFFF, the schema, the name length and the
// name without a terminator, words low byte first. NewClass(2, "TestShape") gives FF FF 02 00 09
// 00 and nine letters. The high length byte is fixed at 0, so the name must be shorter than 256
// bytes.
QByteArray NewClass(quint16 schema, const char* name)
{
    QByteArray bytes = Bytes({ 0xFF, 0xFF, schema & 0xFF, schema >> 8, int(strlen(name)), 0 });
    return bytes + name;
}

// Uses the archive's own WriteLong, so expectations built from it lean on the number test below,
// which compares against literal bytes.
QByteArray Long(qint32 value)
{
    return Stored([value](Archive& a) { a.WriteLong(value); });
}

// An empty string stands for success, so the tests that expect an error rely on a failed load
// carrying a message.
QString LoadError(const QByteArray& bytes, const std::function<void(Archive&)>& reader)
{
    const FileResult result = Archive::Load(bytes, reader);
    return result.ok ? QString() : result.message;
}

} // namespace

TEST(Archive, WritesNumbersLittleEndian)
{
    const QByteArray bytes = Stored([](Archive& a) {
        a.WriteByte(0xAB);
        a.WriteWord(0x1234);
        a.WriteDword(0x89ABCDEF);
        a.WriteLong(-2);
        a.WriteInt(7);
        a.WriteFloat(1.0f);
        a.WriteDouble(-2.0);
        a.WriteBool(true);
        a.WriteBool(false);
    });
    // Each value takes its fixed width, 29 bytes in total. 1.0f is 0x3F800000 and ends in 80 3F,
    // -2.0 is 0xC000000000000000 and ends in 00 C0, and a bool takes one byte.
    EXPECT_EQ(bytes,
        Bytes({ 0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 0x00, 0x00,
            0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0x00, 0xC0, 1, 0 }));
    const FileResult result = Archive::Load(bytes, [](Archive& a) {
        EXPECT_EQ(a.ReadByte(), 0xAB);
        EXPECT_EQ(a.ReadWord(), 0x1234);
        EXPECT_EQ(a.ReadDword(), 0x89ABCDEFu);
        EXPECT_EQ(a.ReadLong(), -2);
        EXPECT_EQ(a.ReadInt(), 7);
        EXPECT_EQ(a.ReadFloat(), 1.0f);
        EXPECT_EQ(a.ReadDouble(), -2.0);
        EXPECT_TRUE(a.ReadBool());
        EXPECT_FALSE(a.ReadBool());
        EXPECT_TRUE(a.AtEnd());
    });
    EXPECT_TRUE(result.ok) << result.message.toStdString();
}

TEST(Archive, CountsEscapeAtTheWordLimit)
{
    struct Case {
        quint32 count;
        QByteArray bytes;
    };
    // The word 0xFFFF announces a dword count, so 0xFFFE is the largest count that fits the short
    // form. 0xFFFF itself already needs six bytes, and 0x12345 becomes FF FF 45 23 01 00.
    const Case cases[] = {
        { 0, Bytes({ 0, 0 }) },
        { 0xFFFE, Bytes({ 0xFE, 0xFF }) },
        { 0xFFFF, Bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0, 0 }) },
        { 0x12345, Bytes({ 0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00 }) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Stored([&](Archive& a) { a.WriteCount(c.count); }), c.bytes) << c.count;
        // The argument 0 turns off the comparison with the bytes left. These inputs end right
        // after the count, so a plain ReadCount would refuse the nonzero ones.
        const FileResult result
            = Archive::Load(c.bytes, [&](Archive& a) { EXPECT_EQ(a.ReadCount(0), c.count); });
        EXPECT_TRUE(result.ok) << c.count;
    }
    // A count larger than the items that could follow is damage, not an allocation.
    EXPECT_FALSE(LoadError(Bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2 }), [](Archive& a) {
        a.ReadCount();
    }).isEmpty());
    // Without an argument an item is taken to need at least one byte: with four bytes left, a
    // count of 5 fails and a count of 4 passes.
    EXPECT_FALSE(LoadError(Bytes({ 5, 0, 1, 2, 3, 4 }), [](Archive& a) { a.ReadCount(); }).isEmpty());
    EXPECT_TRUE(LoadError(Bytes({ 4, 0, 1, 2, 3, 4 }), [](Archive& a) { a.ReadCount(); }).isEmpty());
}

TEST(Archive, StringsUseTheByteFormForAsciiAndTheMarkedFormOtherwise)
{
    struct Case {
        const char* name;
        QString text;
        QByteArray prefix;
    };
    // Lengths up to 254 take one byte. FF leads to a word length up to 0xFFFD, because FF followed
    // by the word 0xFFFE is the start of the Unicode marker FF FE FF. Length 0xFFFE therefore
    // moves on to FF FF FF and a dword. After the marker the length starts again in the same way:
    // 300 is FF 2C 01.
    const std::vector<Case> cases = {
        { "empty", QString(), Bytes({ 0 }) },
        { "short", u"abc"_s, Bytes({ 3 }) },
        { "254", QString(254, u'x'), Bytes({ 0xFE }) },
        { "255", QString(255, u'x'), Bytes({ 0xFF, 0xFF, 0x00 }) },
        { "0xFFFD", QString(0xFFFD, u'x'), Bytes({ 0xFF, 0xFD, 0xFF }) },
        { "0xFFFE", QString(0xFFFE, u'x'), Bytes({ 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00 }) },
        { "unicode", u"é"_s, Bytes({ 0xFF, 0xFE, 0xFF, 0x01 }) },
        { "unicode 300", QString(300, QChar(0x4E2D)), Bytes({ 0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01 }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = Stored([&](Archive& a) { a.WriteString(c.text); });
        EXPECT_TRUE(bytes.startsWith(c.prefix));
        // The expected prefix decides the form. No ASCII row starts with the three marker bytes;
        // the nearest one is FF FD FF.
        const bool ascii = !c.prefix.startsWith(Bytes({ 0xFF, 0xFE, 0xFF }));
        if (!ascii) {
            // Unicode text is stored as UTF-16 units, low byte first, the same layout as
            // WriteWord.
            EXPECT_EQ(bytes.sliced(c.prefix.size(), 2),
                Stored([&](Archive& a) { a.WriteWord(c.text[0].unicode()); }));
        }
        // Guards against a terminator or padding. The single é takes four prefix bytes and two
        // text bytes, six in all.
        EXPECT_EQ(bytes.size(), c.prefix.size() + c.text.size() * (ascii ? 1 : 2));
        const FileResult result = Archive::Load(bytes, [&](Archive& a) {
            EXPECT_EQ(a.ReadString(), c.text);
            EXPECT_TRUE(a.AtEnd());
        });
        EXPECT_TRUE(result.ok) << result.message.toStdString();
    }
}

TEST(Archive, ReadsOlderStringForms)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // WriteString does not produce these forms, but ReadString has to accept them. A lone E9 is
    // not valid UTF-8 and is taken as Windows-1252, while C3 A9 is decoded as UTF-8; there the
    // length 5 counts bytes, not the four characters. The other rows use a wider length field than
    // the text needs.
    const std::vector<Case> cases = {
        { "windows-1252 bytes", Bytes({ 4, 'c', 'a', 'f', 0xE9 }), u"café"_s },
        { "utf-8 bytes", Bytes({ 5, 'c', 'a', 'f', 0xC3, 0xA9 }), u"café"_s },
        { "dword length", Bytes({ 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'o', 'k' }), u"ok"_s },
        { "unicode dword length", Bytes({ 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0x3A, 0x04 }),
            u"\u043A"_s },
        { "unicode word length", Bytes({ 0xFF, 0xFE, 0xFF, 0xFF, 1, 0, 'A', 0 }), u"A"_s },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileResult result
            = Archive::Load(c.bytes, [&](Archive& a) { EXPECT_EQ(a.ReadString(), c.text); });
        EXPECT_TRUE(result.ok) << result.message.toStdString();
    }
}

TEST(Archive, DamagedLengthsAreErrorsNotAllocations)
{
    // Each row promises more bytes than it has. FF 00 10 claims 0x1000 characters with one byte
    // left, and the Unicode row claims two units, four bytes, with three left. The qword row steps
    // through the byte, word and dword escapes to reach an eight-byte length.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        { "truncated", Bytes({ 10, 'a', 'b', 'c' }) },
        { "word length past the end", Bytes({ 0xFF, 0x00, 0x10, 'a' }) },
        { "dword length past the end", Bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a' }) },
        { "qword length",
            Bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                0xFF }) },
        { "unicode odd bytes", Bytes({ 0xFF, 0xFE, 0xFF, 2, 'a', 0, 'b' }) },
        { "empty", QByteArray() },
        { "half a marker", Bytes({ 0xFF, 0xFE }) },
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(LoadError(bytes, [](Archive& a) { a.ReadString(); }).isEmpty()) << name;
    EXPECT_FALSE(LoadError(Bytes({ 1, 2, 3 }), [](Archive& a) { a.ReadDword(); }).isEmpty());
    EXPECT_FALSE(LoadError(Bytes({ 1, 2, 3 }), [](Archive& a) { a.ReadRaw(4); }).isEmpty());
}

TEST(Archive, ObjectsWriteClassTagsAndBackReferences)
{
    auto a = std::make_shared<TestPoint>();
    a->x = 1;
    a->y = 2;
    auto b = std::make_shared<TestPoint>();
    b->x = 3;
    b->y = 4;
    TestShape shape;
    shape.name = u"s"_s;
    shape.first = a;
    shape.second = a;
    // Indices are given out on first writing, a class before its object and an object before its
    // children. Reordering these calls changes the tags expected below.
    const QByteArray bytes = Stored([&](Archive& ar) {
        ar.WriteObject(&shape);
        ar.WriteObject(b.get());
        ar.WriteObject(nullptr);
        ar.WriteObject(a.get());
    });
    // Map indices: 1 TestShape class, 2 the shape, 3 TestPoint class, 4 a, 5 b.
    const QByteArray expected = NewClass(2, "TestShape") + Bytes({ 1, 's' }) + NewClass(1, "TestPoint")
        + Long(1) + Long(2) + Bytes({ 0x04, 0x00 }) + Bytes({ 0x03, 0x80 }) + Long(3) + Long(4)
        + Bytes({ 0, 0 }) + Bytes({ 0x04, 0x00 });
    EXPECT_EQ(bytes, expected);

    const FileResult result = Archive::Load(bytes, [&](Archive& ar) {
        // A failing ASSERT leaves just this lambda. The check of result after Load still runs.
        const auto readShape = ar.ReadObjectOf<TestShape>(TestShape::classTestShape);
        ASSERT_TRUE(readShape);
        EXPECT_EQ(readShape->name, u"s"_s);
        ASSERT_TRUE(readShape->first);
        // Compares pointers, not contents: a back reference must yield the same object, not an
        // equal copy.
        EXPECT_EQ(readShape->first, readShape->second);
        const auto readB = ar.ReadObjectOf<TestPoint>(TestPoint::classTestPoint);
        EXPECT_EQ(readB->x, 3);
        EXPECT_EQ(readB->y, 4);
        EXPECT_EQ(ar.ReadObject(), nullptr);
        EXPECT_EQ(ar.ReadObject(), readShape->first);
        EXPECT_TRUE(ar.AtEnd());
    });
    EXPECT_TRUE(result.ok) << result.message.toStdString();
}

TEST(Archive, AnObjectThatContainsItselfIsRefusedAndFreed)
{
    // A shape whose first part is the shape itself; two shapes that hold each
    // other. Loaded, each would own itself and never be freed.
    const QByteArray itself
        = NewClass(2, "TestShape") + Bytes({ 1, 's' }) + Bytes({ 0x02, 0x00 }) + Bytes({ 0, 0 });
    // The class is 1, shape a is 2 and shape b is 3. While b is being read as the first child of
    // a, its own first child is 02 00, which names a before a is finished. The remaining zeros are
    // the second children of b and then a.
    const QByteArray eachOther = NewClass(2, "TestShape") + Bytes({ 1, 'a' }) + Bytes({ 0x01, 0x80 })
        + Bytes({ 1, 'b' }) + Bytes({ 0x02, 0x00 }) + Bytes({ 0, 0 }) + Bytes({ 0, 0 });
    for (const QByteArray& bytes : { itself, eachOther }) {
        // The counter is compared with its earlier value, not with zero, so the check does not
        // depend on what other tests did to it.
        const int before = TestShape::live;
        const QString error = LoadError(bytes, [](Archive& ar) { ar.ReadObject(); });
        EXPECT_EQ(error, u"The file is damaged: an object contains itself."_s) << bytes.toHex().constData();
        // The partly read shapes must be released when the load is abandoned, including those
        // already entered in the archive's table.
        EXPECT_EQ(TestShape::live, before) << bytes.toHex().constData();
    }
    // A finished object may be referred to again, also from a later sibling.
    const QByteArray shared = NewClass(2, "TestShape") + Bytes({ 1, 'a' }) + Bytes({ 0x01, 0x80 })
        + Bytes({ 1, 'b' }) + Bytes({ 0, 0 }) + Bytes({ 0, 0 }) + Bytes({ 0x03, 0x00 });
    // Here b has two null children and is complete before the second child of a refers to it as 03
    // 00, so no cycle arises.
    EXPECT_EQ(LoadError(shared, [](Archive& ar) { ar.ReadObject(); }), QString());
}

TEST(Archive, ReadsTheBigIndexForm)
{
    // The word 0x7FFF announces a dword index, whose top bit plays the part that 0x8000 plays in
    // the short form: 01 00 00 80 is 0x80000001, class 1. The reader must accept this form for
    // small indices too.
    const QByteArray bytes = NewClass(1, "TestPoint") + Long(5) + Long(6)
        + Bytes({ 0xFF, 0x7F, 0x02, 0x00, 0x00, 0x00 }) // object 2 through the big form
        + Bytes({ 0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80 }) + Long(7) + Long(8); // class 1 through the big form
    const FileResult result = Archive::Load(bytes, [](Archive& ar) {
        const auto first = ar.ReadObject();
        EXPECT_EQ(ar.ReadObject(), first);
        const auto third = ar.ReadObjectOf<TestPoint>(TestPoint::classTestPoint);
        EXPECT_EQ(third->x, 7);
    });
    EXPECT_TRUE(result.ok) << result.message.toStdString();
}

TEST(Archive, WritesTheBigIndexFormPastTheWordRange)
{
    // The points are equal in value but must get separate indices, so the archive has to tell them
    // apart by address. The vector must not reallocate during the writing. With the class at 1,
    // the points run from 2 to 0x7FFF + 1 = 0x8000.
    std::vector<TestPoint> points(0x7FFF);
    const QByteArray bytes = Stored([&](Archive& ar) {
        for (const TestPoint& point : points)
            ar.WriteObject(&point);
        ar.WriteObject(&points.back());
    });
    // Index 1 is the class, the last point is index 0x8000.
    EXPECT_TRUE(bytes.endsWith(Bytes({ 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00 })));
    const FileResult result = Archive::Load(bytes, [&](Archive& ar) {
        std::shared_ptr<Object> last;
        // All the points must be read first, since the final back reference resolves only once the
        // table has reached index 0x8000.
        for (size_t i = 0; i < points.size(); ++i)
            last = ar.ReadObject();
        EXPECT_EQ(ar.ReadObject(), last);
    });
    EXPECT_TRUE(result.ok) << result.message.toStdString();
}

TEST(Archive, SchemasAreCheckedUnlessVersionable)
{
    EXPECT_TRUE(LoadError(NewClass(1, "TestPoint") + Long(0) + Long(0), [](Archive& ar) {
        ar.ReadObject();
    }).isEmpty());
    // The body is intact and just the schema differs, 2 against the registered 1. The message has
    // to name the class.
    const QString mismatch
        = LoadError(NewClass(2, "TestPoint") + Long(0) + Long(0), [](Archive& ar) { ar.ReadObject(); });
    EXPECT_TRUE(mismatch.contains(u"TestPoint"_s)) << mismatch.toStdString();

    TestVersioned current;
    current.value = 10;
    current.extra = 20;
    const QByteArray stored = Stored([&](Archive& ar) { ar.WriteObject(&current); });
    EXPECT_TRUE(stored.startsWith(NewClass(3, "TestVersioned")));
    // Schema 2 data has no extra field. It sits at the end of the input, so an attempt to read a
    // second long would run out of bytes.
    const QByteArray older = NewClass(2, "TestVersioned") + Long(30);
    // Both records bring a full class tag with the same name. The schema must be kept with each
    // tag, not once per class, or the second object would be read as schema 3.
    const FileResult result = Archive::Load(stored + older, [](Archive& ar) {
        const auto now = ar.ReadObjectOf<TestVersioned>(TestVersioned::classTestVersioned);
        EXPECT_EQ(now->schemaSeen, 3u);
        EXPECT_EQ(now->extra, 20);
        const auto old = ar.ReadObjectOf<TestVersioned>(TestVersioned::classTestVersioned);
        EXPECT_EQ(old->schemaSeen, 2u);
        EXPECT_EQ(old->value, 30);
        EXPECT_EQ(old->extra, -1);
    });
    EXPECT_TRUE(result.ok) << result.message.toStdString();
}

TEST(Archive, CreatesOnlyAllowedClasses)
{
    const auto read
        = [](const QByteArray& bytes) { return LoadError(bytes, [](Archive& ar) { ar.ReadObject(); }); };
    EXPECT_TRUE(read(NewClass(1, "TestUnregistered") + Long(0) + Long(0)).contains(u"TestUnregistered"_s));
    // The class is known to the registry, so these two refusals come from its not being
    // serializable; neither of the two stored schemas gets past that.
    EXPECT_FALSE(read(NewClass(0xFFFF, "TestCreateOnly")).isEmpty());
    EXPECT_FALSE(read(NewClass(1, "TestCreateOnly")).isEmpty());
    // All 64 name bytes are present, so the input is not cut short within the name.
    EXPECT_FALSE(read(Bytes({ 0xFF, 0xFF, 1, 0, 64, 0 }) + QByteArray(64, 'A')).isEmpty()); // name too long

    const QByteArray point = NewClass(1, "TestPoint") + Long(0) + Long(0);
    // The same point loads without trouble elsewhere. Here it is refused because the list set on
    // the archive holds just TestShape; in the next check the class passed to ReadObject has the
    // same effect for a single read.
    const QString narrowed = LoadError(point, [](Archive& ar) {
        ar.SetAllowedClasses({ &TestShape::classTestShape });
        ar.ReadObject();
    });
    EXPECT_FALSE(narrowed.isEmpty());
    EXPECT_FALSE(LoadError(point, [](Archive& ar) { ar.ReadObject(&TestShape::classTestShape); }).isEmpty());
    // The refusals above belong to the archive. The registry still creates the class directly,
    // which needs registerCreateOnly to have run, as the result of Find is used at once.
    EXPECT_TRUE(RuntimeClassRegistry::Instance().Find(u"TestCreateOnly"_s)->CreateObject() != nullptr);
}

TEST(Archive, BadReferencesAndDeepNestingAreErrors)
{
    // The first read takes the valid point, which fills the table with class 1 and object 2. The
    // second read meets the reference under test.
    const auto read = [](const QByteArray& bytes) {
        return LoadError(bytes, [](Archive& ar) {
            ar.ReadObject();
            ar.ReadObject();
        });
    };
    const QByteArray point = NewClass(1, "TestPoint") + Long(0) + Long(0);
    EXPECT_FALSE(read(point + Bytes({ 0x09, 0x00 })).isEmpty()); // object index past the table
    EXPECT_FALSE(read(point + Bytes({ 0x01, 0x00 })).isEmpty()); // object tag naming a class
    EXPECT_FALSE(read(point + Bytes({ 0x02, 0x80 })).isEmpty()); // class tag naming an object
    EXPECT_FALSE(read(point + Bytes({ 0x00, 0x80 })).isEmpty()); // class index 0
    // The dword is 0x90000000: the top bit says class, and what remains is index 0x10000000.
    EXPECT_FALSE(
        read(point + Bytes({ 0xFF, 0x7F, 0, 0, 0, 0x90 })).isEmpty()); // big class index past the table
    // The counterpart to the errors above: 02 00 names the finished point and must load, which
    // shows that the prefix itself is not the cause of the failures.
    EXPECT_TRUE(read(point + Bytes({ 0x02, 0x00 })).isEmpty());

    // A shape whose first child is a new shape, over and over.
    QByteArray nested = NewClass(2, "TestShape") + Bytes({ 0 });
    // Each round adds the class tag 01 80 and an empty name. As the first child is read before the
    // second, each new shape lies inside the previous one, 501 levels in all.
    for (int i = 0; i < 500; ++i)
        nested += Bytes({ 0x01, 0x80, 0 });
    EXPECT_FALSE(LoadError(nested, [](Archive& ar) { ar.ReadObject(); }).isEmpty());
}

TEST(Archive, RandomDamageNeverCrashes)
{
    auto a = std::make_shared<TestPoint>();
    TestShape inner;
    // The ü forces the Unicode string form, while the other names use the byte form, so the damage
    // can strike both.
    inner.name = u"inner ü"_s;
    inner.first = a;
    auto innerPtr = std::make_shared<TestShape>(inner);
    TestShape outer;
    outer.name = u"outer"_s;
    outer.first = innerPtr;
    outer.second = a;
    const QByteArray valid = Stored([&](Archive& ar) {
        ar.WriteObject(&outer);
        ar.WriteCount(2);
        ar.WriteString(u"tail"_s);
    });
    // A fixed seed gives the same sequence of edits on each run, so a failing round can be
    // reproduced.
    std::mt19937 random(7);
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        // Starts from the intact bytes again, so damage does not build up over the rounds.
        QByteArray bytes = valid;
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const auto at = qsizetype(random() % bytes.size());
            switch (random() % 3) {
            case 0:
                bytes[at] = static_cast<char>(random());
                break;
            case 1:
                bytes.truncate(at);
                break;
            default:
                // Inserting shifts everything behind it, and FF is the byte that opens the longer
                // length forms and the class tag.
                bytes.insert(at, static_cast<char>(0xFF));
                break;
            }
            // Truncating at 0 empties the array, and the next edit would then compute a remainder
            // by zero. The check stands after the switch because a break inside it would not leave
            // the edit loop.
            if (bytes.isEmpty())
                break;
        }
        const FileResult result = Archive::Load(bytes, [](Archive& ar) {
            ar.ReadObject();
            const quint32 count = ar.ReadCount();
            for (quint32 i = 0; i < count; ++i)
                ar.ReadString();
        });
        // A single round may end either way, as some edits leave loadable bytes. What matters is
        // that the errors come back as a result and do not escape from Load.
        failures += result.ok ? 0 : 1;
    }
    EXPECT_GT(failures, 0);
}

TEST(Archive, ReadsAndWritesDevices)
{
    QTemporaryDir dir;
    // Declared after dir, so the file is destroyed, and with that closed, before the directory is
    // removed.
    QFile file(dir.filePath(u"side.bin"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    Archive store(ArchiveMode::Store, &file);
    store.WriteDword(1);
    store.WriteString(u"name"_s);
    EXPECT_EQ(file.size(), 0); // collected until Close
    // Close hands the collected bytes to the device, so it must come before file.close and its
    // result has to be checked.
    ASSERT_TRUE(store.Close().ok);
    file.close();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Archive load(ArchiveMode::Load, &file);
    EXPECT_EQ(load.ReadDword(), 1u);
    EXPECT_EQ(load.ReadString(), u"name"_s);
    EXPECT_TRUE(load.AtEnd());

    QBuffer closed;
    // The buffer was never opened. Constructing the archive must not throw; the error appears at
    // the first read. It arrives as an exception because this read runs outside Archive::Load,
    // which would turn it into a FileResult.
    Archive unreadable(ArchiveMode::Load, &closed);
    EXPECT_THROW(unreadable.ReadByte(), ArchiveException);
}
