#pragma once

#include <functional>
#include <memory>

class CEditorMultiDocTemplate;
class CSourceDoc;
class CSyntaxColorHook;

// What the languages reach of the layers above them: the script objects that
// run a kind's "onSyntaxColor.script". The program's wiring
// (app/ProgramLinks.cpp) sets them at start-up, and tests set theirs through
// the same call; without the hook maker, keyword expressions colour through
// the keyword map alone. UI thread only.
struct CLanguageLinks {
    // The colouring hook of a template-configured kind's document.
    std::function<std::shared_ptr<CSyntaxColorHook>(
        const CEditorMultiDocTemplate& kind, CSourceDoc& document)>
        makeSyntaxColorHook;
};

void SetLanguageLinks(CLanguageLinks links);
const CLanguageLinks& LanguageLinks();
