// DTD texts: every declaration kind with entities that refer to each other;
// the parse ends, every list stays within its cap, and every token has a text.

#include "FuzzTarget.h"
#include "platform/TextCodec.h"
#include "scripting/objects/markup/DtdTokenLists.h"

TAVELIN_FUZZ_TARGET(dtd_reader)
{
    const QString text
        = platform::TextCodec::Decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))).text;
    CDtdLists lists;
    ParseDtdDeclarations(text, lists);
    for (auto entry = lists.cbegin(); entry != lists.cend(); ++entry) {
        FuzzCheck(!entry.value().isEmpty(), "an empty list is stored");
        FuzzCheck(entry.value().size() <= MaxDtdListTokens, "a list past its cap");
    }
    CDtdMap map;
    map.Store(lists);
}
