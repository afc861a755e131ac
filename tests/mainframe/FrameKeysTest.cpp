#include "FrameDocumentsFixture.h"
#include "documents/FileDialogs.h"
#include "documents/FindReplaceDialog.h"
#include "documents/FindSettings.h"
#include "documents/GotoLineDialog.h"
#include "documents/MultiDocTemplate.h"
#include "editor/EditorContextMenu.h"
#include "editor/EditorNotices.h"
#include "editor/SourceEdit.h"
#include "mainframe/CommandRouter.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <map>

using namespace Qt::StringLiterals;

// The keys of the main window's menus, pressed as the user presses them.

namespace {

class FrameKeys : public FrameDocumentsFixture {
protected:
    void SetUp() override
    {
        FrameDocumentsFixture::SetUp();
        CFindSettings::SetInstance(&m_findSettings);
    }
    void TearDown() override
    {
        CloseFindDialogs();
        CFindSettings::SetInstance(nullptr);
        FrameDocumentsFixture::TearDown();
    }
    // Opens a menu of the bar and closes it with Escape, as a user looking
    // through the menus does.
    void LookThroughMenu(const QString& label)
    {
        for (QAction* top : m_frame->menuBar()->actions()) {
            if (top->text() != label || !top->menu())
                continue;
            QMenu* menu = top->menu();
            menu->popup(m_frame->mapToGlobal(QPoint(10, 10)));
            QTest::qWait(20);
            QTest::keyClick(menu, Qt::Key_Escape);
            Settle();
            return;
        }
        ADD_FAILURE() << "no menu " << label.toStdString();
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // Keys reach the active window's focus.
        QApplication::setActiveWindow(m_frame.get());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
        Settle();
    }
    // The class of the modal dialog a key opens (closed again at once), or
    // nothing when none opened.
    QString ModalDialogOpenedBy(int key, Qt::KeyboardModifiers modifiers)
    {
        QString seen;
        QTimer::singleShot(200, [&seen] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = QString::fromUtf8(modal->metaObject()->className());
                modal->close();
            }
        });
        Press(key, modifiers);
        QTest::qWait(300);
        return seen;
    }
    static bool FindDialogOpen(int templateId)
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->objectName() == QString::number(templateId))
                return true;
        }
        return false;
    }
    static void CloseFindDialogs()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && qobject_cast<CEditorsFindReplaceDialog*>(widget))
                widget->close();
        }
        Settle();
    }

    CFindSettings m_findSettings;
};

} // namespace

TEST_F(FrameKeys, MenuKeysDoWhatTheirItemsDoWhateverStateTheMenusShowedLast)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // With no document, the menus show their items greyed.
        LookThroughMenu(u"&File"_s);
        LookThroughMenu(u"&Edit"_s);
        CSourceDoc* document = OpenFile(u"keys.txt"_s);
        ASSERT_NE(document, nullptr);
        Press(Qt::Key_X);
        ASSERT_TRUE(document->IsModified());
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(document->IsModified());
        EXPECT_EQ(Read(PathOf(u"keys.txt"_s)), "xtext of keys.txt\n");
        Press(Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(FindDialogOpen(CEditorsFindReplaceDialog::FindTemplateId));
        CloseFindDialogs();
        Press(Qt::Key_H, Qt::ControlModifier);
        EXPECT_TRUE(FindDialogOpen(CEditorsFindReplaceDialog::ReplaceTemplateId));
        CloseFindDialogs();
        EXPECT_EQ(ModalDialogOpenedBy(Qt::Key_G, Qt::ControlModifier), u"CGotoLineDialog"_s);
        // With a second window open, Ctrl+W closes the active one.
        ASSERT_NE(OpenFile(u"second.txt"_s), nullptr);
        const qsizetype before = m_frame->findChildren<QMdiSubWindow*>().size();
        Press(Qt::Key_W, Qt::ControlModifier);
        EXPECT_EQ(m_frame->findChildren<QMdiSubWindow*>().size(), before - 1);
        EXPECT_NE(m_manager->FindOpenDocument(PathOf(u"keys.txt"_s)), nullptr);
        // All documents closed: the next round opens the menus again with nothing open.
        m_manager->CloseDocuments(true);
        Settle();
    }
}

namespace {

// Where an action's key works: the window for a window key, the widget (and
// its children) otherwise; an item of a pop-up works where its pop-up is
// reached from. Empty when the action is reached from nowhere.
QList<QWidget*> KeyScopes(QAction* action)
{
    QList<QWidget*> scopes;
    for (QObject* object : action->associatedObjects()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            for (QWidget* holder : KeyScopes(menu->menuAction()))
                scopes << holder;
            continue;
        }
        if (widget)
            scopes << (action->shortcutContext() == Qt::WindowShortcut ? widget->window() : widget);
    }
    return scopes;
}

QString Describe(QAction* action)
{
    return QString(action->text()).remove(u'&').section(u'\t', 0, 0) + u" in "_s
        + QString::fromUtf8(action->parent()->metaObject()->className());
}

} // namespace

TEST_F(FrameKeys, NoTwoActionsOfTheMainWindowOrOfAnyDocumentKindShareAKey)
{
    // One window of every kind the templates make.
    int opened = 0;
    for (CMultiDocTemplate* docTemplate : m_manager->Templates()) {
        if (docTemplate->OpenDocumentFile(QString(), true))
            ++opened;
        Settle();
    }
    ASSERT_GT(opened, 3);
    struct Bound {
        QAction* action;
        QWidget* scope;
    };
    std::map<QString, std::vector<Bound>> byKey;
    for (QAction* action : m_frame->findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts()) {
            for (QWidget* scope : KeyScopes(action))
                byKey[key.toString()].push_back({ action, scope });
        }
    }
    ASSERT_GT(byKey.size(), 10u);
    const auto within
        = [](QWidget* inner, QWidget* outer) { return outer == inner || outer->isAncestorOf(inner); };
    for (const auto& [key, bound] : byKey) {
        QStringList clashes;
        for (size_t i = 0; i < bound.size(); ++i) {
            for (size_t j = i + 1; j < bound.size(); ++j) {
                if (bound[i].action != bound[j].action
                    && (within(bound[i].scope, bound[j].scope) || within(bound[j].scope, bound[i].scope)))
                    clashes << Describe(bound[i].action) + u" / "_s + Describe(bound[j].action);
            }
        }
        clashes.removeDuplicates();
        EXPECT_TRUE(clashes.isEmpty()) << key.toStdString() << ": " << clashes.join(u"; "_s).toStdString();
    }
}

TEST_F(FrameKeys, AFileWithANulByteCanBeEnabledForEditingFromTheEditorsContextMenu)
{
    // Such a file opens with editing switched off; the refusal message sends
    // the user to the context menu's Edit File, and the READ pane shows it.
    CSourceDoc* document = Open(Write(u"nul.txt"_s, QByteArray("a\0b\n", 4)));
    Settle();
    ASSERT_NE(document, nullptr);
    ASSERT_FALSE(document->IsEditingAllowed());
    m_frame->UpdateReadOnlyPane();
    auto* pane = m_frame->findChild<QLabel*>(u"StatusPane7"_s);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->text(), u"READ"_s);
    EXPECT_TRUE(pane->isEnabled());

    auto* view = dynamic_cast<CSourceEdit*>(document->Views().front());
    ASSERT_NE(view, nullptr);
    Press(Qt::Key_X);
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(CEditRefusal::Text().contains(u"'Edit File' command in the\ncontext menu"_s));
    QMenu* menu = TemplateContextMenu(view->EditorTemplate(), false);
    ASSERT_NE(menu, nullptr);
    QAction* editFile = menu->findChild<QAction*>(u"Command40339"_s);
    ASSERT_NE(editFile, nullptr);
    EXPECT_EQ(editFile->text(), u"E&dit File"_s);
    EXPECT_TRUE(m_frame->Router().Execute(40339));
    EXPECT_TRUE(document->IsEditingAllowed());
    m_frame->UpdateReadOnlyPane();
    EXPECT_FALSE(pane->isEnabled());
    Press(Qt::Key_X);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(FrameKeys, SaveOfAChangedReadOnlyFileSaysWhyAndAsksForAnotherName)
{
    // A read-only file whose editing the user switched on, then changed.
    const QString path = Write(u"locked.txt"_s, "text of locked.txt\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    CSourceDoc* document = Open(path);
    Settle();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->IsReadOnlyFile());
    EXPECT_TRUE(m_frame->Router().Execute(40339));
    Press(Qt::Key_X);
    ASSERT_TRUE(document->IsModified());
    const QString why = u"The file \"%1\" is a read-only file. You must save to a different file."_s.arg(
        document->GetPathName());

    // Ctrl+S: the reason, then the name; a cancelled name keeps the changes.
    QStringList toldBeforeDialog;
    CLanternDocManager::SetFileDialogAnswerer([&](CEditorFileDialog&) {
        toldBeforeDialog = m_boxes.asked;
        return false;
    });
    m_boxes.asked.clear();
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(toldBeforeDialog, QStringList { why });
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Read(path), "text of locked.txt\n");

    // File > Save stands enabled and does the same; a name chosen saves there.
    QMenu* file = nullptr;
    for (QAction* top : m_frame->menuBar()->actions()) {
        if (top->text() == u"&File"_s)
            file = top->menu();
    }
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();
    QAction* save = file->findChild<QAction*>(u"Command57603"_s);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled());
    CLanternDocManager::SetFileDialogAnswerer([&](CEditorFileDialog& dialog) {
        toldBeforeDialog = m_boxes.asked;
        dialog.setDirectory(m_layout.Root());
        dialog.selectFile(u"unlocked.txt"_s);
        return true;
    });
    m_boxes.asked.clear();
    save->trigger();
    Settle();
    EXPECT_EQ(toldBeforeDialog, QStringList { why });
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->GetPathName(), PathOf(u"unlocked.txt"_s));
    EXPECT_FALSE(document->IsReadOnlyFile());
    EXPECT_EQ(Read(PathOf(u"unlocked.txt"_s)), "xtext of locked.txt\n");
    EXPECT_EQ(Read(path), "text of locked.txt\n");
}
