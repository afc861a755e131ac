#pragma once

#include "text/LineFoldStream.h"

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>

// The editor's clipboard on QClipboard: plain text (line feeds between
// lines, as programs on this platform expect), the fold shape of the copied
// lines in the private "QZ_LineState" type, and the HTML that other programs
// offer. Everything read from the clipboard comes from outside and is
// checked before use: the fold shape must describe exactly the pasted lines,
// the offsets of an "HTML Format" header must lie inside its data. UI
// thread only.

// The private type of the fold-shape blob (CLineFoldStream::ToBlob).
inline constexpr QLatin1StringView LineStateMimeType("application/x-QZ_LineState");

struct CClipboardText {
    QString text;
    std::unique_ptr<CLineFoldStream> shape; // null when the clipboard had none that fits
};

// Every "\r\n" becomes "\n", in one pass over the text (a drop or a copy
// can be tens of megabytes, and a replace that shifts the tail for each line
// end would copy the text once per line).
void CrLfToLf(QString& text);

// The clipboard's plain text with its fold shape; nothing without a clipboard.
std::optional<CClipboardText> ReadClipboardText();
// Plain text and, when the stream holds values, the fold shape.
bool WriteClipboardText(const QString& text, const CLineFoldStream* shape);
bool ClipboardHasText();
bool ClipboardOffersHtml();
// The clipboard's HTML as the HTML paste takes it; nothing when it has none.
std::optional<QString> ReadClipboardHtml(bool fragmentOnly);

// The text of "HTML Format" data (UTF-8 with "StartHTML:", "EndHTML:",
// "StartFragment:" and "EndFragment:" byte offsets): the part the offsets
// give, the fragment's with `fragmentOnly` when it has offsets (either pair
// stands in for the other one when that is missing). Nothing when the
// offsets do not lie inside the data in order. Every no-break space becomes
// "&nbsp;".
std::optional<QString> HtmlFormatText(QByteArrayView data, bool fragmentOnly);
// The fold shape of a blob when it fits the text: one well-formed pair
// (expanded 0 or 1, a step of at most one level down) for each of its lines.
std::unique_ptr<CLineFoldStream> FoldShapeForText(QByteArrayView blob, QStringView text);
