#pragma once

#include "tools/Utf8StreamDecoder.h"

#include <QByteArrayView>
#include <QString>

// Turns the output bytes of a session's child into lines, as every kind of
// process session reads them: UTF-8 decoded with a sequence split between
// reads kept whole; a line break as CR, LF, CR LF or LF CR (also split
// between reads) ends a line; a backspace takes back the whole character
// before it, both halves of one outside the Basic Multilingual Plane, and
// nothing at the start of a line. The client decides which unfinished line
// is complete without a break (a debugger's prompt). One reader thread.
class CSessionLineReader {
public:
    class Client {
    public:
        // A line the child ended with a break; the break is not included.
        virtual void LineEnded(const QString& line) = 0;
        // The line so far, after each character that joined it; true hands
        // it on as a prompt (PromptEnded) and starts the next line.
        virtual bool IsPrompt(const QString& /*line*/) { return false; }
        virtual void PromptEnded(const QString& /*prompt*/) { }
        // A character arrived while the line was empty.
        virtual void LineStarted() { }

    protected:
        ~Client() = default;
    };

    void Read(QByteArrayView bytes, Client& client);
    // The line not ended yet.
    const QString& Line() const noexcept { return m_line; }
    // Takes the line not ended yet (a prompt the client found, or what
    // shows after a silence); reading goes on with an empty line.
    QString TakeLine();
    // At the end of the output: the unfinished line with what the decoder
    // still held, taken.
    QString Finish();

private:
    void TakeCharacter(QChar c, Client& client);

    CUtf8StreamDecoder m_decoder;
    QString m_line;
    QChar m_lastBreak; // CR or LF when the last character ended a line, whose partner is dropped
};
