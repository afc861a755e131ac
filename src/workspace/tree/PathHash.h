#pragma once

#include <QStringView>
#include <cstddef>

// A multiply-and-shift hash of a path or a name eight bytes at a time, for
// the maps the workspace trees keep: a Files tab hashes 10^5 names a pass
// and again as its tables grow (they keep no hashes), and the string hashes
// of the toolkit and of the library cost several times more. Any thread.
struct CPathHash {
    std::size_t operator()(QStringView path) const noexcept;
};
