#pragma once

#include <QString>

class CHtmlScanner;

// What the HTML scan does with each tag: one process-wide table from the tag
// key (the upper-cased text from '<' to the first blank, or through the
// first '>') to its handler. Container tags open and close element nodes on
// the context stack, so the model mirrors the page's nesting and stray or
// missing end tags are reported; a few tags read and check their
// attributes and hand event handlers to the script parsers. A key without a
// row is passed over. Built once, when the first HTML document is made,
// from the keyword file "html\html tags.data" (every key in it does nothing)
// and the built-in rows over it. User-interface thread.

// Fills the table the first time; does nothing once it has keys.
void BuildHtmlTagTable();
// Runs the handler of the upper-cased key with the scanner standing right
// after the key; false when the table has no row for it.
bool RunHtmlTagHandler(const QString& key, CHtmlScanner& scanner);
// The number of keys in the table.
int HtmlTagTableSize();
