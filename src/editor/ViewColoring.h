#pragma once

class CSourceEdit;
class CSyntaxTag;

// The colouring of the document a source editor view shows, reached through
// the view (how rescans run: SourceEditRescan.cpp). UI thread only.

// Gives the view's document the view's tab and escape settings and, once,
// the root scanner of its language (none: the document is not coloured).
void ConfigureColoring(CSourceEdit& view);
// The root syntax tag of the view's document; null while it is not coloured.
CSyntaxTag* FirstSyntaxTag(const CSourceEdit& view);
