// The output of a session's child (a debugger such as jdb, a shell) as the
// process sessions read it: the bytes arrive in pieces of every size, become
// lines, and a debugger's prompt ends a line early. Whatever the bytes, every
// line handed on is whole UTF-16 text (no half of a surrogate pair), holds no
// line break, and the reader keeps no more than it was given.

#include "FuzzTarget.h"
#include "tools/ProcessSession.h"
#include "tools/SessionLineReader.h"

namespace {

bool IsWholeText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

class CCheckingClient final : public CSessionLineReader::Client {
public:
    void LineEnded(const QString& line) override { Check(line); }
    bool IsPrompt(const QString& line) override { return CProcessSession::IsPromptLine(line); }
    void PromptEnded(const QString& prompt) override { Check(prompt); }

    static void Check(const QString& line)
    {
        FuzzCheck(IsWholeText(line), "a line holds half of a surrogate pair");
        FuzzCheck(!line.contains(u'\r') && !line.contains(u'\n'), "a line holds a line break");
    }
};

} // namespace

TAVELIN_FUZZ_TARGET(jdb_output)
{
    // The pieces the bytes arrive in, 1 to 5 bytes long, split sequences and
    // line breaks at every place as the inputs vary.
    const std::size_t piece = size % 5 + 1;
    CSessionLineReader reader;
    CCheckingClient client;
    for (std::size_t at = 0; at < size; at += piece) {
        reader.Read(
            QByteArrayView(reinterpret_cast<const char*>(data) + at, qsizetype(std::min(piece, size - at))),
            client);
        FuzzCheck(reader.Line().size() <= qsizetype(size), "the unfinished line grew past the input");
    }
    CCheckingClient::Check(reader.Finish());
}
