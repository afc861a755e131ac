#pragma once

#include <functional>
#include <memory>

class CEditorMultiDocTemplate;
class CKeywordMap;
class CScanContext;
class CSourceDoc;
class CSyntaxColorHook;
class CSyntaxTag;

// What the languages reach of the layers above them, and their script
// scanners of the page scanners above those: the script objects that run a
// kind's "onSyntaxColor.script", and the "<%" server blocks. The program's
// wiring (app/ProgramLinks.cpp) sets them at start-up, and tests set theirs
// through the same call; without the hook maker, keyword expressions colour
// through the keyword map alone, and without the block maker "<%" in script
// code is plain code. UI thread only.
struct CLanguageLinks {
    // The colouring hook of a template-configured kind's document.
    std::function<std::shared_ptr<CSyntaxColorHook>(
        const CEditorMultiDocTemplate& kind, CSourceDoc& document)>
        makeSyntaxColorHook;
    // The scanner of the "<%" block that a script scanner meets at the scan
    // position, the words of its code from `keywordMap` (a new tag).
    std::function<CSyntaxTag*(CScanContext& context, const CKeywordMap* keywordMap)> makeServerBlock;
};

void SetLanguageLinks(CLanguageLinks links);
const CLanguageLinks& LanguageLinks();
