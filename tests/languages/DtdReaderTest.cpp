// The DTD reader's own parts: DOCTYPE declarations and the names remote
// DTDs are kept under.

#include "languages/DtdReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

using namespace Qt::StringLiterals;

// The table pairs each declaration with what both functions must give. With PUBLIC, the system
// literal is the second quoted string. Case four has just one ">", and it closes the ELEMENT
// declaration inside the brackets, so the DOCTYPE is incomplete although the subset read so far is
// returned. In the last case the ">" of "a>b.dtd" stands inside an open quote and ends nothing.
TEST(CDoctype, ADoctypeNamesItsSystemLiteralAndInternalSubset)
{
    const struct {
        QString declaration;
        QString system;
        QString subset;
        bool complete;
    } cases[] = {
        { u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"xhtml1-strict.dtd\">"_s,
            u"xhtml1-strict.dtd"_s, {}, true },
        { u"<!doctype note system 'note.dtd' [<!ELEMENT note (to)>]>"_s, u"note.dtd"_s,
            u"<!ELEMENT note (to)>"_s, true },
        { u"<!DOCTYPE html>"_s, {}, {}, true },
        { u"<!DOCTYPE x [<!ELEMENT x EMPTY>"_s, {}, u"<!ELEMENT x EMPTY>"_s, false },
        { u"<!DOCTYPE x SYSTEM \"a>b.dtd"_s, u"a>b.dtd"_s, {}, false },
    };
    for (const auto& each : cases) {
        const CDoctype doctype = ParseDoctype(each.declaration);
        EXPECT_EQ(doctype.systemLiteral, each.system) << each.declaration.toStdString();
        EXPECT_EQ(doctype.internalSubset, each.subset) << each.declaration.toStdString();
        EXPECT_EQ(IsDoctypeComplete(each.declaration), each.complete) << each.declaration.toStdString();
    }
}

TEST(RemoteDtdFileName, ARemoteDtdIsKeptUnderASafeNameInTheDataFolder)
{
    QTemporaryDir folder;
    const QString data = folder.path();
    EXPECT_EQ(RemoteDtdFileName(data, u"http://www.example.org/x.dtd"_s),
        data + u"/http___www.example.org_x.dtd"_s);
    // Length has to be limited in bytes: 90 characters of three UTF-8 bytes make 270, and 80 of
    // four bytes make 320. The extra "a" in the last name shifts those characters by one, so that
    // a cut at a fixed place meets them at another point.
    for (const QString& hostile : { u"http://h/../../../etc/passwd"_s, u"http:\\..\\..\\x"_s,
             u"http://h/\n/x"_s, u"http://h/"_s + QString(5000, u'a'),
             u"http://example.org/"_s + QString(90, QChar(0x6587)) + u".dtd"_s,
             u"http://example.org/"_s + QString::fromUcs4(std::u32string(80, U'\U0001F600').data(), 80),
             u"http://example.org/a"_s + QString::fromUcs4(std::u32string(80, U'\U0001F600').data(), 80) }) {
        const QString name = RemoteDtdFileName(data, hostile);
        EXPECT_EQ(QFileInfo(name).absolutePath(), data) << hostile.toStdString();
        EXPECT_LE(QFileInfo(name).fileName().toUtf8().size(), 255) << hostile.toStdString();
        const QString fileName = QFileInfo(name).fileName();
        // Half a surrogate pair does not survive the trip through UTF-8, so a name cut inside a
        // character comes back different.
        EXPECT_EQ(QString::fromUtf8(fileName.toUtf8()), fileName) << "no character is cut in two";
        // The name is one the file system takes.
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << hostile.toStdString();
        file.remove();
    }
}
