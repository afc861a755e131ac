#pragma once

class CHtmlScanner;

// The tags whose handlers read their attributes: anchors and links, applets,
// the body, forms and their controls, select lists and options. Each reads
// its attributes (names without regard to case), reports the ones it does
// not know, expects the closing '>', builds its element's node and files it
// with the page's document or its form, and hands its event attributes to
// the script parsers by the language its LANGUAGE attribute names. Each is
// called with the scanner standing right after the tag's key.
void HandleAnchorTag(CHtmlScanner& scanner);
void HandleAppletTag(CHtmlScanner& scanner);
void HandleBodyTag(CHtmlScanner& scanner);
void HandleFormTag(CHtmlScanner& scanner);
void HandleFormTagWithoutAttributes(CHtmlScanner& scanner);
void HandleInputTag(CHtmlScanner& scanner);
void HandleSelectTag(CHtmlScanner& scanner);
void HandleOptionTag(CHtmlScanner& scanner);
void HandleOptionTagWithoutAttributes(CHtmlScanner& scanner);
void HandleTextAreaTag(CHtmlScanner& scanner);
void HandleTextAreaTagWithoutAttributes(CHtmlScanner& scanner);
