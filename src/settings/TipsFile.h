#pragma once

#include <QFile>
#include <QString>
#include <optional>

// The tips file ("_tips.info"): one tip per line, read as raw bytes from a
// remembered offset. Lines that are empty or begin with a tab, a space or
// ';' are skipped; a line longer than MaxPiece bytes comes in pieces of
// MaxPiece bytes, each a line of its own. At the end of the file reading
// goes on from the start; a file with no tip at all gives none after one
// pass, so the reading always ends. UI thread only.
class CTipsFile {
public:
    static constexpr qsizetype MaxPiece = 998;

    explicit CTipsFile(const QString& path);

    bool IsOpen() const { return m_file.isOpen(); }
    // The file's time as the position was saved with it: its birth time
    // (else its last change) in the C library's ctime form without the line end.
    QString TimeText() const;
    bool Seek(qint64 offset);
    // Where the next tip is read: the position after the tip read last.
    qint64 Position() const { return m_file.pos(); }
    // The next tip, its line feeds and tabs shown as spaces; none when the
    // file holds no tip or can no longer be read from its start.
    std::optional<QString> NextTip();

private:
    QFile m_file;
};
