#include "documents/SwapWrite.h"

#include "documents/SessionBackups.h"
#include "platform/Profile.h"
#include "platform/SaveWholeFile.h"

#include <QFile>

using namespace Qt::StringLiterals;

QByteArray SwapCopyBytes(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (text.startsWith(u'\xFEFF'))
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

CSwapWritten WriteSwapCopies(const CSwapWrite& write)
{
    CSwapWritten written;
    const auto failed = [&written](const platform::FileResult& result) {
        if (written.reason.isEmpty())
            written.reason = result.message;
    };
    for (const CSwapWrite::Copy& copy : write.copies) {
        if (!copy.text)
            continue;
        const platform::FileResult saved = platform::SaveWholeFile(write.folder + u'/' + copy.file,
            SwapCopyBytes(*copy.text), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!saved) {
            written.unwritten.insert(copy.file);
            failed(saved);
        }
    }
    // The index last, so that it names a new copy only once the copy is
    // there. A copy that could not be written keeps its entry, as the copy
    // before it may still be there and hold the text as it was; the offer
    // passes over an entry whose file is missing.
    const QString indexPath = write.folder + u'/' + CSessionBackups::IndexName.toString();
    if (write.copies.empty()) {
        QFile::remove(indexPath);
    } else {
        platform::Profile index;
        int number = 0;
        for (const CSwapWrite::Copy& copy : write.copies) {
            const QString section = u"Copy %1"_s.arg(++number);
            index.WriteString(section, u"File"_s, copy.file);
            index.WriteString(section, u"Document"_s, copy.document);
            index.WriteString(section, u"Name"_s, copy.name);
            index.WriteString(section, u"Time"_s, copy.time);
        }
        if (const platform::FileResult saved = platform::SaveWholeFile(indexPath, index.Serialize());
            !saved) {
            written.indexWritten = false;
            failed(saved);
        }
    }
    for (const QString& file : write.removed)
        QFile::remove(write.folder + u'/' + file);
    return written;
}
