#include "browser/ViewerHistory.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Steps: "+X" a page completed showing X, "<" back, ">" forward (each
// completing the entry it moves to, as the view's navigation does).
QStringList Walk(CViewerHistory& history, const QStringList& steps)
{
    for (const QString& step : steps) {
        if (step == u"<"_s)
            history.Completed(history.Back().value_or(history.Current()));
        else if (step == u">"_s)
            history.Completed(history.Forward().value_or(history.Current()));
        else
            history.Completed(step.mid(1));
    }
    return history.Entries();
}

} // namespace

TEST(CViewerHistory, VisitsBacksAndForwards)
{
    const struct {
        QStringList steps;
        QStringList entries;
        QString current;
    } cases[] = {
        { { u"+A"_s, u"+B"_s, u"+C"_s }, { u"A"_s, u"B"_s, u"C"_s }, u"C"_s },
        { { u"+A"_s, u"+B"_s, u"+C"_s, u"<"_s, u"<"_s, u"+D"_s }, { u"A"_s, u"D"_s }, u"D"_s },
        { { u"+A"_s, u"+B"_s, u"+C"_s, u"<"_s, u"<"_s, u">"_s }, { u"A"_s, u"B"_s, u"C"_s }, u"B"_s },
        { { u"+A"_s, u"+A"_s, u"+A#top"_s }, { u"A"_s, u"A#top"_s }, u"A#top"_s },
        // An address seen before moves the current entry without changing the list.
        { { u"+A"_s, u"+B"_s, u"+A"_s }, { u"A"_s, u"B"_s }, u"A"_s },
        // The shown entry is found without regard to case when the tail goes.
        { { u"+a"_s, u"+B"_s, u"<"_s, u"+C"_s }, { u"a"_s, u"C"_s }, u"C"_s },
    };
    for (const auto& c : cases) {
        CViewerHistory history;
        EXPECT_EQ(Walk(history, c.steps), c.entries) << c.steps.join(u' ').toStdString();
        EXPECT_EQ(history.Current(), c.current) << c.steps.join(u' ').toStdString();
    }
}

TEST(CViewerHistory, TheEndsHaveNothingBeyondThem)
{
    CViewerHistory history;
    EXPECT_FALSE(history.Back());
    EXPECT_FALSE(history.Forward());
    history.Completed(u"A"_s);
    history.Completed(u"B"_s);
    EXPECT_EQ(history.Back(), u"A"_s);
    EXPECT_FALSE(history.Forward());
    history.Completed(u"A"_s);
    EXPECT_FALSE(history.Back());
    EXPECT_EQ(history.Forward(), u"B"_s);
    history.Clear();
    EXPECT_TRUE(history.Entries().isEmpty());
    EXPECT_FALSE(history.Back());
}
