#pragma once

#include "editor/RowPos.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

class CSourceEdit;
class QWidget;
namespace platform {
class Archive;
}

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

// How a restored view's frame shows: as the state says, or maximised.
enum class FrameShow { AsStored, Maximized };

// The placement of the frame a view sits in (the frame's or the program's
// maximised state wins), the scroll position and selection left at 0; and
// applying one. A view outside a frame has no placement.
CViewState GetFramePlacement(const QWidget& view);
void SetFramePlacement(QWidget& view, const CViewState& state, FrameShow show);
// The archive form of a view that has only a placement (a page's view): the
// same 64 bytes, the six words after the placement written as 0 and skipped
// on reading.
void SaveFramePlacement(const QWidget& view, platform::Archive& archive);
void LoadFramePlacement(QWidget& view, platform::Archive& archive, FrameShow show = FrameShow::AsStored);

// A view's state: its frame's placement (the frame's or the program's
// maximised state wins), its scroll position and its selection, kept
// inside the text.
CViewState GetViewState(const CSourceEdit& view);
void SetViewState(CSourceEdit& view, const CViewState& state, FrameShow show);
// The archive form: the 68-byte record without its length word.
void SaveViewState(const CSourceEdit& view, platform::Archive& archive);
void LoadViewState(CSourceEdit& view, platform::Archive& archive, FrameShow show = FrameShow::AsStored);
// The 68-byte record; setting refuses (false) what CViewState::FromRecord refuses.
QByteArray GetViewPlacement(const CSourceEdit& view);
bool SetViewPlacement(CSourceEdit& view, QByteArrayView record);
