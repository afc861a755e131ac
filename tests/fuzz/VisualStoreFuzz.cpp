// The visual editor's store into a page's source: the input is the source,
// the engine's body right after loading and the engine's body after the
// user's edit, separated by NUL bytes. A source the store would refuse is
// told before any edit (the view is then read-only); one it accepts must
// take every edit, into a range of the source.

#include "FuzzTarget.h"
#include "browser/VisualSourceSync.h"

#include <QStringList>

TAVELIN_FUZZ_TARGET(visual_store)
{
    const QStringList fields
        = QString::fromUtf8(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)))
              .split(QChar(0));
    if (fields.size() < 3)
        return;
    const QString& source = fields[0];
    const QString& baseline = fields[1];
    const QString& current = fields[2];
    const std::optional<CBodyStore::Outcome> refusal = FindStoreRefusal(source);
    FuzzCheck(
        !refusal || *refusal == CBodyStore::Outcome::NoBody || *refusal == CBodyStore::Outcome::ServerBlock,
        "a refusal is for want of a body or for a server block");
    for (const TagCase tagCase : { TagCase::Lower, TagCase::Upper }) {
        const CBodyStore store = ComputeBodyStore(source, baseline, current, tagCase);
        if (baseline == current)
            FuzzCheck(store.outcome == CBodyStore::Outcome::Unchanged, "an untouched page stores nothing");
        if (!refusal)
            FuzzCheck(store.outcome == CBodyStore::Outcome::Unchanged
                    || store.outcome == CBodyStore::Outcome::Replace,
                "a source with no refusal takes every edit");
        if (store.outcome == CBodyStore::Outcome::Replace)
            FuzzCheck(0 <= store.from && store.from <= store.to && store.to <= source.size(),
                "the replaced range lies in the source");
    }
}
