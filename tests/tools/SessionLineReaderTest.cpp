#include "tools/SessionLineReader.h"

#include "tools/ProcessSession.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Records what the reader hands on: a line as "line:<text>", a prompt as
// "prompt:<text>".
class CRecordingClient final : public CSessionLineReader::Client {
public:
    void LineEnded(const QString& line) override { taken << u"line:"_s + line; }
    bool IsPrompt(const QString& line) override { return CProcessSession::IsPromptLine(line); }
    void PromptEnded(const QString& prompt) override { taken << u"prompt:"_s + prompt; }

    QStringList taken;
};

} // namespace

// The bytes of each case arrive in the pieces given: line breaks of every
// form and UTF-8 sequences split between reads stay whole, and a backspace
// takes back one whole character.
TEST(CSessionLineReader, PiecesBecomeLinesAndPrompts)
{
    const struct {
        const char* name;
        std::vector<QByteArray> pieces;
        QStringList taken;
        QString rest; // the unfinished line at the end
    } cases[] = {
        { "each break form once", { "a\rb\nc\r\nd\n\re" },
            { u"line:a"_s, u"line:b"_s, u"line:c"_s, u"line:d"_s }, u"e"_s },
        { "CR LF split between reads", { "a\r", "\nb" }, { u"line:a"_s }, u"b"_s },
        { "two breaks of one kind are two lines", { "a\n\nb" }, { u"line:a"_s, u"line:"_s }, u"b"_s },
        { "a prompt ends its line", { "main[1] where\n" }, { u"prompt:main[1] "_s, u"line:where"_s }, {} },
        { "a backspace after a pair", { "a\xF0\x9F\x98\x80\x08x\n" }, { u"line:ax"_s }, {} },
        { "the pair split between reads", { "a\xF0\x9F", "\x98\x80", "\x08x\n" }, { u"line:ax"_s }, {} },
        { "a backspace at a line's start", { "\x08\x08y" }, {}, u"y"_s },
        { "a sequence cut at the end", { "z\xC3" }, {}, u"z\uFFFD"_s },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CSessionLineReader reader;
        CRecordingClient client;
        for (const QByteArray& piece : each.pieces)
            reader.Read(piece, client);
        EXPECT_EQ(client.taken, each.taken);
        EXPECT_EQ(reader.Finish(), each.rest);
    }
}
