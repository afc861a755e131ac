#pragma once

#include "documents/SessionBackups.h"
#include "documents/SwapCopies.h"
#include "platform/Profile.h"
#include "support/TestSupport.h"

#include <QString>
#include <vector>

namespace testsupport {

// One copy the running session keeps: the name its index gives the
// document and the copy's text.
struct CKeptCopy {
    QString name;
    QString text;
};

// The copies the running session's folder holds, in the order its index
// names them; none before the first copy.
inline std::vector<CKeptCopy> KeptCopies(const CSwapCopies& keeper)
{
    std::vector<CKeptCopy> kept;
    if (keeper.Folder().isEmpty())
        return kept;
    platform::Profile index(keeper.Folder() + u'/' + CSessionBackups::IndexName.toString());
    index.Load();
    for (const QString& section : index.Sections()) {
        const QString file = keeper.Folder() + u'/' + index.GetString(section, QStringLiteral("File"));
        kept.push_back(
            { index.GetString(section, QStringLiteral("Name")), QString::fromUtf8(ReadFile(file)) });
    }
    return kept;
}

} // namespace testsupport
