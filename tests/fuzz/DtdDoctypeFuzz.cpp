// DOCTYPE declarations of documents: the text is one declaration. Whatever
// its system literal names, the file a fetched DTD is kept in is a name the
// file system takes (at most 255 bytes, no character cut in two) inside the
// data folder.

#include "FuzzTarget.h"
#include "languages/DtdReader.h"
#include "platform/TextCodec.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

TAVELIN_FUZZ_TARGET(dtd_doctype)
{
    const QString text
        = platform::TextCodec::Decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)))
              .text;
    const CDoctype doctype = ParseDoctype(text);
    IsDoctypeComplete(text);
    // Only addresses of the web are fetched and kept.
    const QString address = u"http://example.org/"_s + doctype.systemLiteral;
    const QString dataFolder = u"/fuzz/data"_s;
    const QFileInfo kept(RemoteDtdFileName(dataFolder, address));
    FuzzCheck(kept.path() == dataFolder, "a kept DTD leaves the data folder");
    const QString fileName = kept.fileName();
    FuzzCheck(fileName.toUtf8().size() <= 255, "a kept DTD's name is longer than a file system allows");
    if (QString::fromUtf8(address.toUtf8()) == address)
        FuzzCheck(
            QString::fromUtf8(fileName.toUtf8()) == fileName, "a kept DTD's name cuts a character in two");
}
