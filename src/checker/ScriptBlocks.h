#pragma once

#include <QString>
#include <string>

class CHtmlScanner;
class CObjectModel;

// Script pieces of a page on their way to the page model: the bodies of
// SCRIPT elements (inline, or read from the file their SRC names), event
// attributes, and "javascript:" links. Each hand-off does nothing when the
// scanner has no page model. User-interface thread, during one check.

// A script block with the node it runs in (the innermost open node) and its
// first line.
void ParseJavaScriptBlock(CHtmlScanner& scanner, const std::u16string& text, CObjectModel* scope, int line);
void ParseVBScriptBlock(CHtmlScanner& scanner, const std::u16string& text, CObjectModel* scope, int line);
// An event handler of a node (which may be none) for an event.
void ParseJavaScriptHandler(
    CHtmlScanner& scanner, const QString& text, CObjectModel* node, const QString& event, int line);
// The VBScript handler reaches the parser with its single quotes turned into
// double quotes, as an attribute value writes its strings.
void ParseVBScriptHandler(
    CHtmlScanner& scanner, const QString& text, CObjectModel* node, const QString& event, int line);

// The tag handlers of "<SCRIPT>" (no attributes: JavaScript) and "<SCRIPT".
void HandleScriptTagWithoutAttributes(CHtmlScanner& scanner);
void HandleScriptTag(CHtmlScanner& scanner);

// A SRC file is read only when it is a regular file of at most this size.
inline constexpr qint64 MaxScriptSourceSize = 8 * 1024 * 1024;
