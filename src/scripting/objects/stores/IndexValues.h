#pragma once

#include "platform/automation/Variant.h"
#include "stores/IndexNode.h"

// Script values and the nodes of `.index` files, both ways.

// The node tree of a script value, or null when the store cannot hold the
// value (other number types, Booleans, empty values, other objects). Nested
// values that are not integers are wrapped in references; the top node and
// the two sides of an association are not.
IndexNodePtr VariantToIndexNode(const platform::Variant& value);

// The script value of a node (empty for a null node): associations, maps,
// lists and arrays as new script objects. References load through the source
// (may be null: then only what is loaded counts); no collection deeper than
// MaxIndexDepth is made.
platform::Variant IndexNodeToVariant(CIndexNode* node, const CIndexSource* source, int depth);
