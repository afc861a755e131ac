#pragma once

#include "editor/RowPos.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// The view state a workspace or a script stores for a view: the placement of
// the view's frame (a WINDOWPLACEMENT's fields), the scroll position and the
// selection. Stored as 64 bytes in archives and as a 68-byte record (with the
// placement's length word) in memory.
struct CViewState {
    static constexpr int PlacementLength = 44;
    static constexpr quint32 RestoreToMaximized = 2; // WPF_RESTORETOMAXIMIZED
    static constexpr quint32 ShowNormal = 1, ShowMinimized = 2, ShowMaximized = 3;

    quint32 flags = 0;
    quint32 showCmd = ShowNormal;
    qint32 minX = -1, minY = -1, maxX = -1, maxY = -1;
    qint32 left = 0, top = 0, right = 0, bottom = 0;
    qint32 firstRow = 0, firstColumn = 0;
    CRowPos selStart, selEnd;

    QByteArray ToRecord() const; // the 68-byte form
    // Nothing for a record whose length word is not 44, whose ten placement
    // words are all 0, or that is shorter than 68 bytes.
    static std::optional<CViewState> FromRecord(QByteArrayView record);
};
