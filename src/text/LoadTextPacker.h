#pragma once

#include "text/TextHeap.h"

#include <cstddef>
#include <optional>

class CTextLine;

// Room for the new texts of lines rewritten one after another in document
// order (a Replace All, its redo), taken from the load stretch their texts
// lie in instead of fresh heap slots. A loaded text is packed with no room
// to spare, so a line that grows leaves for a heap slot; the units it leaves
// free are handed on: each line passed after it slides down over them, and
// a later line that grows is written into them. A Replace All that makes a
// million loaded lines longer then takes fresh memory for about what they
// grew by, not for the whole of each line. A line whose text lies in a slot
// of its own comes back into the stretch when its new text fits the free
// units, so that an undo that shrinks the lines again gives the heap back.
//
// The free units always lie right before the next loaded text the walk
// reaches, and only ever held texts of lines passed in this walk that now
// lie below them or in the heap: when a line's text does not start where
// the free units end (another line's slot, a piece table's base or a text
// left by an earlier edit lies between), the free units are left behind and
// counting starts again after that text. That is what keeps a text nobody
// passed from ever being written over, whatever edits came in between.
// Texts of GapLength bytes or more are neither placed nor moved.
// UI thread only, like the lines.
class CLoadTextPacker {
public:
    // Where `line` may write its new text of `bytes` bytes (0 < bytes): a
    // place in its load stretch, or 0 for a heap slot, the line's loaded
    // slot then joining the free units. A line whose text is not loaded
    // text the packer handles is given a place only when the free units
    // hold its new text (its own slot then goes back to the heap); else
    // nothing, and the line decides by itself. Slides the texts of the lines
    // passed since the last call first. UTF-16 text (`wide`) is placed, and
    // slid, on even bytes only; Latin-1 text goes byte to byte.
    std::optional<TextRef> Place(CTextLine& line, std::size_t bytes, bool wide);

private:
    void PassTo(const CTextLine& line);
    void Slide(CTextLine& line);
    // Takes the line's slot into the free units when it follows them, else
    // starts counting again at it; false when the packer does not handle it.
    bool Join(const CTextLine& line);
    void Restart() noexcept { m_free = m_end = 0; }

    const CTextLine* m_last = nullptr; // the line placed last, at m_lastNumber
    int m_lastNumber = -1;
    // Units [m_free, m_end) hold no line's text; m_end is where the next
    // loaded text must start to join them. 0 for both: none counted yet.
    TextRef m_free = 0;
    TextRef m_end = 0;
};
