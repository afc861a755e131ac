// Find in the editor: the search primitives against perl on real source
// files (every match position, plain and regular-expression, both ways),
// replacement formats against perl's substitution, and the Find, Find Next
// and Find Previous commands and the Find dialog as a user drives them.

#include "EditorTestSupport.h"
#include "base/HelperPreferences.h"
#include "documents/FindReplaceDialog.h"
#include "documents/FindSettings.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorFindCommands.h"
#include "editor/EditorLinks.h"
#include "editor/EditorUndoCommands.h"
#include "editor/RowFolding.h"
#include "editor/TextReplace.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class FindTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        CFindSettings::SetInstance(&m_settings);
        CEditorLinks links = m_editorLinks;
        links.showAlert
            = [this](const QString& name, const QString& text, bool) { m_alerts << name + u": "_s + text; };
        SetEditorLinks(links);
    }
    void TearDown() override
    {
        if (CEditorsFindReplaceDialog* dialog = m_settings.Dialog())
            delete dialog;
        CFindSettings::SetInstance(nullptr);
        SetEditorLinks(m_editorLinks);
        EditorTest::TearDown();
    }

    // Every match from the start, each search going on from the last end.
    static QStringList AllMatches(
        CSourceEdit& view, const QString& text, bool matchCase, bool wholeWord, CSearchMatcher* compiled)
    {
        QStringList found;
        CTextPos from(0, 0);
        for (;;) {
            const CSearchResult result
                = view.Search().Forward({ text, CSearchOptions { matchCase, wholeWord }, compiled }, from);
            if (!result)
                break;
            found << u"%1:%2:%3"_s.arg(result.range.start.m_line + 1)
                         .arg(result.range.start.m_char)
                         .arg(result.range.end.m_char);
            from = result.range.end;
        }
        return found;
    }
    // The same backward from the end: the matches in reverse order, for
    // texts whose matches cannot overlap.
    static QStringList AllMatchesBackward(
        CSourceEdit& view, const QString& text, bool matchCase, bool wholeWord, CSearchMatcher* compiled)
    {
        QStringList found;
        const int last = view.LastLine();
        CTextPos from(last, view.GetLine(last)->Length());
        for (;;) {
            const CSearchResult result
                = view.Search().Backward({ text, CSearchOptions { matchCase, wholeWord }, compiled }, from);
            if (!result)
                break;
            found.prepend(u"%1:%2:%3"_s.arg(result.range.start.m_line + 1)
                              .arg(result.range.start.m_char)
                              .arg(result.range.end.m_char));
            from = result.range.start;
        }
        return found;
    }
    // Perl's matches of a pattern over each line (without its line end).
    static QStringList PerlMatches(const QString& path, const QString& pattern)
    {
        const QString program = u"chomp; while (/"_s + pattern + u"/g) { print \"$.:$-[0]:$+[0]\\n\" }"_s;
        const std::optional<QByteArray> out
            = testsupport::RunTool(u"perl"_s, { u"-CSD"_s, u"-ne"_s, program, path });
        EXPECT_TRUE(out.has_value()) << pattern.toStdString();
        return QString::fromUtf8(out.value_or(QByteArray())).split(u'\n', Qt::SkipEmptyParts);
    }
    QString RealFile(const QString& relative)
    {
        const QString path = testsupport::SourceDir() + u'/' + relative;
        m_document = Open(path);
        EXPECT_NE(m_document, nullptr) << relative.toStdString();
        m_view = MakeView(m_document);
        return path;
    }

    const CEditorLinks m_editorLinks = EditorLinks();
    CFindSettings m_settings;
    QStringList m_alerts; // "name: text" of each alert shown
    CSourceDoc* m_document = nullptr;
    CSourceEdit* m_view = nullptr;
};

std::string Joined(const QStringList& list)
{
    return list.join(u' ').toStdString();
}

const QString RealFiles[] = { u"src/text/TextLine.cpp"_s, u"src/editor/SourceEdit.h"_s, u"README.md"_s };

} // namespace

TEST_F(FindTest, ExpressionMatchesAreThoseOfPerlOnRealFiles)
{
    struct Case {
        QString pattern;
        bool matchCase;
        bool sameBackward = true; // false where searching from the right pairs the matches differently
    };
    const Case cases[] = {
        { u"\\bint\\b"_s, true },
        { u"[A-Z][a-z]+"_s, true },
        { u"(\\w+)\\("_s, true },
        { u"\\/\\/.*$"_s, true },
        { u"^#include"_s, true },
        { u"[0-9]+"_s, true },
        // A negated class takes line breaks: kept on one line as perl's lines are. From the right,
        // quotes pair the other way round.
        { u"\"[^\"\\n]*\""_s, true, false },
        { u"const|return"_s, true },
        { u"LINE"_s, false },
        { u"t[a-z]{2,}e"_s, true },
        { u"(a|b)+c?"_s, true },
    };
    for (const QString& file : RealFiles) {
        const QString path = RealFile(file);
        for (const Case& c : cases) {
            const std::unique_ptr<CRegexSearch> compiled = CreateRegexSearch(
                c.pattern, c.matchCase ? RegexCase::Sensitive : RegexCase::Insensitive, WholeWord::No);
            ASSERT_NE(compiled, nullptr) << c.pattern.toStdString();
            const QStringList expected = PerlMatches(path, c.matchCase ? c.pattern : u"(?i)"_s + c.pattern);
            const QStringList found = AllMatches(*m_view, QString(), c.matchCase, false, compiled.get());
            EXPECT_EQ(Joined(found), Joined(expected))
                << file.toStdString() << " " << c.pattern.toStdString();
            if (c.sameBackward) {
                EXPECT_EQ(Joined(AllMatchesBackward(*m_view, QString(), c.matchCase, false, compiled.get())),
                    Joined(expected))
                    << file.toStdString() << " backward " << c.pattern.toStdString();
            }
        }
    }
}

TEST_F(FindTest, PlainMatchesAreThoseOfPerlOnRealFiles)
{
    struct Case {
        QString text;
        bool matchCase;
        bool wholeWord;
    };
    const Case cases[] = {
        { u"line"_s, true, false },
        { u"Line"_s, false, false },
        { u"line"_s, true, true },
        { u"int "_s, true, false },
        { u"::"_s, true, false },
        { u"the"_s, false, true },
        { u"("_s, true, false },
        { u"ee"_s, true, false },
        { u"RETURN"_s, false, true },
    };
    QSet<const Case*> seen; // the cases found in at least one file
    for (const QString& file : RealFiles) {
        const QString path = RealFile(file);
        for (const Case& c : cases) {
            // Word edges as the editor has them: letters, digits, '_' and '$' make words.
            QString pattern = u"\\Q"_s + c.text + u"\\E"_s;
            if (c.wholeWord)
                pattern = u"(?<![\\w\\$])"_s + pattern + u"(?![\\w\\$])"_s;
            if (!c.matchCase)
                pattern = u"(?i)"_s + pattern;
            const QStringList expected = PerlMatches(path, pattern);
            if (!expected.isEmpty())
                seen.insert(&c);
            EXPECT_EQ(
                Joined(AllMatches(*m_view, c.text, c.matchCase, c.wholeWord, nullptr)), Joined(expected))
                << file.toStdString() << " " << c.text.toStdString();
            EXPECT_EQ(Joined(AllMatchesBackward(*m_view, c.text, c.matchCase, c.wholeWord, nullptr)),
                Joined(expected))
                << file.toStdString() << " backward " << c.text.toStdString();
        }
    }
    EXPECT_EQ(seen.size(), std::size(cases)); // no case passes only by finding nothing anywhere
}

// Without case, lines stored one byte a character compare their Latin-1
// letters without case too, and nothing else: the multiplication sign is no
// upper-case division sign, and neither sharp s nor y with diaeresis has an
// upper case among them. Both directions agree.
TEST_F(FindTest, PlainSearchWithoutCaseFoldsLatin1LettersOnly)
{
    m_document
        = OpenText("Caf\xC3\xA9 CAF\xC3\x89 caf\xC3\xA9\n"
                   "\xC3\x97 \xC3\xB7 \xC3\x97\xC3\xB7\n"
                   "\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C \xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC\n"
                   "\xC3\x9F \xC3\xBF @`\n");
    ASSERT_NE(m_document, nullptr);
    m_view = MakeView(m_document);
    ASSERT_TRUE(m_view->GetLine(0)->IsLatin1());
    const std::pair<QString, const char*> cases[] = {
        { u"caf\u00E9"_s, "1:0:4 1:5:9 1:10:14" },
        { u"CAF\u00C9"_s, "1:0:4 1:5:9 1:10:14" },
        { u"\u00F7"_s, "2:2:3 2:5:6" },
        { u"\u00D7"_s, "2:0:1 2:4:5" },
        { u"\u00E0\u00E9\u00EE\u00F5\u00FC"_s, "3:0:5 3:6:11" },
        { u"\u00DF"_s, "4:0:1" },
        { u"\u00FF"_s, "4:2:3" },
        { u"`"_s, "4:5:6" },
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Joined(AllMatches(*m_view, text, false, false, nullptr)), expected) << text.toStdString();
        EXPECT_EQ(Joined(AllMatchesBackward(*m_view, text, false, false, nullptr)), expected)
            << text.toStdString();
    }
}

TEST_F(FindTest, ReplacementFormatsAreThoseOfPerl)
{
    struct Case {
        QString pattern;
        QString replaceWith; // as the user enters it, escapes and all
        QString perlReplacement;
    };
    const Case cases[] = {
        { u"(\\w+)\\("_s, u"call<$1>("_s, u"call<$1>("_s },
        { u"(\\w+)::(\\w+)"_s, u"$2 of $1"_s, u"$2 of $1"_s }, { u"[0-9]+"_s, u"[$&]"_s, u"[$&]"_s },
        { u"(in)t"_s, u"$1\\tX"_s, u"$1\\tX"_s }, // \t in the replacement is a tab
        { u"(re)(turn)"_s, u"$3$2"_s, u"$2"_s }, // a group past the pattern's gives nothing
        { u"const"_s, u"\\\\"_s, u"\\\\"_s }, // an escaped backslash is one backslash
        { u"a(b)?"_s, u"<$1>"_s, u"<$1>"_s }, // a group that took no part gives nothing
    };
    const QString path = RealFile(u"src/text/TextLine.cpp"_s);
    for (const Case& c : cases) {
        const std::unique_ptr<CRegexSearch> compiled
            = CreateRegexSearch(c.pattern, RegexCase::Sensitive, WholeWord::No);
        ASSERT_NE(compiled, nullptr);
        const QString format = ExpandReplaceEscapes(c.replaceWith);
        // The new text: each line with its matches replaced, the text between kept.
        QString result;
        CTextPos from(0, 0);
        CTextPos kept(0, 0); // where the text not yet copied starts
        const auto copyUpTo = [&](CTextPos to) {
            for (; kept.m_line < to.m_line; kept = CTextPos(kept.m_line + 1, 0))
                result += m_view->GetLine(kept.m_line)->Mid(kept.m_char) + u'\n';
            result += m_view->GetLine(kept.m_line)->Mid(kept.m_char, to.m_char - kept.m_char);
            kept = to;
        };
        for (;;) {
            const CSearchResult found = m_view->Search().Forward(
                { QString(), CSearchOptions { .matchCase = true }, compiled.get() }, from);
            if (!found)
                break;
            copyUpTo(found.range.start);
            result += m_view->Search()
                          .FormatReplacement(*compiled, found.range.start, format)
                          .value_or(QString());
            kept = from = found.range.end;
        }
        copyUpTo(CTextPos(m_view->LastLine(), m_view->GetLine(m_view->LastLine())->Length()));
        result += u'\n';
        const QString program = u"s/"_s + c.pattern + u"/"_s + c.perlReplacement + u"/g"_s;
        const std::optional<QByteArray> expected
            = testsupport::RunTool(u"perl"_s, { u"-CSD"_s, u"-pe"_s, program, path });
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(result.toStdString(), QString::fromUtf8(*expected).toStdString())
            << c.pattern.toStdString();
    }
}

namespace {

std::string SelectionOf(CSourceEdit& view)
{
    const CTextPos start = view.GetSelStartLinePos(), end = view.GetSelEndLinePos();
    return QStringLiteral("%1:%2-%3:%4")
        .arg(start.m_line)
        .arg(start.m_char)
        .arg(end.m_line)
        .arg(end.m_char)
        .toStdString();
}

} // namespace

TEST_F(FindTest, FindNextAndPreviousWrapOnceAndSayWhenNothingIsFound)
{
    m_document = OpenText("alpha beta\nbeta alpha\ngamma\n");
    m_view = MakeView(m_document);
    m_settings.SetFindWhat(u"alpha"_s);
    m_settings.SetCaseSensitive(true);
    m_view->SetSelectionLines(CTextPos(0, 2), CTextPos(0, 2));
    struct Step {
        int command;
        const char* selection;
    };
    const Step steps[] = {
        { editorcmd::FindNext, "1:5-1:10" }, // the next one down
        { editorcmd::FindNext, "0:0-0:5" }, // past the end: wraps to the first
        { editorcmd::FindPrevious, "1:5-1:10" }, // past the start: wraps to the last
        { editorcmd::FindPrevious, "0:0-0:5" },
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(m_view->OnCommand(step.command));
        EXPECT_EQ(SelectionOf(*m_view), step.selection) << step.command;
    }
    // Nothing to find anywhere: the selection stays.
    m_settings.SetFindWhat(u"delta"_s);
    EXPECT_TRUE(m_view->OnCommand(editorcmd::FindNext));
    EXPECT_EQ(SelectionOf(*m_view), "0:0-0:5");
}

TEST_F(FindTest, AnExpressionTheEngineGivesUpOnLeavesTheSelection)
{
    // Exponential backtracking on a long line of "a" with no "b".
    m_document = OpenText(QByteArray("x\n") + QByteArray(40, 'a') + "\n");
    m_view = MakeView(m_document);
    m_view->SetSelectionLines(CTextPos(0, 1), CTextPos(0, 1));
    m_settings.SetRegularExpression(true);
    m_settings.SetFindWhat(u"(a|aa)+[bc]"_s);
    EXPECT_TRUE(m_view->OnCommand(editorcmd::FindNext));
    EXPECT_EQ(SelectionOf(*m_view), "0:1-0:1");
}

TEST_F(FindTest, TheFindDialogFindsAsTheUserAsksAndCloses)
{
    m_document = OpenText("one two\ntwo one\nTWO\n");
    m_view = MakeView(m_document);
    // A one-line selection becomes the find text.
    m_view->SetSelectionLines(CTextPos(0, 4), CTextPos(0, 7));
    ASSERT_TRUE(m_view->OnCommand(editorcmd::Find));
    CEditorsFindReplaceDialog* dialog = m_settings.Dialog();
    ASSERT_NE(dialog, nullptr);
    auto* findEdit = dialog->findChild<QLineEdit*>(u"1152"_s);
    ASSERT_NE(findEdit, nullptr);
    EXPECT_EQ(findEdit->text(), u"two"_s);
    dialog->findChild<QCheckBox*>(u"1041"_s)->setChecked(false);
    dialog->findChild<QRadioButton*>(u"1057"_s)->setChecked(true);
    auto* findNext = dialog->findChild<QPushButton*>(u"1"_s);
    QTest::mouseClick(findNext, Qt::LeftButton);
    EXPECT_EQ(SelectionOf(*m_view), "1:0-1:3");
    QTest::mouseClick(findNext, Qt::LeftButton);
    EXPECT_EQ(SelectionOf(*m_view), "2:0-2:3"); // case ignored
    EXPECT_FALSE(m_settings.CaseSensitive());
    // Cancel closes the dialog and the settings forget it; Ctrl+F opens a new one.
    QPointer<CEditorsFindReplaceDialog> closed(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"2"_s), Qt::LeftButton);
    EXPECT_EQ(m_settings.Dialog(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    ASSERT_TRUE(m_view->OnCommand(editorcmd::Find));
    dialog = m_settings.Dialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(m_settings.Dialog(), nullptr);
}

namespace {

QString DocumentText(CSourceEdit& view)
{
    QStringList lines;
    for (int i = 0; i <= view.LastLine(); ++i)
        lines << view.GetLine(i)->Text();
    return lines.join(u'\n');
}

} // namespace

TEST_F(FindTest, ReplaceAllIsPerlsSubstitutionAndOneUndoStep)
{
    struct Case {
        QString pattern;
        bool regex;
        QString replaceWith;
        QString perl; // the same substitution for perl -pe
    };
    const Case cases[] = {
        { u"(\\w+)\\("_s, true, u"call<$1>("_s, u"s/(\\w+)\\(/call<$1>(/g"_s },
        { u"int"_s, false, u"long long"_s, u"s/int/long long/g"_s },
        { u"[0-9]+"_s, true, u"[$&]"_s, u"s/[0-9]+/[$&]/g"_s },
        { u"(re)(turn)"_s, true, u"$3$2\\t"_s,
            u"s/(re)(turn)/$2\\t/g"_s }, // a group past the pattern's gives nothing
        { u";$"_s, true, u""_s, u"s/;$//g"_s },
        { u"const"_s, false, u"\\\\$1"_s, u"s/const/\\\\\\$1/g"_s }, // plain: "$1" stays as it is
        // Replacements that format to nothing delete the match.
        { u"(x?)int"_s, true, u"$1"_s, u"s/(x?)int/$1/g"_s }, // a group that matched nothing
        { u"return"_s, true, u"$4"_s, u"s/return//g"_s }, // a group the pattern does not have
    };
    const QString path = testsupport::SourceDir() + u"/src/text/TextLine.cpp"_s;
    int number = 0;
    for (const Case& c : cases) {
        const QString copy = QDir::temp().filePath(
            u"tavelin-replace-%1-%2.cpp"_s.arg(QCoreApplication::applicationPid()).arg(++number));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        m_document = Open(copy);
        ASSERT_NE(m_document, nullptr);
        m_view = MakeView(m_document);
        const QString before = DocumentText(*m_view);
        m_settings.SetRegularExpression(c.regex);
        m_settings.SetCaseSensitive(true);
        m_settings.SetWholeWord(false);
        m_settings.SetFindWhat(c.pattern);
        m_settings.SetReplaceWith(c.replaceWith);
        m_view->SetSelectionLines(CTextPos(0, 0), CTextPos(0, 0));
        EXPECT_TRUE(m_view->OnCommand(editorcmd::ReplaceAll));
        const std::optional<QByteArray> expected
            = testsupport::RunTool(u"perl"_s, { u"-CSD"_s, u"-pe"_s, c.perl, copy });
        ASSERT_TRUE(expected.has_value());
        QString wanted = QString::fromUtf8(*expected);
        if (wanted.endsWith(u'\n'))
            wanted.chop(1);
        EXPECT_EQ(DocumentText(*m_view).toStdString(), wanted.toStdString()) << c.pattern.toStdString();
        EXPECT_NE(DocumentText(*m_view), before);
        CEditorUndoCommands(*m_view).Undo();
        EXPECT_EQ(DocumentText(*m_view), before) << c.pattern.toStdString();
        CEditorUndoCommands(*m_view).Redo();
        EXPECT_EQ(DocumentText(*m_view).toStdString(), wanted.toStdString()) << c.pattern.toStdString();
        QFile::remove(copy);
    }
}

TEST_F(FindTest, ReplaceAllScopesFollowTheSelection)
{
    struct Case {
        CTextPos selStart, selEnd;
        const char* result;
    };
    const Case cases[] = {
        // At the top: every match.
        { { 0, 0 }, { 0, 0 }, "b b\nb b\nb b" },
        // Caret in the middle: from there to the end, then from the top back to it.
        { { 1, 1 }, { 1, 1 }, "b b\nb b\nb b" },
        // Over several lines: inside the selection only.
        { { 0, 2 }, { 2, 1 }, "a b\nb b\nb a" },
    };
    for (const Case& c : cases) {
        m_document = OpenText("a a\na a\na a\n", u"scope%1.txt"_s.arg(&c - cases));
        m_view = MakeView(m_document);
        m_settings.SetRegularExpression(false);
        m_settings.SetFindWhat(u"a"_s);
        m_settings.SetReplaceWith(u"b"_s);
        m_view->SetSelectionLines(c.selStart, c.selEnd);
        EXPECT_TRUE(m_view->OnCommand(editorcmd::ReplaceAll));
        EXPECT_EQ(DocumentText(*m_view).toStdString(), std::string(c.result)) << (&c - cases);
    }
    // A replacement that holds the find text is not found again.
    m_document = OpenText("x x\n", u"grow.txt"_s);
    m_view = MakeView(m_document);
    m_settings.SetFindWhat(u"x"_s);
    m_settings.SetReplaceWith(u"xx"_s);
    m_view->SetSelectionLines(CTextPos(0, 1), CTextPos(0, 1));
    EXPECT_EQ(CEditorFindCommands(*m_view).ReplaceAll(
                  { { u"x"_s, CSearchOptions { .matchCase = true } }, u"xx"_s }),
        2);
    EXPECT_EQ(DocumentText(*m_view), u"xx xx"_s);
}

// Replace All says what it did, from the Edit menu and from the Replace
// dialog alike: with nothing to replace anywhere it says so and leaves the
// text and the undo list alone.
TEST_F(FindTest, ReplaceAllSaysHowManyItemsItReplacedNoneIncluded)
{
    m_document = OpenText("alpha beta\nbeta\n");
    m_view = MakeView(m_document);
    m_view->SetSelectionLines(CTextPos(0, 0), CTextPos(0, 0));
    m_settings.SetFindWhat(u"gamma"_s);
    m_settings.SetReplaceWith(u"delta"_s);
    EXPECT_TRUE(m_view->OnCommand(editorcmd::ReplaceAll));
    EXPECT_EQ(m_alerts, QStringList { u"ReplaceAllCount0: No items replaced"_s });

    ASSERT_TRUE(m_view->OnCommand(editorcmd::Replace));
    CEditorsFindReplaceDialog* dialog = m_settings.Dialog();
    ASSERT_NE(dialog, nullptr);
    auto* replaceAll = dialog->findChild<QPushButton*>(u"1025"_s);
    ASSERT_NE(replaceAll, nullptr);
    m_alerts.clear();
    QTest::mouseClick(replaceAll, Qt::LeftButton);
    EXPECT_EQ(m_alerts, QStringList { u"ReplaceAllCount0: No items replaced"_s });
    EXPECT_EQ(DocumentText(*m_view), u"alpha beta\nbeta"_s);
    EXPECT_EQ(m_document->TextModel().History().UndoCount(), 0);
    EXPECT_FALSE(m_document->IsModified());

    m_alerts.clear();
    dialog->findChild<QLineEdit*>(u"1152"_s)->setText(u"beta"_s);
    QTest::mouseClick(replaceAll, Qt::LeftButton);
    EXPECT_EQ(m_alerts, QStringList { u"ReplaceAllCount1: 2 items replaced"_s });
    EXPECT_EQ(DocumentText(*m_view), u"alpha delta\ndelta"_s);
    EXPECT_EQ(m_document->TextModel().History().UndoCount(), 1);
}

TEST_F(FindTest, ReplaceNextSelectsThenReplaces)
{
    m_document = OpenText("one two one\n");
    m_view = MakeView(m_document);
    m_settings.SetFindWhat(u"one"_s);
    m_settings.SetReplaceWith(u"1"_s);
    m_view->SetSelectionLines(CTextPos(0, 0), CTextPos(0, 0));
    EXPECT_TRUE(m_view->OnCommand(editorcmd::ReplaceNext));
    EXPECT_EQ(SelectionOf(*m_view), "0:0-0:3");
    EXPECT_EQ(DocumentText(*m_view), u"one two one"_s);
    EXPECT_TRUE(m_view->OnCommand(editorcmd::ReplaceNext));
    EXPECT_EQ(DocumentText(*m_view), u"1 two one"_s);
    EXPECT_EQ(SelectionOf(*m_view), "0:6-0:9"); // the next match
    EXPECT_TRUE(m_view->OnCommand(editorcmd::ReplaceNext));
    EXPECT_EQ(DocumentText(*m_view), u"1 two 1"_s);
    CEditorUndoCommands(*m_view).Undo();
    EXPECT_EQ(DocumentText(*m_view), u"1 two one"_s);
}

// Searches run over every line, folded or not; a match inside a folded
// block unfolds it (and only it) to show the match, and Replace All reaches
// folded lines and leaves the folds as they were.
TEST_F(FindTest, FindsReachIntoFoldedLinesAndShowTheMatch)
{
    m_document
        = OpenText("start\nblock {\n  hidden one\n  inner {\n    deep target\n  }\n}\nafter target\nend\n");
    m_view = MakeView(m_document);
    CLineIndex& index = m_document->TextModel().LineIndex();
    index.CollectLines(index.GetLine(1), index.GetLine(6));
    index.CollectLines(index.GetLine(3), index.GetLine(5));
    CollapseRow(*m_view, 3);
    CollapseRow(*m_view, 1);
    ExpectIndexConsistent(m_document);
    ASSERT_EQ(m_view->LastRow(), 3);
    m_settings.SetCaseSensitive(true);
    m_settings.SetRegularExpression(false);
    m_settings.SetFindWhat(u"target"_s);
    m_view->SetSelectionLines(CTextPos(0, 0), CTextPos(0, 0));

    // Down into both folds: both open, the match is selected by its lines.
    EXPECT_TRUE(m_view->OnCommand(editorcmd::FindNext));
    EXPECT_EQ(SelectionOf(*m_view), "4:9-4:15");
    EXPECT_TRUE(m_document->TextModel().GetLine(1)->IsExpanded());
    EXPECT_TRUE(m_document->TextModel().GetLine(3)->IsExpanded());
    EXPECT_EQ(m_view->LineToRow(4), 4);
    ExpectIndexConsistent(m_document);

    // Folded again, Find Previous from below reaches back into them.
    CollapseRow(*m_view, 3);
    CollapseRow(*m_view, 1);
    m_view->SetSelectionLines(CTextPos(8, 0), CTextPos(8, 0));
    EXPECT_TRUE(m_view->OnCommand(editorcmd::FindPrevious));
    EXPECT_EQ(SelectionOf(*m_view), "7:6-7:12"); // the visible one first
    EXPECT_FALSE(m_document->TextModel().GetLine(1)->IsExpanded());
    EXPECT_TRUE(m_view->OnCommand(editorcmd::FindPrevious));
    EXPECT_EQ(SelectionOf(*m_view), "4:9-4:15");
    EXPECT_TRUE(m_document->TextModel().GetLine(3)->IsExpanded());

    // An expression whose match starts on a shown line and ends inside a
    // folded block shows all of it.
    CollapseRow(*m_view, 1);
    m_settings.SetRegularExpression(true);
    m_settings.SetFindWhat(u"\\{\\n +hid"_s);
    m_view->SetSelectionLines(CTextPos(0, 0), CTextPos(0, 0));
    EXPECT_TRUE(m_view->OnCommand(editorcmd::FindNext));
    EXPECT_EQ(SelectionOf(*m_view), "1:6-2:5");
    EXPECT_TRUE(m_document->TextModel().GetLine(1)->IsExpanded());
    ExpectIndexConsistent(m_document);

    // Replace All changes folded lines too, keeps the folds, and one Undo
    // gives the text back.
    CollapseRow(*m_view, 3);
    CollapseRow(*m_view, 1);
    const QString before = DocumentText(*m_view);
    m_settings.SetRegularExpression(false);
    m_view->SetSelectionLines(CTextPos(0, 0), CTextPos(0, 0));
    EXPECT_EQ(CEditorFindCommands(*m_view).ReplaceAll(
                  { { u"target"_s, CSearchOptions { .matchCase = true } }, u"goal"_s }),
        2);
    EXPECT_EQ(m_document->TextModel().GetLine(4)->Text(), u"    deep goal"_s);
    EXPECT_EQ(m_document->TextModel().GetLine(7)->Text(), u"after goal"_s);
    EXPECT_FALSE(m_document->TextModel().GetLine(1)->IsExpanded());
    EXPECT_EQ(m_view->LastRow(), 3);
    CEditorUndoCommands(*m_view).Undo();
    EXPECT_EQ(DocumentText(*m_view), before);
    ExpectIndexConsistent(m_document);
}

TEST_F(FindTest, AReplaceAllTheEngineGivesUpOnChangesNothing)
{
    // The first line matches at once; on the second the expression
    // backtracks until the engine gives up. The replacements made before
    // are taken back: the text, the selection and the undo list stay as they were.
    m_document = OpenText(QByteArray("ab ab\n") + QByteArray(40, 'a') + "\nab\n");
    m_view = MakeView(m_document);
    const QString before = DocumentText(*m_view);
    m_view->SetSelectionLines(CTextPos(0, 1), CTextPos(0, 1));
    m_settings.SetRegularExpression(true);
    m_settings.SetFindWhat(u"(a|aa)+[bc]"_s);
    m_settings.SetReplaceWith(u"X"_s);
    EXPECT_TRUE(m_view->OnCommand(editorcmd::ReplaceAll));
    EXPECT_EQ(DocumentText(*m_view), before);
    EXPECT_EQ(SelectionOf(*m_view), "0:1-0:1");
    EXPECT_EQ(m_view->Document()->TextModel().History().UndoCount(), 0);
    EXPECT_FALSE(m_document->IsModified());
    // Over several lines, searching backward, the same.
    m_view->SetSelectionLines(CTextPos(0, 0), CTextPos(2, 2));
    EXPECT_EQ(
        CEditorFindCommands(*m_view).ReplaceAll(
            { { u"(a|aa)+[bc]"_s, CSearchOptions { .matchCase = true }, m_settings.GetCompiledRegex().get() },
                u"X"_s }),
        0);
    EXPECT_EQ(DocumentText(*m_view), before);
    EXPECT_EQ(m_view->Document()->TextModel().History().UndoCount(), 0);
}

TEST_F(FindTest, AWordSelectedWithTheMouseFillsFindWhatOnlyWhileThePreferenceIsOn)
{
    m_document = OpenText("alpha beta\n");
    m_view = MakeView(m_document);
    m_settings.SetFindWhat(u"gamma"_s);
    SetNamedPreference(AutoUpdateFindWhatPreference.toString(), false);
    CEditorFindCommands(*m_view).AutoUpdateFindWhat(u"beta"_s);
    EXPECT_EQ(m_settings.FindWhat(), u"gamma"_s);
    SetNamedPreference(AutoUpdateFindWhatPreference.toString(), true);
    CEditorFindCommands(*m_view).AutoUpdateFindWhat(u"beta"_s);
    EXPECT_EQ(m_settings.FindWhat(), u"beta"_s);
}
