#include "languages/KeywordMap.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Classes are only compared by address here.
CColorClass* ClassNumber(int number)
{
    return reinterpret_cast<CColorClass*>(quintptr(number) * 16);
}

QString RandomWord(QRandomGenerator& random)
{
    static const char16_t Units[] = u"abcdeABCDE_$-0\u00e9\u4e2d";
    QString word;
    const int length = 1 + int(random.bounded(6));
    for (int i = 0; i < length; ++i)
        word += QChar(Units[random.bounded(int(std::size(Units)) - 1)]);
    return word;
}

} // namespace

// A fixed-seed run against a plain map: words come and take newer classes
// while the table grows, every word held is found with its class and no
// other word is, and a visit sees each word once.
TEST(CKeywordMap, FindsEveryWordItHoldsWithItsNewestClassAndNoOther)
{
    QRandomGenerator random(42);
    CKeywordMap map;
    std::map<QString, CColorClass*> model;
    for (int step = 0; step < 3000; ++step) {
        const QString word = RandomWord(random);
        CColorClass* colorClass = ClassNumber(1 + int(random.bounded(5)));
        map.Insert(word, colorClass);
        model[word] = colorClass;
        if (step % 250 != 0)
            continue;
        ASSERT_EQ(map.Size(), int(model.size()));
        for (int probe = 0; probe < 500; ++probe) {
            const QString candidate = RandomWord(random);
            const auto expected = model.find(candidate);
            ASSERT_EQ(map.Find(candidate), expected == model.end() ? nullptr : expected->second)
                << candidate.toStdString();
            // A look-up through a mapping of the units finds what the mapped word does.
            const auto upper = [](QChar c) { return c.unicode() < 0x80 ? c.toUpper() : c; };
            QString mapped = candidate;
            std::transform(mapped.begin(), mapped.end(), mapped.begin(), upper);
            ASSERT_EQ(map.FindMapped(candidate, upper), map.Find(mapped)) << candidate.toStdString();
        }
    }
    for (const auto& [word, colorClass] : model)
        ASSERT_EQ(map.Find(word), colorClass) << word.toStdString();
    std::map<QString, CColorClass*> visited;
    map.ForEach([&](const QString& word, CColorClass* colorClass) {
        EXPECT_TRUE(visited.emplace(word, colorClass).second) << word.toStdString();
    });
    EXPECT_EQ(visited, model);
}

TEST(CKeywordMap, EdgesOfAWord)
{
    CKeywordMap map;
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.Find(u"if"), nullptr);
    EXPECT_EQ(map.Find(QStringView()), nullptr);
    map.Insert(QString(), ClassNumber(1)); // an empty word is never a keyword
    EXPECT_TRUE(map.IsEmpty());
    map.Insert(u"if"_s, ClassNumber(1));
    map.Insert(u"\u00e9t\u00e9"_s, ClassNumber(2));
    const struct {
        QStringView word;
        CColorClass* expected;
    } cases[] = {
        { u"if", ClassNumber(1) }, { u"IF", nullptr }, // case counts
        { u"i", nullptr }, // a prefix
        { u"iff", nullptr }, // longer
        { u"\u00e9t\u00e9", ClassNumber(2) }, { u"\u00e9te", nullptr },
        { QStringView(u"xif").sliced(1), ClassNumber(1) }, // a view into a longer text
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.Find(c.word), c.expected) << c.word.toString().toStdString();
    map.Clear();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.Find(u"if"), nullptr);
    map.Insert(u"if"_s, ClassNumber(3));
    EXPECT_EQ(map.Find(u"if"), ClassNumber(3));
    EXPECT_EQ(map.Size(), 1);
}
