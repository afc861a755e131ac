#pragma once

#include <QStringView>
#include <cstddef>

struct CRowPaintContext;
class CSourceEdit;
class CTextLine;

// Words marked in one editor view with a wavy underline: the unknown words a
// spelling check found. A mark belongs to its line object, so lines coming
// and going above it leave it in place; it keeps a hash of its word and is
// painted only while the line still holds that word there, so an edit of the
// word (or a line object reused for other text) silently drops its line. The
// marks of a view go with the view. UI thread only.
namespace WordUnderlines {

// Forgets every mark of the view.
void Clear(const CSourceEdit& view);
void Add(CSourceEdit& view, const CTextLine& line, int start, QStringView word);
// Forgets the marks of every occurrence of the word (ignored or added to a dictionary).
void RemoveWord(const CSourceEdit& view, QStringView word);
// The marks of the view that still stand on their words.
std::size_t Count(const CSourceEdit& view);
// Whether a mark stands on the word at the line's offset.
bool IsMarked(const CSourceEdit& view, const CTextLine& line, int start);
// Draws the marks of the line in the row whose top is y.
void Paint(const CRowPaintContext& context, const CSourceEdit& view, CTextLine& line, int y);

} // namespace WordUnderlines
