#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What one pass of CSwapCopies hands its writer thread: the index as it must
// be afterwards, the texts that changed, and the copies that went. Plain
// values, so the writer holds nothing of a live document.
struct CSwapWrite {
    struct Copy {
        QString file; // the copy's name in the folder
        QString document;
        QString name;
        QString time;
        std::optional<QString> text; // none: the copy on disk is current
    };
    QString folder;
    std::vector<Copy> copies;
    QStringList removed;
};

// What a write left undone, for the next pass to take up again.
struct CSwapWritten {
    QSet<QString> unwritten; // copies whose text did not reach the folder
    bool indexWritten = true;
    QString reason; // the system's reason for the first failure; empty when everything was written
};

// Writes each copy that has a text, then the index, then removes the copies
// that went; each file is replaced whole and synced, so a failure leaves the
// one before it as it was. Any thread.
CSwapWritten WriteSwapCopies(const CSwapWrite& write);

// The text as a copy keeps it: UTF-8, which holds every text and which the
// offer reads back as such; a text that starts with U+FEFF gets the mark
// that keeps that character.
QByteArray SwapCopyBytes(const QString& text);
