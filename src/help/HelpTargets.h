#pragma once

#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <cstdint>

class CHelpIndex;
class CIndexNode;
class CIndexFile;
class CXList;

// Help targets: a page of an index's collection with a readable label, as an
// association (key: the label, value: the page's address) in a list. The
// keyword list, the search, the contents tree and the favourites all end by
// handing a list of them to the target-list script, which decides how to
// show them; without that script nothing is shown.

// A label from its source text, where byte 1, a decimal number n and byte 2
// stand for "Labels"[n]; with the book flag the index's "Book" and ": " go
// first. A reference that names no string text adds nothing.
QString ExpandIndexLabel(const QString& source, CIndexFile& file, bool withBook);
// HelpPaths.map's value for an index title without one trailing separator;
// empty when there is none.
QString GetIndexHelpPath(const QString& title);
// Appends the target of one element of "Items" (a pair of label source and
// file reference); false when it names none.
bool AddItemTarget(CIndexFile& file, CIndexNode* item, CXList& targets);
// Appends the targets of a list of item numbers; true when the target list
// is not empty afterwards.
bool CollectItemTargets(CIndexFile& file, CIndexNode* itemNumbers, CXList& targets);
// Appends the targets of one entry word of the active subset.
void CollectEntryTargets(std::uint32_t word, const CHelpIndex& index, CXList& targets);
// Appends the targets of every entry of the view whose keyword is the text
// (case aside); the number of entries found.
int CollectKeywordTargets(const CHelpIndex& index, const QString& keyword, CXList& targets);

// <tools folder>/EventHandlers/Help/onProcessTargetList.script
QString TargetListScriptPath();
// Calls the target-list script's OnEvent(targets, text) and gives its result;
// empty when the script is missing.
platform::Variant RunTargetListScript(platform::DispatchRef<CXList> targets, const QString& text);
// Shows the targets of a keyword through the target-list script; 1 when the
// keyword had targets, else 0.
int ShowKeywordTargets(const CHelpIndex& index, const QString& keyword, const QString& text);
