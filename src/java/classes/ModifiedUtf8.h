#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Java's modified UTF-8, the text of class-file constants and of JDWP
// strings: NUL is the two bytes C0 80 and a character outside the Basic
// Multilingual Plane is its two UTF-16 surrogates, three bytes each, so
// that plain UTF-8 decoding gets both wrong. A byte that starts no valid
// sequence decodes as U+FFFD and the next byte is read afresh. Any thread.
QString FromModifiedUtf8(QByteArrayView bytes);
QByteArray ToModifiedUtf8(const QString& text);
