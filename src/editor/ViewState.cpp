/*
 * Turns a view's frame placement, scroll position and selection into 17 little-endian words and
 * back, and applies them to a live view. Capturing starts at GetFramePlacement, to which
 * GetViewState adds the position before ToRecord packs it. Restoring goes through FromRecord to
 * SetViewState, which places the frame first and then the scroll position and selection. Archives
 * omit the first word, so ReadArchivedRecord puts it back and both forms share one parser.
 */
#include "editor/ViewState.h"

#include "documents/DocumentArea.h"
#include "documents/SlateFrame.h"
#include "documents/ViewSettings.h"
#include "editor/SourceEdit.h"
#include "platform/Archive.h"
#include "text/TextLine.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtEndian>

// The view state: the frame's placement (a WINDOWPLACEMENT's fields), the
// scroll position and the selection, as the 64 bytes of an archive and as
// the 68-byte memory record whose first word is the placement's length.

namespace {

// One length word, ten of placement, two of scroll position and four of selection: 1 + 10 + 2 + 4
// = 17 words, or 68 bytes.
constexpr int RecordWords = 17;

QMdiSubWindow* FrameOf(const QWidget* view)
{
    // A view can sit several widgets deep in its frame, so the whole parent chain is climbed; null
    // means it is in no frame.
    for (QWidget* parent = view->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parent))
            return frame;
    }
    return nullptr;
}

// Whether new and restored frames open maximised: the active frame's state,
// else the program's frame show state; never without a document area.
bool IsMaximized()
{
    QMdiArea* area = DocumentArea();
    if (!area)
        return false;
    // The active frame decides, even when the caller asks on behalf of another one. The setting
    // counts only while no frame is active.
    if (QMdiSubWindow* active = area->activeSubWindow())
        return active->isMaximized();
    return ViewSettings().frameShowCmd == int(CViewState::ShowMaximized);
}

} // namespace

QByteArray CViewState::ToRecord() const
{
    // This order is the stored format: word 0 is the length, 1 to 10 the placement, 11 and 12 the
    // scroll position, 13 to 16 the selection. FromRecord and LoadViewState read by these indexes,
    // so the three must change together.
    const qint32 words[RecordWords]
        = { PlacementLength, qint32(flags), qint32(showCmd), minX, minY, maxX, maxY, left, top, right, bottom,
              firstRow, firstColumn, selStart.m_row, selStart.m_char, selEnd.m_row, selEnd.m_char };
    QByteArray record(RecordWords * 4, '\0');
    // Each word has a fixed place and byte order whatever the machine: firstRow, word 11, starts
    // at byte 44.
    for (int i = 0; i < RecordWords; ++i)
        qToLittleEndian(words[i], record.data() + i * 4);
    return record;
}

std::optional<CViewState> CViewState::FromRecord(QByteArrayView record)
{
    // A longer record is accepted and the bytes after the 68th are ignored.
    if (record.size() < RecordWords * 4)
        return std::nullopt;
    qint32 words[RecordWords];
    for (int i = 0; i < RecordWords; ++i)
        words[i] = qFromLittleEndian<qint32>(record.data() + i * 4);
    if (words[0] != PlacementLength)
        return std::nullopt;
    // The end of the range is exclusive, so words 1 to 10 are tested. A record with just a scroll
    // position or selection set is therefore still refused.
    if (std::all_of(words + 1, words + 11, [](qint32 word) { return word == 0; }))
        return std::nullopt;
    CViewState state;
    state.flags = quint32(words[1]);
    state.showCmd = quint32(words[2]);
    state.minX = words[3];
    state.minY = words[4];
    state.maxX = words[5];
    state.maxY = words[6];
    state.left = words[7];
    state.top = words[8];
    state.right = words[9];
    state.bottom = words[10];
    state.firstRow = words[11];
    state.firstColumn = words[12];
    state.selStart = CRowPos(words[13], words[14]);
    state.selEnd = CRowPos(words[15], words[16]);
    return state;
}

CViewState GetFramePlacement(const QWidget& view)
{
    CViewState state;
    if (const QMdiSubWindow* frame = FrameOf(&view)) {
        auto* slate = dynamic_cast<const CSlateFrame*>(frame);
        const QRect normal = slate ? slate->NormalGeometry() : frame->geometry();
        state.left = normal.left();
        state.top = normal.top();
        // The right and bottom edges are stored exclusive: a frame at 10 with a width of 100 gives
        // 110, where QRect::right() would give 109. SetFramePlacement takes the 1 off again.
        state.right = normal.left() + normal.width();
        state.bottom = normal.top() + normal.height();
        state.showCmd = frame->isMinimized() ? CViewState::ShowMinimized
            : frame->isMaximized()           ? CViewState::ShowMaximized
                                             : CViewState::ShowNormal;
    }
    // This overrides what the frame itself reported, minimised included. The normal rectangle
    // stays in the state, so the size to restore to is not lost.
    if (IsMaximized()) {
        state.flags = CViewState::RestoreToMaximized;
        state.showCmd = CViewState::ShowMaximized;
    }
    return state;
}

CViewState GetViewState(const CSourceEdit& view)
{
    CViewState state = GetFramePlacement(view);
    // A scroll position past the text starts at the top; the selection is kept inside the text.
    const bool firstRowExists = view.GetVisibleLine(view.Geometry().firstRow) != nullptr;
    state.firstRow = firstRowExists ? view.Geometry().firstRow : 0;
    state.firstColumn = firstRowExists ? view.Geometry().firstColumn : 0;
    state.selStart = view.SelStart();
    state.selEnd = view.SelEnd();
    // Clamping works on the copies in the state; the view's own selection stays as it is.
    view.ClampRowPos(state.selStart);
    view.ClampRowPos(state.selEnd);
    return state;
}

void SetFramePlacement(QWidget& view, const CViewState& given, FrameShow show)
{
    CViewState state = given;
    if (show == FrameShow::Maximized) {
        state.flags = CViewState::RestoreToMaximized;
        state.showCmd = CViewState::ShowMaximized;
    }
    if (QMdiSubWindow* frame = FrameOf(&view)) {
        // A rectangle of four zeros becomes one from 0 to -1, which is not valid, so the frame
        // then keeps its place and size.
        const QRect normal(QPoint(state.left, state.top), QPoint(state.right - 1, state.bottom - 1));
        if (normal.isValid()) {
            // The frame is returned to normal before the rectangle is set, so that it applies to
            // the normal state; the stored show state follows after it.
            if (frame->isMaximized() || frame->isMinimized())
                frame->showNormal();
            frame->setGeometry(normal);
        }
        // Any other value, ShowNormal or 0, asks for nothing more here. Without a valid rectangle,
        // a maximised frame then stays maximised.
        if (state.showCmd == CViewState::ShowMaximized)
            frame->showMaximized();
        else if (state.showCmd == CViewState::ShowMinimized)
            frame->showMinimized();
    }
}

void SetViewState(CSourceEdit& view, const CViewState& state, FrameShow show)
{
    SetFramePlacement(view, state, show);
    view.RestorePosition(state.firstRow, state.firstColumn, state.selStart, state.selEnd);
}

void SaveViewState(const CSourceEdit& view, platform::Archive& archive)
{
    const QByteArray record = GetViewState(view).ToRecord();
    // The archive form is the record without its length word.
    archive.WriteRaw(QByteArrayView(record).sliced(4));
}

namespace {

// The 68-byte record of the 64 bytes an archive holds.
QByteArray ReadArchivedRecord(platform::Archive& archive)
{
    // The length word makes the archived bytes pass FromRecord's test: 4 + 16 * 4 = 68 bytes.
    QByteArray record(4, '\0');
    qToLittleEndian<qint32>(CViewState::PlacementLength, record.data());
    record += archive.ReadRaw((RecordWords - 1) * 4);
    return record;
}

} // namespace

void SaveFramePlacement(const QWidget& view, platform::Archive& archive)
{
    const QByteArray record = GetFramePlacement(view).ToRecord();
    archive.WriteRaw(QByteArrayView(record).sliced(4));
}

// When the record is refused but a maximised frame is asked for, a default state is applied. Its
// rectangle is not valid, so the frame is maximised without being moved first.
void LoadFramePlacement(QWidget& view, platform::Archive& archive, FrameShow show)
{
    // An all-zero placement leaves the frame as it opened.
    if (const std::optional<CViewState> read = CViewState::FromRecord(ReadArchivedRecord(archive)))
        SetFramePlacement(view, *read, show);
    else if (show == FrameShow::Maximized)
        SetFramePlacement(view, CViewState(), show);
}

void LoadViewState(CSourceEdit& view, platform::Archive& archive, FrameShow show)
{
    const QByteArray record = ReadArchivedRecord(archive);
    CViewState state;
    if (const std::optional<CViewState> read = CViewState::FromRecord(record)) {
        state = *read;
    } else {
        // An all-zero placement still carries the scroll position and the selection.
        qint32 words[RecordWords];
        for (int i = 0; i < RecordWords; ++i)
            words[i] = qFromLittleEndian<qint32>(record.constData() + i * 4);
        // A showCmd of 0 matches no show state and the rectangle is empty, so SetFramePlacement
        // leaves the frame alone unless show asks for maximised.
        state.showCmd = 0;
        state.firstRow = words[11];
        state.firstColumn = words[12];
        state.selStart = CRowPos(words[13], words[14]);
        state.selEnd = CRowPos(words[15], words[16]);
    }
    SetViewState(view, state, show);
}

QByteArray GetViewPlacement(const CSourceEdit& view)
{
    return GetViewState(view).ToRecord();
}

bool SetViewPlacement(CSourceEdit& view, QByteArrayView record)
{
    const std::optional<CViewState> state = CViewState::FromRecord(record);
    // A refused record changes nothing in the view. Unlike in LoadViewState, an all-zero placement
    // drops the scroll position and selection as well.
    if (!state)
        return false;
    SetViewState(view, *state, FrameShow::AsStored);
    return true;
}
