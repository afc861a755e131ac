/*
 * Checks a string type whose values may share one character buffer, so that appending can extend
 * the buffer instead of copying it. The tests compare each result with a plain QString built
 * alongside, and look at data pointers where sharing itself is the point. Others cover equality
 * and hashing by content, the length limit, and appending a text to itself while a copy may still
 * be using the buffer.
 */
#include "engines/runtime/Text.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using engines::Text;
using namespace Qt::StringLiterals;

TEST(Text, TextsSharingABufferKeepTheirOwnCharacters)
{
    const Text a = Text::Concat(Text(u"ab"_s), Text(u"c"_s));
    const Text grown = Text::Concat(a, QStringView(u"d"));
    const Text sibling = Text::Concat(a, QStringView(u"x")); // a no longer ends its buffer
    const Text longer = Text::Concat(grown, QStringView(u"ef"));
    EXPECT_EQ(a.ToQString(), u"abc"_s);
    EXPECT_EQ(grown.ToQString(), u"abcd"_s);
    EXPECT_EQ(sibling.ToQString(), u"abcx"_s);
    EXPECT_EQ(longer.ToQString(), u"abcdef"_s);
    EXPECT_EQ(a.data(), grown.data()) << "the append wrote into the shared buffer";
    EXPECT_NE(a.data(), sibling.data()) << "a second append to the same end copies";
}

TEST(Text, AStringBuiltPieceByPieceMatchesTheSameStringMadeAtOnce)
{
    Text built;
    QString expected;
    QString copyHalfWay;
    for (int i = 0; i < 100000; ++i) {
        const QString piece = QString(QChar(u'A' + i % 26));
        built.Append(QStringView(piece));
        expected += piece;
        // The piece for this round is already appended, so the copy holds 50001 characters.
        if (i == 50000)
            copyHalfWay = built.ToQString();
    }
    EXPECT_EQ(built.size(), expected.size());
    EXPECT_EQ(built.ToQString(), expected);
    EXPECT_EQ(copyHalfWay, expected.left(50001)) << "a QString taken earlier keeps its characters";
    EXPECT_EQ(built.Mid(5, 3).ToQString(), expected.mid(5, 3));
    EXPECT_EQ(built.Mid(0, 10).ToQString(), expected.left(10));
    EXPECT_EQ(built.Mid(99999).ToQString(), expected.right(1));
    EXPECT_TRUE(built.Mid(100000).isEmpty());
}

TEST(Text, ComparesAndHashesByItsCharacters)
{
    const Text a(u"same"_s);
    // Built in two steps, so equality and hash cannot depend on how the text was made.
    const Text b = Text::Concat(Text(u"sa"_s), QStringView(u"me"));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_EQ(a.Compare(b), 0);
    EXPECT_LT(Text(u"abc"_s).Compare(Text(u"abd"_s)), 0);
    EXPECT_TRUE(Text() == Text(QString()));
    EXPECT_EQ(Text().ToQString(), QString());
}

TEST(Text, ALengthPastTheLimitIsRefusedBeforeItIsBuilt)
{
    // One more than half the limit, so joining two of them goes past it by one or two characters.
    const Text half = Text::Repeated(u'x', engines::MaxTextLength / 2 + 1);
    EXPECT_THROW(Text::Concat(half, half), engines::TextTooLong);
    EXPECT_NO_THROW(engines::RequireTextLength(engines::MaxTextLength));
    EXPECT_THROW(engines::RequireTextLength(engines::MaxTextLength + 1), engines::TextTooLong);
}

TEST(Text, ATextHeldOnceGrowsWhereItIsAndAppendsItself)
{
    struct Case {
        const char* name;
        bool keepCopy;
    };
    for (const Case& c : { Case { "held once", false }, Case { "copied first", true } }) {
        Text text(u"ab"_s);
        QString expected = u"ab"_s;
        Text copy;
        for (int i = 0; i < 16; ++i) {
            if (c.keepCopy && i == 8)
                copy = text;
            // The source is the text's own buffer, which may have to grow during the append, so
            // the old characters must stay readable until they are copied. Lengths go 2, 7, 17 and
            // so on, doubling plus three.
            text.Append(text.view());
            expected += expected;
            text.Append(QStringView(u"xyz"));
            expected += u"xyz"_s;
        }
        EXPECT_EQ(text.ToQString(), expected) << c.name;
        if (c.keepCopy) {
            // Each round keeps the earlier text as its start, so the copy taken after eight rounds
            // must equal the first 1277 characters of the result.
            EXPECT_EQ(copy.ToQString(), expected.left(copy.size())) << "a copy keeps its characters";
        }
    }
}
