#pragma once

#include <QString>

// Readers of one mail message in the Internet message format: header lines,
// an empty line, the body. Lines end in CR LF (a bare LF is taken as well).
// Pure functions of the text; any thread.

// The first header whose name is `name` (without regard to case), from its
// first character to the end of its last continuation line, the line breaks
// inside it kept and the last one left out; "" when none. A name that ends
// in ':' or a blank is matched as a prefix of the header line.
QString MailHeader(const QString& message, const QString& name);

// The body of a message that is not multipart, unchanged. For a multipart
// message, the body of the first part whose header lines contain
// `contentType` ("text" when empty) and whose body is not empty, decoded
// when that part is base64-encoded. "" when there is no body or no such part.
QString MailBody(const QString& message, const QString& contentType);
