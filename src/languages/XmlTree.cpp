/*
 * Turns XML text into an index-linked node tree and reads XML files for that purpose. ParseXmlTree
 * pulls tokens from Qt's stream reader and adds nodes under the current element, which moves down
 * at a start tag and back up at an end tag. ReadXmlFile gives the decoded text to parse, or a
 * failure in the same tree form that a parse error takes, so callers can report both alike.
 * SiblingAt and AppendText walk a finished tree by its indices.
 */
#include "languages/XmlTree.h"

#include "platform/RegularFileRead.h"
#include "platform/TextCodec.h"

#include <QXmlStreamReader>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace platform;

int CXmlTree::SiblingAt(int index, int step) const
{
    const Node& node = At(index);
    if (node.parent < 0)
        return -1;
    const std::vector<int>& siblings = At(node.parent).children;
    // Add links parent and child both ways, so the search finds the node. With children 3, 5 and
    // 8, node 5 and step 1 give position 2, which is node 8; step 2 gives position 3, past the
    // end, and so -1.
    const auto at = std::find(siblings.begin(), siblings.end(), index);
    const auto position = (at - siblings.begin()) + step;
    return position >= 0 && position < qsizetype(siblings.size()) ? siblings[std::size_t(position)] : -1;
}

void CXmlTree::AppendText(int index, QString& out) const
{
    const Node& node = At(index);
    if (node.type == XmlTextNode || node.type == XmlCDataNode)
        out += node.value;
    for (const int child : node.children)
        AppendText(child, out);
}

std::shared_ptr<CXmlTree> ParseXmlTree(const QString& text, bool preserveWhiteSpace)
{
    auto tree = std::make_shared<CXmlTree>();
    QXmlStreamReader reader(text);
    int current = 0;
    int pendingText = -1; // the text node that adjacent character data joins
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Any other token ends a run of text: in "a<!--x-->b" the two letters become separate
        // nodes on either side of the comment.
        if (token != QXmlStreamReader::Characters)
            pendingText = -1;
        switch (token) {
        case QXmlStreamReader::StartDocument:
            if (!reader.documentVersion().isEmpty()) {
                QString declaration = u"version=\"%1\""_s.arg(reader.documentVersion());
                if (!reader.documentEncoding().isEmpty())
                    declaration += u" encoding=\"%1\""_s.arg(reader.documentEncoding());
                tree->Add(current, XmlProcessingNode, u"xml"_s, declaration);
            }
            break;
        case QXmlStreamReader::DTD:
            tree->Add(current, XmlDocumentTypeNode, reader.dtdName().toString(), reader.text().toString());
            break;
        case QXmlStreamReader::StartElement: {
            current = tree->Add(current, XmlElementNode, reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                tree->nodes.back().attributes.emplace_back(
                    attribute.qualifiedName().toString(), attribute.value().toString());
            break;
        }
        case QXmlStreamReader::EndElement:
            // The reader reports an end tag only where it matches an open element, so the walk
            // never climbs above node 0.
            current = tree->At(current).parent;
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA()) {
                tree->Add(current, XmlCDataNode, u"#cdata-section"_s, reader.text().toString());
                // CDATA arrives as a Characters token, so the reset above misses it; without this
                // one, text after the section would join the text before it.
                pendingText = -1;
            } else if (pendingText >= 0) {
                // Tried before the blank test, so a blank piece inside a run is kept even when
                // blank text is not wanted.
                tree->nodes[std::size_t(pendingText)].value += reader.text();
            } else if (preserveWhiteSpace || !reader.isWhitespace()) {
                pendingText = tree->Add(current, XmlTextNode, u"#text"_s, reader.text().toString());
            }
            break;
        case QXmlStreamReader::Comment:
            tree->Add(current, XmlCommentNode, u"#comment"_s, reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            tree->Add(current, XmlProcessingNode, reader.processingInstructionTarget().toString(),
                reader.processingInstructionData().toString());
            break;
        default:
            break;
        }
    }
    // The reader stops at the first fault, and the nodes made so far are dropped in favour of a
    // tree with the document alone.
    if (reader.hasError()) {
        auto failed = std::make_shared<CXmlTree>();
        failed->errorCode = int(reader.error());
        failed->reason = reader.errorString();
        failed->line = int(reader.lineNumber());
        failed->linePos = int(reader.columnNumber());
        return failed;
    }
    return tree;
}

CXmlFileText ReadXmlFile(const QString& path)
{
    const FileReadResult read = ReadRegularFile(path, MaxXmlFileBytes);
    if (read.refusal == FileReadRefusal::None)
        return { TextCodec::Decode(read.bytes).text, nullptr };
    auto failed = std::make_shared<CXmlTree>();
    // The reader's own error codes are not negative, so -1 cannot be mistaken for a parse error.
    failed->errorCode = -1;
    failed->reason = read.refusal == FileReadRefusal::TooLarge
        ? u"The file \"%1\" is larger than %2 bytes."_s.arg(path).arg(MaxXmlFileBytes)
        : u"The file \"%1\" could not be read."_s.arg(path);
    return { QString(), failed };
}
