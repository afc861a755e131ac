#include "languages/TagPrefixList.h"

#include "text/ScanContext.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

bool PlainModel(const QStringList& entries, QStringView text)
{
    return std::any_of(entries.begin(), entries.end(),
        [text](const QString& entry) { return StartsWithCaseless(text, entry); });
}

} // namespace

TEST(CTagPrefixList, MatchesAnEntryByPrefixInEitherCase)
{
    const CTagPrefixList list({ u"<BR"_s, u"<P>"_s, u"<P "_s, u"<!"_s, u"<"_s + QChar(0x212A), u"</LI>"_s,
        u"</"_s + QChar(0x212A) });
    struct Case {
        QString text;
        bool expected;
    } cases[] = {
        { u"<br>"_s, true },
        { u"<Br/>"_s, true },
        { u"<BRX"_s, true }, // a prefix, not a name
        { u"<b>"_s, false },
        { u"<p>"_s, true },
        { u"<p class=x>"_s, true },
        { u"<pre>"_s, false },
        { u"<!-- x"_s, true },
        { u"<"_s, false },
        { u""_s, false },
        { u"<k>"_s, true }, // the Kelvin sign folds to "k"
        { u"<"_s + QChar(0x212A) + u"x"_s, true },
        { u"</li>"_s, true },
        { u"</Li >"_s, false },
        { u"</p>"_s, false },
        { u"</"_s, false },
        { u"</k"_s, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.StartsWithEntry(c.text), c.expected) << c.text.toStdString();
    EXPECT_FALSE(CTagPrefixList().StartsWithEntry(u"<br>"));
    // An entry of a bare "</" starts every end tag.
    EXPECT_TRUE(CTagPrefixList({ u"</"_s }).StartsWithEntry(u"</x>"));
}

// Random entries and texts over an alphabet of letters in both cases,
// marks, a letter outside ASCII with an ASCII fold and short texts: the
// indexed list answers as a plain walk over every entry does.
TEST(CTagPrefixList, AnswersAsAWalkOverEveryEntry)
{
    const QString alphabet = u"<<<bBpPkK >/!"_s + QChar(0x212A) + QChar(0xDF);
    QRandomGenerator random(42);
    const auto randomText = [&](int maxLength) {
        QString text;
        const int length = int(random.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i)
            text += alphabet[int(random.bounded(int(alphabet.size())))];
        return text;
    };
    for (int round = 0; round < 200; ++round) {
        QStringList entries;
        for (int i = int(random.bounded(8)); i > 0; --i)
            entries << randomText(4);
        const CTagPrefixList list(entries);
        ASSERT_EQ(list.Entries(), entries);
        for (int i = 0; i < 50; ++i) {
            const QString text = randomText(5);
            ASSERT_EQ(list.StartsWithEntry(text), PlainModel(entries, text))
                << text.toStdString() << " in " << entries.join(u'|').toStdString();
        }
    }
}
