// C# source for the class view and completion: the scanner's token stream
// up to the end of the text.

#include "FuzzTarget.h"
#include "languages/csharp/CSharpParseListener.h"
#include "languages/csharp/CSharpScanner.h"
#include "platform/grammar/ParseToken.h"

namespace {

class CQuietListener : public CCSharpParseListener {
public:
    using CCSharpParseListener::CCSharpParseListener;
    void OnSyntaxError(int, bool) override { }
    bool ContinueScan() override { return true; }
};

} // namespace

TAVELIN_FUZZ_TARGET(csharp_scanner)
{
    CQuietListener listener(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    CCSharpScanner scanner(listener.Text(), listener);
    CParseToken token;
    // Every call consumes at least one byte or ends the stream.
    for (std::size_t i = 0; i <= size + 1; ++i) {
        if (scanner.NextToken(token) == 0)
            break;
    }
}
