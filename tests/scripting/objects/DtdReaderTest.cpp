// The DTD reader: declarations into sorted token lists, the caps that keep a
// hostile definition small, the document route with its relative, refreshed
// and remote files, and the file route with its cache.

#include "ObjectsTestSupport.h"
#include "scripting/objects/markup/DtdTokenLists.h"
#include "scripting/objects/values/List.h"
#include "support/HttpPeer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Checks the DTD reader through three entrances: text parsed straight into a map, a document's
// DOCTYPE resolved against a folder, and a key looked up in a named file. Results are compared as
// lists of token texts, so expected values read like the declarations they come from. The loading
// tests write their files into a temporary folder or serve them from a local HTTP server. What was
// loaded outlives the call that loaded it, so the fixture empties the cache after each test, and a
// test that needs a fresh read empties it midway.
CDtdMap Parsed(const QString& text)
{
    CDtdMap map;
    ParseDtdText(map, text);
    return map;
}

// The token texts of a list, or "(none)" without one.
QStringList Texts(const DispatchPtr& object)
{
    // The marker keeps a key with no stored list from comparing equal to a list without tokens.
    return object ? DtdTokenTexts(object) : QStringList { u"(none)"_s };
}

class DtdReader : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the cache is emptied while the environment and the
    // folder still exist.
    void TearDown() override { FreeDtdCache(); }
    QString Write(const QString& name, const QByteArray& text)
    {
        // A second call with the same name replaces the file, which the refresh and cache tests
        // rely on. The check is an EXPECT because ASSERT cannot be used in a function that returns
        // a value.
        const QString path = folder.filePath(name);
        EXPECT_TRUE(testsupport::WriteFile(path, text));
        return path;
    }
    // Declared first, so it is destroyed last. Its data folder is where fetched DTDs are kept.
    ObjectsTestEnvironment environment;
    QTemporaryDir folder;
};

} // namespace

TEST_F(DtdReader, DeclarationsGiveSortedListsByKey)
{
    // Each row is parsed into a map of its own, so one text can appear twice to look at two keys.
    // Entity values are stored already cut into tokens: "a b c" without bars keeps only "a", which
    // is why %attrs; adds a bare id to p, without a type or value. A reference to an unknown
    // entity adds nothing.
    const struct {
        const char* text;
        QString key;
        QStringList tokens; // (none): no list stored
    } cases[] = {
        { "<!ELEMENT br EMPTY>", u"element:br"_s, { u"(none)"_s } },
        { "<!ELEMENT br EMPTY>", u"element$:ALL"_s, { u"<br"_s } },
        { "<!ELEMENT p (#PCDATA|strong|em)*>", u"element:p"_s, { u"<em"_s, u"<strong"_s } },
        { "<!ELEMENT x ANY>", u"element:x"_s, { u"$ANY"_s } },
        { "<!ELEMENT x - O (a,(b|c)+,d?)>", u"element:x"_s, { u"(none)"_s } }, // omission flags are not read
        { "<!ELEMENT x (a,(b|c)+,d?)>", u"element:x"_s, { u"<a"_s, u"<b"_s, u"<c"_s, u"<d"_s } },
        { "<!ENTITY % Shape \"(rect|circle|poly|default)\">\n"
          "<!ATTLIST area shape %Shape; \"rect\">",
            u"att:area"_s,
            { u"shape=\"circle\""_s, u"shape=\"default\""_s, u"shape=\"poly\""_s, u"shape=\"rect\""_s } },
        { "<!ATTLIST img alt CDATA #REQUIRED>", u"att:img"_s, { u"alt=\"\""_s } },
        { "<!ATTLIST img ismap (ismap) #IMPLIED align (top|bottom) #FIXED \"top\" src CDATA \"x\">",
            u"att:img"_s,
            { u"align=\"bottom\""_s, u"align=\"top\""_s, u"ismap=\"ismap\""_s, u"src=\"\""_s } },
        { "<!ATTLIST n kind NOTATION (gif|png) #IMPLIED>", u"att:n"_s,
            { u"kind=\"gif\""_s, u"kind=\"png\""_s } },
        { "<!ENTITY % list \"a b c\">", u"%list;"_s, { u"a"_s } },
        { "<!ENTITY % list \"a | b | c\">", u"%list;"_s, { u"a"_s, u"b"_s, u"c"_s } },
        { "<!ENTITY % inner \"x|y\"><!ENTITY % outer \"%inner; | z | %unknown;\">", u"%outer;"_s,
            { u"x"_s, u"y"_s, u"z"_s } },
        { "<!ENTITY % attrs \"id CDATA #IMPLIED\"><!ATTLIST p %attrs; lang CDATA #IMPLIED>", u"att:p"_s,
            { u"id"_s, u"lang=\"\""_s } },
        { "<!ENTITY % inline \"em|b\"><!ELEMENT p (%inline;)*>", u"element:p"_s, { u"b"_s, u"em"_s } },
        { "<!ENTITY amp \"&#38;#38;\">", u"&amp;"_s, { u"(none)"_s } },
        { "<!ELEMENT a (b|c)><!ELEMENT a (d)>", u"element:a"_s, { u"<d"_s } }, // a later declaration replaces
        { "<!ELEMENT a (b|c)><!ELEMENT z (y", u"element:z"_s,
            { u"<y"_s } }, // an unclosed group ends at the end
        { "<!ELEMENT a (b|c)><!ELEMENT z (y", u"element:a"_s, { u"<b"_s, u"<c"_s } },
    };
    for (const auto& each : cases) {
        const CDtdMap map = Parsed(QString::fromUtf8(each.text));
        EXPECT_EQ(Texts(map.Find(each.key)), each.tokens) << each.text << " / " << each.key.toStdString();
    }
}

TEST_F(DtdReader, EntitiesThatMultiplyEachOtherStaySmall)
{
    // Ten levels of ten references: 10^10 tokens if expanded.
    QString text = u"<!ENTITY % l0 \"lol\">\n"_s;
    for (int level = 1; level <= 10; ++level) {
        QStringList references;
        // Level 1 becomes ten times %l0; joined by bars. Only %1 is a place marker here; the %l
        // before it stays as text.
        for (int i = 0; i < 10; ++i)
            references.append(u"%l%1;"_s.arg(level - 1));
        text += u"<!ENTITY % l%1 \"%2\">\n"_s.arg(level).arg(references.join(u'|'));
    }
    // Puts the largest entity into a content model and into an attribute's type, so that both
    // kinds of list meet the cap.
    text += u"<!ELEMENT p (%l10;)*>\n<!ATTLIST p a %l10; #IMPLIED>\n"_s;
    QElapsedTimer clock;
    clock.start();
    const CDtdMap map = Parsed(text);
    // A generous ceiling: it tells bounded work from exponential work and does not measure speed.
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_LE(map.Texts(u"%l10;"_s).size(), MaxDtdListTokens);
    EXPECT_LE(map.Texts(u"element:p"_s).size(), MaxDtdListTokens);
    EXPECT_LE(map.Texts(u"att:p"_s).size(), MaxDtdListTokens);
    // Ten references to the single token lol give ten entries, so duplicates are kept and a list
    // below the cap is not cut.
    EXPECT_EQ(map.Texts(u"%l1;"_s).size(), 10);
}

TEST_F(DtdReader, DeepGroupsAndGarbageEndWithoutHarm)
{
    // Nesting this deep would exhaust the stack of a reader that called itself for each
    // parenthesis. Only the element's name is checked, not its content.
    const QString deep = u"<!ELEMENT d "_s + QString(100000, u'(') + u"x"_s + QString(100000, u')') + u'>';
    EXPECT_TRUE(Parsed(deep).Texts(u"element$:ALL"_s).contains(u"<d"_s));
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(37);
    for (int round = 0; round < 200; ++round) {
        const QByteArray bytes = testsupport::RandomBytes(random, 400);
        // The bytes land inside an open entity value and again after two unfinished declarations.
        // Latin-1 turns each byte into one character, so none is lost in decoding.
        const QString text = u"<!ENTITY % e \"(a|"_s + QString::fromLatin1(bytes) + u"<!ELEMENT <!ATTLIST "_s
            + QString::fromLatin1(bytes.sliced(0, 100));
        // Nothing is compared: the round passes if the parser returns.
        Parsed(text);
    }
}

TEST_F(DtdReader, ADocumentsDtdIsReadRelativeToItsFolderAndRefreshedWhenNewer)
{
    Write(u"page.dtd"_s, "<!ELEMENT page (head,body)><!ATTLIST page lang CDATA #IMPLIED>");
    CDtdMap subset;
    // The bracketed declarations go into the caller's subset map, while those of page.dtd come
    // back in the returned map.
    const CDoctype doctype = ParseDoctype(u"<!DOCTYPE page SYSTEM \"page.dtd\" [<!ELEMENT head (title)>]>"_s);
    std::shared_ptr<const CDtdMap> map = LoadDocumentDtd(doctype, folder.path(), subset);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Texts(u"element:page"_s), (QStringList { u"<body"_s, u"<head"_s }));
    EXPECT_EQ(subset.Texts(u"element:head"_s), QStringList { u"<title"_s });
    EXPECT_EQ(LoadDocumentDtd(doctype, folder.path(), subset), map) << "an unchanged file is read once";

    const QString path = Write(u"page.dtd"_s, "<!ELEMENT page (frameset)>");
    QFile file(path);
    // ReadWrite keeps the content just written, where WriteOnly alone would truncate it. The file
    // must be open for its time to be set.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moves the time a minute ahead, as two writes in quick succession could otherwise carry the
    // same time and the file would not count as newer.
    file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    file.close();
    const std::shared_ptr<const CDtdMap> refreshed = LoadDocumentDtd(doctype, folder.path(), subset);
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->Texts(u"element:page"_s), QStringList { u"<frameset"_s });
    // The new text has no ATTLIST, so this list can only come from the earlier read: a refresh
    // replaces the keys it finds again and keeps the others.
    EXPECT_EQ(refreshed->Texts(u"att:page"_s), QStringList { u"lang=\"\""_s }) << "untouched keys stay";
    EXPECT_EQ(map->Texts(u"element:page"_s), (QStringList { u"<body"_s, u"<head"_s }))
        << "held maps never change";
}

TEST_F(DtdReader, AnythingButARegularFileIsNotRead)
{
    const QString fifo = folder.filePath(u"pipe.dtd"_s);
    // Opening a pipe that has no writer can block, and /dev/zero has no end, so a reader that
    // tried either would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    CDtdMap subset;
    for (const QString& literal : { u"pipe.dtd"_s, u"/dev/zero"_s, u"missing.dtd"_s }) {
        EXPECT_FALSE(LoadDocumentDtd(
            ParseDoctype(u"<!DOCTYPE a SYSTEM \"%1\">"_s.arg(literal)), folder.path(), subset))
            << literal.toStdString();
        // This route takes no folder, so the pipe is given by its full path.
        EXPECT_FALSE(FindInDtdFile(u"element:a"_s, literal == u"pipe.dtd"_s ? fifo : literal))
            << literal.toStdString();
    }
}

TEST_F(DtdReader, AFileNamedByAScriptIsReadOnceAndCached)
{
    const QString path = Write(u"x.dtd"_s, "<!ELEMENT x (y)>");
    EXPECT_EQ(Texts(FindInDtdFile(u"element:x"_s, path)), QStringList { u"<y"_s });
    Write(u"x.dtd"_s, "<!ELEMENT x (z)>");
    // Unlike the document route, a changed file is not noticed here; only emptying the cache below
    // brings in the new text.
    EXPECT_EQ(Texts(FindInDtdFile(u"element:x"_s, path)), QStringList { u"<y"_s })
        << "this route never re-reads";
    EXPECT_FALSE(FindInDtdFile(u"element:q"_s, path));
    FreeDtdCache();
    EXPECT_EQ(Texts(FindInDtdFile(u"element:x"_s, path)), QStringList { u"<z"_s });
}

TEST_F(DtdReader, OnlyAnHttpSchemeInAnyCaseMeansRemote)
{
    QTemporaryDir served;
    ASSERT_TRUE(testsupport::WriteFile(served.filePath(u"x.dtd"_s), "<!ELEMENT x (y)>"));
    // The name begins with the letters http but has no scheme, so it must be found in the folder.
    // The two files give x different children, y when served and z when local, so the result shows
    // which one was read.
    ASSERT_TRUE(testsupport::WriteFile(folder.filePath(u"httpd.dtd"_s), "<!ELEMENT x (z)>"));
    testsupport::CHttpPeer peer(served.path());
    ASSERT_TRUE(peer.IsRunning()) << "python3 -m http.server did not start";
    const QString upperCase = u"HTTP"_s + peer.Url(u"x.dtd"_s).mid(4);
    const struct {
        QString literal;
        QStringList texts;
    } cases[] = { { upperCase, { u"<y"_s } }, { u"httpd.dtd"_s, { u"<z"_s } } };
    for (const auto& [literal, texts] : cases) {
        CDtdMap subset;
        const std::shared_ptr<const CDtdMap> map = LoadDocumentDtd(
            ParseDoctype(u"<!DOCTYPE x SYSTEM \"%1\">"_s.arg(literal)), folder.path(), subset);
        ASSERT_TRUE(map) << literal.toStdString();
        EXPECT_EQ(map->Texts(u"element:x"_s), texts) << literal.toStdString();
    }
}

TEST_F(DtdReader, ARemoteDtdIsFetchedOnceIntoTheDataFolder)
{
    QTemporaryDir served;
    ASSERT_TRUE(testsupport::WriteFile(served.filePath(u"x.dtd"_s), "<!ELEMENT x (y|z)>"));
    QString url;
    {
        // The peer lives only in this block, so the server is gone before the kept copy is tested;
        // url is declared outside to outlast it.
        testsupport::CHttpPeer peer(served.path());
        ASSERT_TRUE(peer.IsRunning()) << "python3 -m http.server did not start";
        url = peer.Url(u"x.dtd"_s);
        CDtdMap subset;
        const CDoctype missing = ParseDoctype(u"<!DOCTYPE x SYSTEM \"%1\">"_s.arg(peer.Url(u"none.dtd"_s)));
        // Done before the successful fetch, so that anything it left behind would show in the
        // folder listing below.
        EXPECT_FALSE(LoadDocumentDtd(missing, folder.path(), subset));
        const CDoctype doctype = ParseDoctype(u"<!DOCTYPE x SYSTEM \"%1\">"_s.arg(url));
        const std::shared_ptr<const CDtdMap> map = LoadDocumentDtd(doctype, folder.path(), subset);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->Texts(u"element:x"_s), (QStringList { u"<y"_s, u"<z"_s }));
    }
    const QString kept = RemoteDtdFileName(environment.DataFolder(), url);
    EXPECT_EQ(testsupport::ReadFile(kept), "<!ELEMENT x (y|z)>");
    EXPECT_EQ(
        QDir(environment.DataFolder()).entryList(QDir::Files), QStringList { QFileInfo(kept).fileName() })
        << "a failed fetch keeps nothing";
    // The server is gone: the kept copy answers.
    FreeDtdCache();
    // With the cache emptied too, the map can only come from the file in the data folder.
    CDtdMap subset;
    EXPECT_TRUE(
        LoadDocumentDtd(ParseDoctype(u"<!DOCTYPE x SYSTEM \"%1\">"_s.arg(url)), folder.path(), subset));
}
