#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The value store of `.index` files: values (32-bit integers, texts,
// associations, maps, lists and arrays) as a tree of typed nodes and their
// byte form. What scripts see of a node is made in the binding layer.
//
// Byte form (little-endian; offsets count from the start of the file): one
// kind byte, then the body. 1: int32. 2: a stored string. 3: the key node and
// the value node. 4: count, then each key as a stored string and its node.
// 5 and 6: count, then the nodes. 7 (a reference): start and end offset, then
// the referenced node, which fills exactly the bytes from start to end.
// Nested values that are not integers stand behind references, so a reader
// skips them with one seek and loads them only when asked for. An absent node
// (the empty slot of an array, the missing side of an association) is the
// single byte 0. Stored strings are one length byte (0 to 254), or 0xFF and a
// uint16 (up to 65533), or 0xFF, 0xFFFF and a uint32, then the bytes: UTF-8
// when written, read as Windows-1252 when not valid UTF-8.
//
// Reading refuses what a writer cannot have made: a length or count past the
// bytes left, an unknown kind, a reference whose start is not just after its
// offsets or whose node does not end at its end offset (so references only
// ever point forward and cannot form cycles), nesting deeper than
// MaxIndexDepth.

enum class IndexKind : std::uint8_t { Int = 1, String, Pair, Map, List, Array, Reference };

inline constexpr int MaxIndexDepth = 256;

// Reads the byte form from a file's bytes; every read checks the bytes left.
class CIndexReader {
public:
    explicit CIndexReader(QByteArrayView bytes) noexcept
        : m_bytes(bytes)
    {
    }

    std::optional<std::uint8_t> Byte() noexcept;
    std::optional<std::uint32_t> UInt32() noexcept;
    std::optional<QString> StoredString();
    // A count of items each at least one byte long: none when that many
    // cannot follow.
    std::optional<std::uint32_t> Count() noexcept;
    qsizetype Position() const noexcept { return m_position; }
    qsizetype Size() const noexcept { return m_bytes.size(); }
    bool Seek(qsizetype position) noexcept;
    QByteArrayView Bytes() const noexcept { return m_bytes; }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

// Builds the byte form in memory.
class CIndexWriter {
public:
    void Byte(std::uint8_t value) { m_bytes.append(char(value)); }
    void UInt32(std::uint32_t value);
    void StoredString(const QString& text);
    void PatchUInt32(qsizetype at, std::uint32_t value) noexcept;
    qsizetype Position() const noexcept { return m_bytes.size(); }
    const QByteArray& Bytes() const noexcept { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Where the references of a tree load their nodes from: the bytes of the
// index file the tree was read from.
class CIndexSource {
public:
    virtual QByteArrayView SourceBytes() const noexcept = 0;

protected:
    ~CIndexSource() = default;
};

class CIndexNode;
using IndexNodePtr = std::unique_ptr<CIndexNode>;

class CIndexNode {
public:
    virtual ~CIndexNode() = default;
    virtual IndexKind GetKind() const noexcept = 0;
    bool IsStoredByReference() const noexcept { return GetKind() != IndexKind::Int; }
    // The kind byte and the body; references record where their node went.
    void Write(CIndexWriter& writer);
    // Loads every reference below the node that is not loaded yet; false when
    // one cannot be (the tree then cannot be written whole).
    virtual bool LoadAll(const CIndexSource& source, int depth);
    // The node itself; a reference gives its node, loading it first (null
    // when it cannot be loaded).
    virtual CIndexNode* Resolve(const CIndexSource* source);

protected:
    virtual void WriteBody(CIndexWriter& writer) = 0;
};

class CIndexIntNode final : public CIndexNode {
public:
    explicit CIndexIntNode(std::int32_t value) noexcept
        : m_value(value)
    {
    }
    IndexKind GetKind() const noexcept override { return IndexKind::Int; }
    std::int32_t Value() const noexcept { return m_value; }

private:
    void WriteBody(CIndexWriter& writer) override { writer.UInt32(std::uint32_t(m_value)); }
    std::int32_t m_value;
};

class CIndexStringNode final : public CIndexNode {
public:
    explicit CIndexStringNode(QString text) noexcept
        : m_text(std::move(text))
    {
    }
    IndexKind GetKind() const noexcept override { return IndexKind::String; }
    const QString& Text() const noexcept { return m_text; }

private:
    void WriteBody(CIndexWriter& writer) override { writer.StoredString(m_text); }
    QString m_text;
};

class CIndexPairNode final : public CIndexNode {
public:
    CIndexPairNode(IndexNodePtr key, IndexNodePtr value) noexcept
        : m_key(std::move(key))
        , m_value(std::move(value))
    {
    }
    IndexKind GetKind() const noexcept override { return IndexKind::Pair; }
    bool LoadAll(const CIndexSource& source, int depth) override;
    CIndexNode* First() const noexcept { return m_key.get(); }
    CIndexNode* Second() const noexcept { return m_value.get(); }

private:
    void WriteBody(CIndexWriter& writer) override;
    IndexNodePtr m_key; // either side may be absent
    IndexNodePtr m_value;
};

// Keys compare exactly; entries are written in key order.
class CIndexMapNode final : public CIndexNode {
public:
    IndexKind GetKind() const noexcept override { return IndexKind::Map; }
    bool LoadAll(const CIndexSource& source, int depth) override;
    // The node under the key (maybe a reference), or null.
    CIndexNode* Lookup(const QString& key) const;
    void Set(const QString& key, IndexNodePtr node) { m_entries.insert_or_assign(key, std::move(node)); }
    std::size_t Count() const noexcept { return m_entries.size(); }
    const std::map<QString, IndexNodePtr>& Entries() const noexcept { return m_entries; }

private:
    void WriteBody(CIndexWriter& writer) override;
    std::map<QString, IndexNodePtr> m_entries; // no null nodes
};

// A list (no absent elements) or an array (slots may be empty).
class CIndexSequenceNode final : public CIndexNode {
public:
    explicit CIndexSequenceNode(IndexKind kind) noexcept
        : m_kind(kind)
    {
    }
    IndexKind GetKind() const noexcept override { return m_kind; }
    bool LoadAll(const CIndexSource& source, int depth) override;
    std::vector<IndexNodePtr>& Elements() noexcept { return m_elements; }
    const std::vector<IndexNodePtr>& Elements() const noexcept { return m_elements; }

private:
    void WriteBody(CIndexWriter& writer) override;
    IndexKind m_kind;
    std::vector<IndexNodePtr> m_elements;
};

class CIndexReferenceNode final : public CIndexNode {
public:
    CIndexReferenceNode() = default;
    explicit CIndexReferenceNode(IndexNodePtr node) noexcept
        : m_node(std::move(node))
    {
    }
    CIndexReferenceNode(std::uint32_t start, std::uint32_t end) noexcept
        : m_start(start)
        , m_end(end)
    {
    }
    IndexKind GetKind() const noexcept override { return IndexKind::Reference; }
    bool LoadAll(const CIndexSource& source, int depth) override;
    CIndexNode* Resolve(const CIndexSource* source) override;
    bool IsLoaded() const noexcept { return m_node != nullptr; }

private:
    void WriteBody(CIndexWriter& writer) override;
    static constexpr std::uint32_t Unstored = 0xFFFFFFFF;
    std::uint32_t m_start = Unstored;
    std::uint32_t m_end = Unstored;
    IndexNodePtr m_node; // null until loaded
};

// A node as it stands nested in a list, map or array: wrapped in a reference
// unless it is an integer (or absent).
IndexNodePtr NestedIndexNode(IndexNodePtr node);

// One node with its kind byte, or null at the end of the bytes, for kind 0
// (an absent node) and for damage; `damaged` tells the two apart.
IndexNodePtr ReadIndexNode(CIndexReader& reader, int depth, bool& damaged);
