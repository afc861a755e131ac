// XML texts for the scripts' document object: a load ends, a failed one
// leaves an empty document, and every node's sibling path leads back to it.

#include "FuzzTarget.h"
#include "platform/TextCodec.h"
#include "scripting/objects/markup/XmlDom.h"

namespace {

void Walk(const CXXmlNode& node, int depth)
{
    FuzzCheck(int(node.SiblingPath().size()) == depth, "a sibling path of the wrong length");
    const platform::Variant list = node.GetChildNodes();
    const auto* children = dynamic_cast<const CXXmlNodeList*>(list.DispatchValue());
    FuzzCheck(children != nullptr, "no child list");
    for (int i = 0; i < children->GetLength(); ++i) {
        const platform::Variant child = children->Item(i);
        const auto* childNode = dynamic_cast<const CXXmlNode*>(child.DispatchValue());
        FuzzCheck(childNode && childNode->SiblingPath().back() == i + 1, "a child at the wrong position");
        Walk(*childNode, depth + 1);
    }
}

} // namespace

TAVELIN_FUZZ_TARGET(xml_dom)
{
    const QString text
        = platform::TextCodec::Decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))).text;
    CXXmlNode document;
    if (!document.LoadXML(text))
        FuzzCheck(!document.HasChildNodes(), "a failed load keeps nodes");
    Walk(document, 0);
}
