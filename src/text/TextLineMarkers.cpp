#include "text/LineMarker.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <algorithm>

// Markers, the client value and the script value of a line live in the pool's side table,
// which holds an entry only for lines that have one of them.

CLineMarker* CTextLine::FindMarker(const QString& name) const
{
    if (const CTextLineExtras* extras = CTextLinePool::Instance().Extras(this)) {
        for (const auto& marker : extras->markers) {
            if (marker->m_name == name)
                return marker.get();
        }
    }
    return nullptr;
}

bool CTextLine::AttachMarker(std::unique_ptr<CLineMarker>& marker)
{
    auto& markers = CTextLinePool::Instance().ExtrasFor(this).markers;
    SetFlag(MarkerListFlag, true);
    // The walk ends at the insertion point: a marker of the same name further
    // along is not looked at.
    auto at = markers.begin();
    for (; at != markers.end(); ++at) {
        if ((*at)->m_char > marker->m_char)
            break;
        if ((*at)->m_name == marker->m_name)
            return false;
    }
    markers.insert(at, std::move(marker));
    return true;
}

std::unique_ptr<CLineMarker> CTextLine::DetachMarker(CLineMarker* marker)
{
    CTextLinePool& pool = CTextLinePool::Instance();
    CTextLineExtras* extras = pool.Extras(this);
    if (!extras)
        return nullptr;
    auto& markers = extras->markers;
    const auto found = std::find_if(
        markers.begin(), markers.end(), [marker](const auto& held) { return held.get() == marker; });
    if (found == markers.end())
        return nullptr;
    std::unique_ptr<CLineMarker> detached = std::move(*found);
    markers.erase(found);
    if (markers.empty()) {
        SetFlag(MarkerListFlag, false);
        pool.DropExtrasIfEmpty(this);
    }
    return detached;
}

std::vector<CLineMarker*> CTextLine::Markers() const
{
    std::vector<CLineMarker*> result;
    if (const CTextLineExtras* extras = CTextLinePool::Instance().Extras(this)) {
        for (const auto& marker : extras->markers)
            result.push_back(marker.get());
    }
    return result;
}

void CTextLine::ShiftMarkers(int offset, int delta)
{
    CTextLineExtras* extras = CTextLinePool::Instance().Extras(this);
    if (!extras || extras->markers.empty())
        return;
    auto& markers = extras->markers;
    for (auto at = markers.begin(); at != markers.end();) {
        CLineMarker& marker = **at;
        if (marker.m_char >= 0 && marker.m_char > offset) {
            marker.m_char += delta;
            // The document's block list holds block markers themselves;
            // destroying one here would leave that list pointing at freed memory.
            if (marker.m_char < 0 && marker.IsBlockMarker())
                marker.m_char = 0;
            if (marker.m_char < 0) {
                at = markers.erase(at);
                continue;
            }
        }
        ++at;
    }
    // Markers inside deleted text can land before markers at the deletion start.
    std::stable_sort(
        markers.begin(), markers.end(), [](const auto& a, const auto& b) { return a->m_char < b->m_char; });
}

quint32 CTextLine::ClientData() const noexcept
{
    if (m_flags & ClientFlag) {
        const quint16 value = Rare().clientData;
        return value ? value : quint32(Length());
    }
    const CTextLineExtras* extras = CTextLinePool::Instance().Extras(this);
    return extras ? extras->clientData : 0;
}

void CTextLine::SetClientData(quint32 value)
{
    // Output sets the value of every line it brings: a line without extras
    // (nearly all of them) does not look for the pool.
    if (m_flags & ExtrasFlag) {
        CTextLinePool& pool = CTextLinePool::Instance();
        if (CTextLineExtras* extras = pool.Extras(this); extras->clientData) {
            extras->clientData = 0;
            pool.DropExtrasIfEmpty(this);
        }
    }
    const bool inRecord = value > 0 && value <= 0xFFFF;
    SetFlag(ClientFlag, inRecord);
    if (inRecord)
        Rare().clientData = quint16(value);
    else if (value)
        CTextLinePool::Instance().ExtrasFor(this).clientData = value;
}

void CTextLine::KeepClientValue() noexcept
{
    quint16& value = Rare().clientData;
    if (value == 0)
        value = quint16(Length());
}

const platform::Variant* CTextLine::Metadata() const noexcept
{
    const CTextLineExtras* extras = CTextLinePool::Instance().Extras(this);
    return extras ? extras->metadata.get() : nullptr;
}

void CTextLine::SetMetadata(const platform::Variant* value)
{
    CTextLinePool& pool = CTextLinePool::Instance();
    if (value) {
        pool.ExtrasFor(this).metadata = std::make_unique<platform::Variant>(*value);
    } else if (CTextLineExtras* extras = pool.Extras(this)) {
        extras->metadata.reset();
        pool.DropExtrasIfEmpty(this);
    }
}
