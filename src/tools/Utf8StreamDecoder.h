#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Decodes a byte stream that arrives in pieces, such as a child process's
// output, as UTF-8: a sequence split between two pieces is kept whole, and
// bytes that are no UTF-8 become replacement characters, so nothing the
// child wrote is dropped silently. One object per stream; not thread-safe.
class CUtf8StreamDecoder {
public:
    QString Decode(QByteArrayView piece);
    // After the last piece: what an unfinished sequence at the end stood for.
    QString Finish();

private:
    QString Converted(QByteArrayView bytes);

    QByteArray m_pending; // an unfinished sequence at the end of the pieces so far
    QString m_text; // the last piece's text, its memory used again for the next
    bool m_atStart = true; // no text has come yet
};
