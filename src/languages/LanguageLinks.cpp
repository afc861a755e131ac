#include "languages/LanguageLinks.h"

namespace {

CLanguageLinks& Links()
{
    static CLanguageLinks links;
    return links;
}

} // namespace

void SetLanguageLinks(CLanguageLinks links)
{
    Links() = std::move(links);
}

const CLanguageLinks& LanguageLinks()
{
    return Links();
}
