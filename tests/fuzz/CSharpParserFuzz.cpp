// C# source for the class view and completion: a whole parse with every
// report a listener can receive, and a cancel part way.

#include "FuzzTarget.h"
#include "languages/csharp/CSharpParse.h"
#include "languages/csharp/CSharpParseListener.h"
#include "platform/grammar/ParseToken.h"

namespace {

// Touches every record it is handed, so that a record from outside the
// text or the pool shows under the sanitizers.
class CReadingListener : public CCSharpParseListener {
public:
    CReadingListener(QByteArray text, int tokenBudget)
        : CCSharpParseListener(std::move(text))
        , m_tokenBudget(tokenBudget)
    {
    }
    void OnSyntaxError(int, bool) override { }
    bool ContinueScan() override { return m_tokenBudget < 0 || m_tokenBudget-- > 0; }
    bool BeginClass(const CParseToken& name, unsigned, std::span<const CParseToken> bases) override
    {
        Read(name);
        for (const CParseToken& base : bases)
            Read(base);
        return true;
    }
    bool BeginMethod(
        unsigned, const CParseToken& type, const CParseToken& name, const CParseToken* parameters) override
    {
        Read(type);
        Read(name);
        for (; parameters; parameters = parameters->next)
            Read(*parameters);
        return true;
    }
    bool AddField(const CParseToken& declarator, const CParseToken& type, unsigned) override
    {
        Read(declarator);
        Read(type);
        return true;
    }
    bool AddLocal(const CParseToken& declarator, const CParseToken& type, unsigned) override
    {
        Read(declarator);
        Read(type);
        return true;
    }

    std::size_t sum = 0;

private:
    void Read(const CParseToken& record)
    {
        for (int i = 0; i < record.textLength; ++i)
            sum += static_cast<unsigned char>(record.text[i]);
    }
    int m_tokenBudget;
};

} // namespace

TAVELIN_FUZZ_TARGET(csharp_parser)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    CReadingListener whole(text, -1);
    ParseCSharpSource(whole);
    CReadingListener cancelled(text, int(size % 64));
    ParseCSharpSource(cancelled);
}
