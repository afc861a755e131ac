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
