#pragma once

#include <QtGlobal>
#include <optional>

class CScanContext;
class CScanSite;
class CSyntaxTag;
class CTextLine;

// The structure walks of the C# tags over the tag chain: the block test of
// a "{", the re-opening of an if or try by else and catch, and the two
// indentation modes. UI thread only.

// Whether a "{" at the scan position stands where a statement ended or a
// block began (a bare block), rather than after a statement's head.
bool IsAfterStructure(CScanContext& context);

// What an else or catch re-opened: the construct's open tag, and the tag its
// close tags followed. Both null when there was none to continue.
struct CReopening {
    CSyntaxTag* construct = nullptr;
    CSyntaxTag* after = nullptr;
};

// Finds the if or try (by its type bit) that an else or catch at the scan
// position continues and removes its close tags, so that it is open again.
CReopening ReopenConstruct(CScanContext& context, quint32 wantedBit);

// The nesting depth recorded at a tag: the level of the lines inside it.
int CSharpDepth(CSyntaxTag* tag);
// The level of `line` by the depth of the tag in effect at its start.
int IndentByDepth(CSyntaxTag* tag, CTextLine* line, CScanSite* editor);
// The level of `line` relative to the nearest line above that opens a
// construct (or closes a block) with its first tag.
int IndentByAnchor(CTextLine* line, CSyntaxTag* tag, CScanSite* editor);
// The editor's mode: relative with auto-indent option 2, by depth otherwise.
int CSharpModeIndent(CSyntaxTag* tag, CTextLine* line, CScanSite* editor);

// A line that starts with a case or default label sits a level left of the
// statements after it: the label's level, or none for other lines.
std::optional<int> CaseLabelIndent(CScanSite* editor, CTextLine* line);
