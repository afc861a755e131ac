/*
 * Holds one program-wide set of links, replaced as a whole and read by reference.
 */
#include "scripting/objects/links/ObjectLinks.h"

namespace {

CObjectLinks& Links()
{
    static CObjectLinks links;
    return links;
}

} // namespace

void SetObjectLinks(CObjectLinks links)
{
    Links() = std::move(links);
}

const CObjectLinks& ObjectLinks()
{
    return Links();
}
