#include "documents/EditorMultiDocTemplate.h"
#include "editor/EditorContextMenu.h"

#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

// A kind's context menu lives and dies with its kind: a kind made after
// another one went never gets the old one's menu, even at the same address.

namespace {

std::unique_ptr<CEditorMultiDocTemplate> Kind(const QString& extension)
{
    return std::make_unique<CEditorMultiDocTemplate>(
        CEditorMultiDocTemplate::ExplicitForm { 281, u"CSourceDoc"_s, u"CSlateFrame"_s, u"CSourceEdit"_s,
            u"Kind"_s, u"Kind"_s, u"Kind files"_s, extension, true, u"Kind"_s });
}

} // namespace

TEST(EditorContextMenus, AKindMadeAfterAnotherWentGetsItsOwnMenu)
{
    for (int round = 0; round < 20; ++round) {
        std::unique_ptr<CEditorMultiDocTemplate> script = Kind(u".script"_s);
        ASSERT_EQ(TemplateContextMenu(script.get(), false)->objectName(), u"202"_s);
        script.reset();
        std::unique_ptr<CEditorMultiDocTemplate> text = Kind(u".txt"_s);
        ASSERT_EQ(TemplateContextMenu(text.get(), false)->objectName(), u"189"_s) << "round " << round;
    }
}

namespace {

// The status-bar prompt of each command item of a menu, at every depth, by item text.
QStringList Prompts(const QMenu& menu)
{
    QStringList prompts;
    for (const QAction* action : menu.actions()) {
        if (const QMenu* sub = action->menu())
            prompts << Prompts(*sub);
        else if (!action->isSeparator())
            prompts << action->text().section(u'\t', 0, 0) + u" = "_s + action->statusTip();
    }
    return prompts;
}

} // namespace

// Each item of the editors' menus carries the status-bar prompt of its
// command; a command without a prompt shows none.
TEST(EditorContextMenus, ItemsCarryTheirCommandsPrompts)
{
    std::unique_ptr<CEditorMultiDocTemplate> html = Kind(u".html"_s);
    const QStringList prompts = Prompts(*TemplateContextMenu(html.get(), false));
    for (const QString& expected : { u"Cu&t = Cut the selection and put it on the Clipboard"_s,
             u"&Copy = Copy the selection and put it on the Clipboard"_s,
             u"&Paste = Insert Clipboard contents"_s, u"Paste Indent = Paste and auto indent"_s,
             u"&Find... = Find the specified text in the front window"_s,
             u"&Indent = Indent block of lines"_s, u"U&nindent = Unindent block of lines"_s,
             u"Refres&h Code Folding = Update Code Folding"_s, u"&Go to... = "_s,
             u"&Fragment = Paste the HTML code and content copied to the clipboard from a browser."_s,
             u"Open this document in the visual editor = Open this document in the visual editor"_s })
        EXPECT_TRUE(prompts.contains(expected)) << expected.toStdString() << "\n"
                                                << prompts.join(u'\n').toStdString();
}
