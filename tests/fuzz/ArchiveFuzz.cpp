// Archives (project files, map files, SyntaxColors.bin, side files): reads
// the bytes as a stream of objects, strings, counts and numbers, steered by a
// byte before each read, with object classes of the kinds stored files hold.

#include "FuzzTarget.h"
#include "platform/Archive.h"

using namespace platform;

namespace {

class CFuzzPoint : public Object {
public:
    static const RuntimeClass classCFuzzPoint;
    const RuntimeClass& GetRuntimeClass() const override { return classCFuzzPoint; }
    void Serialize(Archive& archive) override
    {
        x = archive.ReadLong();
        y = archive.ReadLong();
    }
    qint32 x = 0;
    qint32 y = 0;
};
const RuntimeClass CFuzzPoint::classCFuzzPoint { "CFuzzPoint", 1, nullptr, &CreateRuntimeObject<CFuzzPoint> };

// Holds other objects, as documents and projects hold theirs.
class CFuzzNode : public Object {
public:
    static const RuntimeClass classCFuzzNode;
    const RuntimeClass& GetRuntimeClass() const override { return classCFuzzNode; }
    void Serialize(Archive& archive) override
    {
        name = archive.ReadString();
        const quint32 count = archive.ReadCount(2);
        for (quint32 i = 0; i < count; ++i)
            children.push_back(archive.ReadObject());
    }
    QString name;
    std::vector<std::shared_ptr<Object>> children;
};
const RuntimeClass CFuzzNode::classCFuzzNode { "CFuzzNode", 2, nullptr, &CreateRuntimeObject<CFuzzNode> };

// A point with a name; its records may carry an older schema.
class CFuzzNamedPoint : public CFuzzPoint {
public:
    static const RuntimeClass classCFuzzNamedPoint;
    const RuntimeClass& GetRuntimeClass() const override { return classCFuzzNamedPoint; }
    void Serialize(Archive& archive) override
    {
        CFuzzPoint::Serialize(archive);
        if (archive.ObjectSchema() >= 2)
            name = archive.ReadString();
    }
    QString name;
};
const RuntimeClass CFuzzNamedPoint::classCFuzzNamedPoint { "CFuzzNamedPoint",
    2 | RuntimeClass::VersionableSchema, &CFuzzPoint::classCFuzzPoint,
    &CreateRuntimeObject<CFuzzNamedPoint> };

const RegisterRuntimeClass registerPoint(CFuzzPoint::classCFuzzPoint);
const RegisterRuntimeClass registerNode(CFuzzNode::classCFuzzNode);
const RegisterRuntimeClass registerNamedPoint(CFuzzNamedPoint::classCFuzzNamedPoint);

} // namespace

TAVELIN_FUZZ_TARGET(archive)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Archive::Load(bytes, [](Archive& archive) {
        std::vector<std::shared_ptr<Object>> kept; // objects stay alive to the end, as a document's do
        while (!archive.AtEnd()) {
            switch (archive.ReadByte() % 9) {
            case 0:
                kept.push_back(archive.ReadObject());
                break;
            case 1:
                kept.push_back(archive.ReadObject(&CFuzzNode::classCFuzzNode));
                break;
            case 2:
                kept.push_back(archive.ReadObject(&CFuzzPoint::classCFuzzPoint));
                break;
            case 3:
                archive.ReadString();
                break;
            case 4:
                archive.ReadCount(1);
                break;
            case 5:
                archive.ReadRaw(archive.ReadByte());
                break;
            case 6:
                archive.ReadDouble();
                break;
            case 7:
                archive.ReadFloat();
                break;
            default:
                archive.ReadWord();
                break;
            }
        }
    });
}
