#pragma once

#include <QString>

namespace platform {
class Archive;
}

// A named mark on a line: bookmarks, breakpoints, block starts and ends. The
// line that carries a marker owns it (sorted by character index in the line's
// list); the document finds markers by name. Kinds below 0, 6 and 8 are kept in
// the document's first marker map; 6 and 8 start and end a marked block; a
// character index of -1 marks the whole line. UI thread only.
class CLineMarker {
public:
    // A breakpoint's marker shows whether it is active.
    static constexpr int BreakpointKind = 0;
    static constexpr int InactiveBreakpointKind = 2;
    static constexpr int BlockStartKind = 6;
    static constexpr int BlockEndKind = 8;

    CLineMarker() = default;
    CLineMarker(const QString& name, int line, int kind);
    CLineMarker(const QString& name, const QString& secondText, int line, int character, int kind);
    CLineMarker(const CLineMarker&) = default;
    CLineMarker& operator=(const CLineMarker&) = default;
    virtual ~CLineMarker() = default;

    bool IsBlockMarker() const noexcept { return m_kind == BlockStartKind || m_kind == BlockEndKind; }
    bool IsBreakpointMarker() const noexcept
    {
        return m_kind == BreakpointKind || m_kind == InactiveBreakpointKind;
    }
    // The stored form: name, second text, line, character, active flag, kind.
    void Serialize(platform::Archive& archive);

    QString m_name;
    QString m_secondText; // for a block start, the name of its end marker
    qint32 m_kind = -1;
    qint32 m_line = -1;
    qint32 m_char = -1;
    qint32 m_active = 1; // also used by the document as a count
};

enum class MarkerKeyCounter { Hexadecimal, Decimal };
// A new marker name: the time in seconds in hexadecimal followed by a
// program-wide counter that advances for every key, so that two keys made
// in one second differ. Any thread.
QString MakeMarkerKey(MarkerKeyCounter counter);
