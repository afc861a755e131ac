/*
 * Converts between script values and the node trees of index files, recursively in both
 * directions. Reading builds new script objects and passes a depth down, which bounds nested trees
 * and chains of references. Writing tests the type of the value, builds the matching node and
 * hands its ownership to the caller; a value without a matching node gives null, and each kind of
 * container deals with such a null in its own way.
 */
#include "scripting/objects/stores/IndexValues.h"

#include "base/ScriptArguments.h"
#include "base/ValueTable.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/objects/values/Array.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"

using namespace platform;

namespace {

Variant PairToVariant(const CIndexPairNode& pair, const CIndexSource* source, int depth)
{
    return Variant(DispatchPtr(new CXAssociation(IndexNodeToVariant(pair.First(), source, depth + 1),
        IndexNodeToVariant(pair.Second(), source, depth + 1))));
}

Variant MapToVariant(const CIndexMapNode& node, const CIndexSource* source, int depth)
{
    auto* map = new CXMap;
    // Holding the map in a DispatchPtr before the children are converted means that it is released
    // if one of the conversions throws.
    const DispatchPtr result(map);
    for (const auto& [key, child] : node.Entries())
        map->Table().Add(key, IndexNodeToVariant(child.get(), source, depth + 1));
    return Variant(result);
}

Variant SequenceToVariant(const CIndexSequenceNode& node, const CIndexSource* source, int depth)
{
    const std::vector<IndexNodePtr>& elements = node.Elements();
    if (node.GetKind() == IndexKind::List) {
        auto* list = new CXList;
        const DispatchPtr result(list);
        for (const IndexNodePtr& element : elements)
            list->AddTailVariant(IndexNodeToVariant(element.get(), source, depth + 1));
        return Variant(result);
    }
    auto* array = new CXArray(int(elements.size()));
    const DispatchPtr result(array);
    // The array already has its full size, so a null element is skipped and the others keep their
    // index: from 1, null, 3 the value 3 still lands at index 2.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i])
            array->SetAt(std::int32_t(i), IndexNodeToVariant(elements[i].get(), source, depth + 1));
    }
    return Variant(result);
}

} // namespace

Variant IndexNodeToVariant(CIndexNode* node, const CIndexSource* source, int depth)
{
    if (!node)
        return {};
    // The limit stops containers and references only: at depth MaxIndexDepth an integer or a
    // string is still converted, while a pair, map, list, array or reference gives an empty value.
    const bool tooDeep = depth >= MaxIndexDepth;
    switch (node->GetKind()) {
    case IndexKind::Int:
        return Variant(static_cast<const CIndexIntNode*>(node)->Value());
    case IndexKind::String:
        return Variant(static_cast<const CIndexStringNode*>(node)->Text());
    case IndexKind::Pair:
        return tooDeep ? Variant() : PairToVariant(*static_cast<const CIndexPairNode*>(node), source, depth);
    case IndexKind::Map:
        return tooDeep ? Variant() : MapToVariant(*static_cast<const CIndexMapNode*>(node), source, depth);
    case IndexKind::List:
    case IndexKind::Array:
        return tooDeep ? Variant()
                       : SequenceToVariant(*static_cast<const CIndexSequenceNode*>(node), source, depth);
    case IndexKind::Reference: {
        // Following a reference uses up a level too, which also ends a chain of references that
        // leads back to itself. With a list at depth 0 that refers to a map, the reference is at
        // depth 1, the map at 2 and the map's entries at 3.
        CIndexNode* target = node->Resolve(source);
        return tooDeep ? Variant() : IndexNodeToVariant(target, source, depth + 1);
    }
    }
    return {};
}

IndexNodePtr VariantToIndexNode(const Variant& value)
{
    const Variant& resolved = value.Resolved();
    if (resolved.Type() == VT_I4)
        return std::make_unique<CIndexIntNode>(resolved.IntValue());
    if (resolved.Type() == VT_BSTR)
        return std::make_unique<CIndexStringNode>(resolved.StringValue());
    // A side that cannot be stored becomes a null child and the pair is kept; IndexNodeToVariant
    // turns that null into an empty value.
    if (const auto* pair = VariantToObjectOf<CXAssociation>(resolved, CXAssociation::classCXAssociation))
        return std::make_unique<CIndexPairNode>(
            VariantToIndexNode(pair->GetKey()), VariantToIndexNode(pair->GetValue()));
    if (const auto* list = VariantToObjectOf<CXList>(resolved, CXList::classCXList)) {
        auto node = std::make_unique<CIndexSequenceNode>(IndexKind::List);
        // Elements that cannot be stored are dropped and the later ones move up: 1, true, 3 is
        // kept as 1, 3.
        for (const Variant& element : list->Values()) {
            if (IndexNodePtr stored = VariantToIndexNode(element))
                node->Elements().push_back(NestedIndexNode(std::move(stored)));
        }
        return node;
    }
    if (const auto* map = VariantToObjectOf<CXMap>(resolved, CXMap::classCXMap)) {
        auto node = std::make_unique<CIndexMapNode>();
        // An entry whose value cannot be stored is left out together with its key.
        for (const CValueTable::Entry& entry : map->Table().Snapshot()) {
            if (IndexNodePtr stored = VariantToIndexNode(entry.value))
                node->Set(entry.key, NestedIndexNode(std::move(stored)));
        }
        return node;
    }
    if (const auto* array = VariantToObjectOf<CXArray>(resolved, CXArray::classCXArray)) {
        auto node = std::make_unique<CIndexSequenceNode>(IndexKind::Array);
        const int size = array->GetSize();
        // All slots exist from the start, so an element that CopyElement cannot deliver leaves a
        // null in its own slot and does not shift the ones after it.
        node->Elements().resize(std::size_t(size));
        for (int i = 0; i < size; ++i) {
            Variant element;
            if (array->CopyElement(i, element))
                node->Elements()[std::size_t(i)] = NestedIndexNode(VariantToIndexNode(element));
        }
        return node;
    }
    return nullptr;
}
