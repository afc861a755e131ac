/*
 * Turns trees of values into bytes and back, a kind byte and a body for each node. ReadIndexNode
 * recurses through a bounds-checked reader but skips what stands behind a reference, keeping two
 * offsets from which Resolve parses the node later. Writing walks the tree the same way, and each
 * reference notes where its node landed. A reference that is not loaded can only write an absent
 * node, so LoadAll has to succeed on a tree before Write is called. The offsets are positions in
 * the writer's whole buffer, so that buffer has to start at the file's first byte.
 */
#include "stores/IndexNode.h"

#include "platform/TextCodec.h"

#include <QtEndian>
#include <algorithm>

using platform::TextCodec;

namespace {

constexpr std::uint8_t AbsentKind = 0;
constexpr std::uint8_t LongLength = 0xFF;
constexpr std::uint16_t LongerLength = 0xFFFF;
constexpr std::uint32_t LastShortLength = 254;
// 65535 is the mark for the uint32 form. A text of 65534 bytes is written in that form too, though
// the reader would also take it as a plain uint16.
constexpr std::uint32_t LastMiddleLength = 65533;

void WriteOptional(CIndexWriter& writer, const IndexNodePtr& node)
{
    if (node)
        node->Write(writer);
    else
        writer.Byte(AbsentKind);
}

// An absent child counts as loaded, so an empty array slot does not fail the tree.
bool LoadOptional(const IndexNodePtr& node, const CIndexSource& source, int depth)
{
    return !node || node->LoadAll(source, depth);
}

// The bits are taken over unchanged: 0xFFFFFFFF gives -1.
std::optional<std::int32_t> ReadInt(CIndexReader& reader)
{
    const std::optional<std::uint32_t> value = reader.UInt32();
    return value ? std::optional<std::int32_t>(std::int32_t(*value)) : std::nullopt;
}

// The body of a list, map or array: a count, then that many entries, each
// read by `entry`; false on damage (the entries read so far are kept).
template <class Entry> bool ReadEntries(CIndexReader& reader, Entry entry)
{
    const std::optional<std::uint32_t> count = reader.Count();
    if (!count)
        return false;
    for (std::uint32_t i = 0; i < *count; ++i) {
        if (!entry(i))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::uint8_t> CIndexReader::Byte() noexcept
{
    if (m_position >= m_bytes.size())
        return std::nullopt;
    return std::uint8_t(m_bytes[m_position++]);
}

std::optional<std::uint32_t> CIndexReader::UInt32() noexcept
{
    // The position never passes the size, so the difference is never negative. A failed read
    // leaves the position where it was.
    if (m_bytes.size() - m_position < 4)
        return std::nullopt;
    const std::uint32_t value = qFromLittleEndian<std::uint32_t>(m_bytes.data() + m_position);
    m_position += 4;
    return value;
}

std::optional<std::uint32_t> CIndexReader::Count() noexcept
{
    const std::optional<std::uint32_t> count = UInt32();
    // With 10 bytes left, a count of 10 passes and 11 is refused, so a damaged count cannot start
    // a loop of billions of entries.
    if (!count || *count > std::uint64_t(m_bytes.size() - m_position))
        return std::nullopt;
    return count;
}

// The length is widened in up to three steps: the bytes FF 2C 01 announce 300 bytes of text. A
// failure can leave the position inside the length, so the caller has to give up on the node.
std::optional<QString> CIndexReader::StoredString()
{
    const std::optional<std::uint8_t> first = Byte();
    if (!first)
        return std::nullopt;
    std::uint32_t length = *first;
    if (*first == LongLength) {
        if (m_bytes.size() - m_position < 2)
            return std::nullopt;
        length = qFromLittleEndian<std::uint16_t>(m_bytes.data() + m_position);
        m_position += 2;
        if (length == LongerLength) {
            const std::optional<std::uint32_t> longer = UInt32();
            if (!longer)
                return std::nullopt;
            length = *longer;
        }
    }
    // Checked before slicing, because sliced() requires the range to lie within the view.
    if (length > std::uint64_t(m_bytes.size() - m_position))
        return std::nullopt;
    const QByteArrayView text = m_bytes.sliced(m_position, qsizetype(length));
    m_position += qsizetype(length);
    return TextCodec::DecodeAnsi(text);
}

bool CIndexReader::Seek(qsizetype position) noexcept
{
    // The position just past the last byte is allowed: a reference that ends the file seeks there,
    // and the next Byte() gives none.
    if (position < 0 || position > m_bytes.size())
        return false;
    m_position = position;
    return true;
}

void CIndexWriter::UInt32(std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_bytes.append(bytes, 4);
}

void CIndexWriter::StoredString(const QString& text)
{
    // The length counts UTF-8 bytes, not characters: a lone "é" is written as 2 and two bytes.
    const QByteArray bytes = text.toUtf8();
    const auto length = std::uint32_t(bytes.size());
    if (length <= LastShortLength) {
        Byte(std::uint8_t(length));
    } else if (length <= LastMiddleLength) {
        Byte(LongLength);
        char middle[2];
        qToLittleEndian(std::uint16_t(length), middle);
        m_bytes.append(middle, 2);
    } else {
        Byte(LongLength);
        Byte(0xFF);
        Byte(0xFF);
        UInt32(length);
    }
    m_bytes.append(bytes);
}

// The four bytes at `at` must have been written already; nothing is checked or appended.
void CIndexWriter::PatchUInt32(qsizetype at, std::uint32_t value) noexcept
{
    qToLittleEndian(value, m_bytes.data() + at);
}

void CIndexNode::Write(CIndexWriter& writer)
{
    writer.Byte(std::uint8_t(GetKind()));
    WriteBody(writer);
}

// For nodes without children, which have nothing to load whatever the depth.
bool CIndexNode::LoadAll(const CIndexSource&, int)
{
    return true;
}

CIndexNode* CIndexNode::Resolve(const CIndexSource*)
{
    return this;
}

void CIndexPairNode::WriteBody(CIndexWriter& writer)
{
    WriteOptional(writer, m_key);
    WriteOptional(writer, m_value);
}

bool CIndexPairNode::LoadAll(const CIndexSource& source, int depth)
{
    // The limit is tested before going down, which bounds the recursion.
    return depth < MaxIndexDepth && LoadOptional(m_key, source, depth + 1)
        && LoadOptional(m_value, source, depth + 1);
}

void CIndexMapNode::WriteBody(CIndexWriter& writer)
{
    writer.UInt32(std::uint32_t(m_entries.size()));
    for (auto& [key, node] : m_entries) {
        writer.StoredString(key);
        // Called without a null check, here and in LoadAll, so whoever calls Set has to keep null
        // nodes out, as ReadIndexNode does.
        node->Write(writer);
    }
}

bool CIndexMapNode::LoadAll(const CIndexSource& source, int depth)
{
    if (depth >= MaxIndexDepth)
        return false;
    // Stops at the first entry that fails; references loaded before it stay loaded.
    return std::all_of(m_entries.begin(), m_entries.end(),
        [&](const auto& entry) { return entry.second->LoadAll(source, depth + 1); });
}

CIndexNode* CIndexMapNode::Lookup(const QString& key) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second.get();
}

// A null element becomes one zero byte. Read back, an array keeps the empty slot and a list drops
// it, so a, null, b returns as three elements or as two.
void CIndexSequenceNode::WriteBody(CIndexWriter& writer)
{
    writer.UInt32(std::uint32_t(m_elements.size()));
    for (const IndexNodePtr& element : m_elements)
        WriteOptional(writer, element);
}

bool CIndexSequenceNode::LoadAll(const CIndexSource& source, int depth)
{
    if (depth >= MaxIndexDepth)
        return false;
    return std::all_of(m_elements.begin(), m_elements.end(),
        [&](const IndexNodePtr& element) { return LoadOptional(element, source, depth + 1); });
}

// The offsets are written as placeholders, then patched once the node's
// extent is known.
void CIndexReferenceNode::WriteBody(CIndexWriter& writer)
{
    // With the offsets at 101 to 108, the text "abc" (kind, length, three bytes) fills 109 to 113:
    // start becomes 109 and end 114, patched in at 101 and 105.
    const qsizetype offsets = writer.Position();
    writer.UInt32(m_start);
    writer.UInt32(m_end);
    m_start = std::uint32_t(writer.Position());
    WriteOptional(writer, m_node);
    m_end = std::uint32_t(writer.Position());
    writer.PatchUInt32(offsets, m_start);
    writer.PatchUInt32(offsets + 4, m_end);
}

CIndexNode* CIndexReferenceNode::Resolve(const CIndexSource* source)
{
    // A loaded node is returned without looking at the offsets, which after a write belong to the
    // new bytes and not to the source.
    if (m_node || !source || m_start == Unstored)
        return m_node.get();
    CIndexReader reader(source->SourceBytes());
    bool damaged = false;
    if (!reader.Seek(qsizetype(m_start)))
        return nullptr;
    // The depth starts at 0 again because this parse goes no further than the next references.
    // LoadAll counts the depth across references.
    IndexNodePtr node = ReadIndexNode(reader, 0, damaged);
    // A node that does not end exactly at the end offset is dropped, and the next call tries
    // again.
    if (node && reader.Position() == qsizetype(m_end))
        m_node = std::move(node);
    return m_node.get();
}

bool CIndexReferenceNode::LoadAll(const CIndexSource& source, int depth)
{
    CIndexNode* node = Resolve(&source);
    // Unlike an absent child, a reference that gives no node is a failure, even when its bytes
    // hold a valid zero byte.
    return node && depth < MaxIndexDepth && node->LoadAll(source, depth + 1);
}

IndexNodePtr NestedIndexNode(IndexNodePtr node)
{
    // Only integers are exempt, so a node that is already a reference gets a second one around it.
    if (node && node->IsStoredByReference())
        return std::make_unique<CIndexReferenceNode>(std::move(node));
    return node;
}

IndexNodePtr ReadIndexNode(CIndexReader& reader, int depth, bool& damaged)
{
    // Set first, so that every early return reports damage; only a path that read its node
    // completely clears it.
    damaged = true;
    const std::optional<std::uint8_t> kind = reader.Byte();
    if (!kind || depth >= MaxIndexDepth)
        return nullptr;
    // A null child may be a valid absent node, so success is judged by the flag and not by the
    // pointer.
    const auto child = [&](IndexNodePtr& node) {
        bool childDamaged = false;
        node = ReadIndexNode(reader, depth + 1, childDamaged);
        return !childDamaged;
    };
    switch (*kind) {
    case AbsentKind:
        damaged = false;
        return nullptr;
    case std::uint8_t(IndexKind::Int): {
        const std::optional<std::int32_t> value = ReadInt(reader);
        if (!value)
            return nullptr;
        damaged = false;
        return std::make_unique<CIndexIntNode>(*value);
    }
    case std::uint8_t(IndexKind::String): {
        std::optional<QString> text = reader.StoredString();
        if (!text)
            return nullptr;
        damaged = false;
        return std::make_unique<CIndexStringNode>(std::move(*text));
    }
    case std::uint8_t(IndexKind::Pair): {
        IndexNodePtr key;
        IndexNodePtr value;
        if (!child(key) || !child(value))
            return nullptr;
        damaged = false;
        return std::make_unique<CIndexPairNode>(std::move(key), std::move(value));
    }
    case std::uint8_t(IndexKind::Map): {
        auto map = std::make_unique<CIndexMapNode>();
        const bool whole = ReadEntries(reader, [&](std::uint32_t) {
            std::optional<QString> key = reader.StoredString();
            IndexNodePtr node;
            if (!key || !child(node))
                return false;
            // The key of an absent node is dropped, which keeps nulls out of the map; a repeated
            // key takes the later node.
            if (node)
                map->Set(*key, std::move(node));
            return true;
        });
        if (!whole)
            return nullptr;
        damaged = false;
        return map;
    }
    case std::uint8_t(IndexKind::List):
    case std::uint8_t(IndexKind::Array): {
        auto sequence = std::make_unique<CIndexSequenceNode>(IndexKind(*kind));
        const bool list = *kind == std::uint8_t(IndexKind::List);
        const bool whole = ReadEntries(reader, [&](std::uint32_t) {
            IndexNodePtr node;
            if (!child(node))
                return false;
            if (node || !list)
                sequence->Elements().push_back(std::move(node));
            return true;
        });
        if (!whole)
            return nullptr;
        damaged = false;
        return sequence;
    }
    case std::uint8_t(IndexKind::Reference): {
        const std::optional<std::uint32_t> start = reader.UInt32();
        const std::optional<std::uint32_t> end = reader.UInt32();
        // With offsets at 101 to 108 the start must be 109. The node is skipped unread, so damage
        // inside it shows only when Resolve parses it.
        if (!start || !end || qsizetype(*start) != reader.Position() || *end <= *start
            || !reader.Seek(qsizetype(*end)))
            return nullptr;
        damaged = false;
        return std::make_unique<CIndexReferenceNode>(*start, *end);
    }
    default:
        // An unknown kind has no known length and cannot be skipped, so the nodes around it fail
        // as well.
        return nullptr;
    }
}
