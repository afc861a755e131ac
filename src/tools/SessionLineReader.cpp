/*
 * Decodes a child's output and feeds it one character at a time to TakeCharacter, which builds the
 * pending line and calls the client when a break or a prompt completes it. The decoder's state,
 * the pending line and the last break carry over between reads.
 */
#include "tools/SessionLineReader.h"

namespace {

constexpr QChar Backspace(8);

bool IsBreak(QChar c) noexcept
{
    return c == u'\r' || c == u'\n';
}

// Takes back the last character of the text, both halves of a surrogate pair.
void EraseLastCharacter(QString& text)
{
    const qsizetype size = text.size();
    const bool pair = size >= 2 && text.at(size - 1).isLowSurrogate() && text.at(size - 2).isHighSurrogate();
    text.chop(pair ? 2 : 1);
}

} // namespace

void CSessionLineReader::Read(QByteArrayView bytes, Client& client)
{
    for (const QChar c : m_decoder.Decode(bytes))
        TakeCharacter(c, client);
}

void CSessionLineReader::TakeCharacter(QChar c, Client& client)
{
    // The last break is cleared on every character, so a break swallows one partner at most: CR LF
    // CR LF ends two lines, and so does LF LF.
    const QChar lastBreak = std::exchange(m_lastBreak, QChar());
    if ((lastBreak == u'\r' && c == u'\n') || (lastBreak == u'\n' && c == u'\r'))
        return;
    if (m_line.isEmpty())
        client.LineStarted();
    if (IsBreak(c)) {
        m_lastBreak = c;
        client.LineEnded(TakeLine());
    } else if (c == Backspace) {
        EraseLastCharacter(m_line);
    } else {
        m_line += c;
        if (client.IsPrompt(m_line))
            client.PromptEnded(TakeLine());
    }
}

QString CSessionLineReader::TakeLine()
{
    return std::exchange(m_line, QString());
}

QString CSessionLineReader::Finish()
{
    m_line += m_decoder.Finish();
    return TakeLine();
}
