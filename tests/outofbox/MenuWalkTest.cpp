// Every command of the main window's menus and toolbars, walked on the data
// the program ships, as a new user meets it: with no document and with a
// document of each kind open. A command that is enabled must change
// something a user can see (a window, a dialog, a message, a text, a
// selection, a panel, a check mark, the clipboard, a page opened outside);
// one that is greyed must be listed below with the reason it has nothing to
// do here. The program runs in this process from a copy of its folder.

#include "InProcessProgram.h"
#include "MenuWalkExceptions.h"
#include "app/IdeApp.h"
#include "base/BrowserModule.h"
#include "base/FolderLayout.h"
#include "controls/PropertyControls.h"
#include "documents/DocManager.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "java/classes/JdkLocation.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/MDITabClient.h"
#include "mainframe/MDITabStrip.h"
#include "mainframe/MainFrame.h"
#include "platform/MessageBox.h"
#include "support/TestSupport.h"
#include "tools/OutputEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Files of each kind, with a word under the caret and a block to fold.
struct SampleFile {
    const char16_t* name;
    const char16_t* text;
};

constexpr SampleFile Samples[] = {
    { u"notes.txt", u"Notes\nwords to check\n        and more words\nlast line\n" },
    { u"page.html", u"<html>\n<body>\n<div>\n<p>text</p>\n<p>more</p>\n</div>\n</body>\n</html>\n" },
    { u"code.js", u"function main(a) {\n    var b = a;\n    return b;\n}\n" },
    { u"Code.java", u"public class Code {\n    int a;\n    int b;\n    void f() {}\n}\n" },
    { u"Code.cs", u"using System;\npublic class Code\n{\n    int a;\n    int b;\n}\n" },
    { u"code.vbs", u"Sub Main\n    Dim a\n    a = 1\nEnd Sub\n" },
    { u"world.wrl", u"#VRML V2.0 utf8\nShape {\n    geometry Box { }\n    appearance Appearance { }\n}\n" },
    { u"tool.script", u"!!script\nfunction DoCommand() {\n    var a = 1;\n    return a;\n}\n!!/script\n" },
    { u"paper.tex", u"\\documentclass{article}\n\\begin{document}\n  text\n\n\\end{document}\n" },
};

} // namespace

// Counts what the program shows or opens outside its main window.
class Observer : public QObject {
    Q_OBJECT
public:
    int messageBoxes = 0;
    int dialogs = 0;
    int urls = 0;
    QStringList seenDialogs;

public slots:
    void OpenUrl(const QUrl& url)
    {
        ++urls;
        seenDialogs << u"url "_s + url.toString();
    }
};

namespace {

// A stand-in for the desktop's opener on the search path: it only records
// what it was asked to open.
void InstallOpenerStandIn(const QString& folder, const QString& record)
{
    QDir().mkpath(folder);
    const QString opener = folder + u"/xdg-open"_s;
    testsupport::WriteFile(opener, "#!/bin/sh\necho \"$@\" >> '" + QFile::encodeName(record) + "'\n");
    QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(folder) + ':' + qgetenv("PATH"));
}

class MenuWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<InProcessProgramFolder>();
        const QString root = s_root->Root();
        QDir().mkpath(root + u"/files"_s);
        for (const SampleFile& sample : Samples)
            testsupport::WriteFile(root + u"/files/"_s + QString::fromUtf16(sample.name),
                QString::fromUtf16(sample.text).toUtf8());

        InstallOpenerStandIn(root + u"/opener"_s, root + u"/opened.txt"_s);
        s_observer = new Observer;
        for (const char* scheme : { "http", "https", "mailto", "file" })
            QDesktopServices::setUrlHandler(QLatin1String(scheme), s_observer, "OpenUrl");
        s_answerer = std::make_unique<platform::ScopedMessageBoxAnswerer>(
            [](const QString& text, unsigned type, const QString&) {
                ++s_observer->messageBoxes;
                s_observer->seenDialogs << u"box "_s + text.left(60);
                // Every question is answered No: the walk changes no settings for
                // good, and a changed sample closes without being saved.
                switch (type & 0xF) {
                case platform::MB_OK:
                    return platform::IDOK;
                case platform::MB_YESNO:
                case platform::MB_YESNOCANCEL:
                    return platform::IDNO;
                default:
                    return platform::IDCANCEL;
                }
            });
        s_app = std::make_unique<CIdeApp>();
        s_root->Publish();
        ASSERT_TRUE(s_app->InitInstance({}));
        // New waits for the splash window to go and for the first idle pass;
        // a user's first key brings both on.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(s_app->MainFrame(), &key);
        QEventLoop idle;
        QTimer::singleShot(1000, &idle, &QEventLoop::quit);
        idle.exec();
    }

    static void TearDownTestSuite()
    {
        if (s_app) {
            if (CMainFrame* frame = s_app->MainFrame())
                frame->EndSession();
            s_app->ExitInstance(0);
        }
        s_app.reset();
        s_answerer.reset();
        for (const char* scheme : { "http", "https", "mailto", "file" })
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        delete s_observer;
        s_root.reset();
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    static CMainFrame& Frame() { return *s_app->MainFrame(); }

    // Everything a user could notice, as one text.
    static QString Snapshot()
    {
        Settle();
        QStringList parts;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                parts << u"window "_s + QString::fromLatin1(top->metaObject()->className())
                        + top->windowTitle();
        }
        for (QDockWidget* dock : Frame().findChildren<QDockWidget*>())
            parts << u"dock %1 %2"_s.arg(dock->windowTitle()).arg(dock->isVisible());
        for (QToolBar* bar : Frame().findChildren<QToolBar*>())
            parts << u"bar %1 %2"_s.arg(bar->windowTitle()).arg(bar->isVisible());
        parts << u"full %1"_s.arg(Frame().isFullScreen());
        // The message as set: the status line may shorten it in a narrow window.
        parts << u"status "_s + Frame().StatusPaneText(0);
        for (QMdiSubWindow* child : Frame().DocumentArea()->subWindowList())
            parts << u"child %1 %2 %3 %4"_s.arg(child->windowTitle())
                         .arg(child == Frame().DocumentArea()->activeSubWindow())
                         .arg(child->isMinimized())
                         .arg(QVariant(child->geometry()).toString());
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* edit = dynamic_cast<CSourceEdit*>(widget);
            CSourceDoc* document = edit ? edit->Document() : nullptr;
            if (!document)
                continue;
            parts << u"edit %1 %2:%3 %4:%5 %6 %7 %8"_s.arg(document->Text())
                         .arg(edit->SelStart().m_row)
                         .arg(edit->SelStart().m_char)
                         .arg(edit->SelEnd().m_row)
                         .arg(edit->SelEnd().m_char)
                         .arg(document->TextModel().HasFolds())
                         .arg(edit->isVisible())
                         .arg(edit->hasFocus());
            // What the editor shows (white space marks, folds collapsed, a split).
            if (edit->isVisible()) {
                const QImage picture = edit->window()->grab().toImage();
                parts << u"picture %1"_s.arg(
                    qHash(QByteArrayView(picture.constBits(), picture.sizeInBytes())));
            }
        }
        // The check marks as the menus show them (the Window menu's items are
        // made anew each time it opens, so they count by command).
        for (const auto& [id, action] : Commands())
            parts << u"check %1 %2"_s.arg(id).arg(action->isChecked());
        parts << u"clip "_s + QApplication::clipboard()->text();
        parts << u"status "_s + Frame().statusBar()->currentMessage();
        parts << u"opened "_s + QString::fromUtf8(testsupport::ReadFile(s_root->Root() + u"/opened.txt"_s));
        parts << u"seen %1 %2 %3"_s.arg(s_observer->messageBoxes)
                     .arg(s_observer->dialogs)
                     .arg(s_observer->urls);
        return parts.join(u'\n');
    }

    // The lines of the output panel that report an error (a script's among them).
    static int ErrorLines()
    {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* output = dynamic_cast<COutputEdit*>(widget); output && output->Document())
                count += int(output->Document()->Text().count(u"Error"_s));
        }
        return count;
    }

    // Runs a command as a click on its item does; a dialog it opens is seen
    // and cancelled.
    static void Run(QAction* action)
    {
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++s_observer->dialogs;
                s_observer->seenDialogs << u"dialog "_s + modal->windowTitle();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        closer.start();
        action->trigger();
        Settle();
        // A program the command handed something to (the desktop's opener)
        // answers once it has ended.
        (void)QTest::qWaitFor(
            [] {
                const QList<QProcess*> started = qApp->findChildren<QProcess*>(Qt::FindDirectChildrenOnly);
                return std::none_of(started.begin(), started.end(),
                    [](const QProcess* process) { return process->state() != QProcess::NotRunning; });
            },
            20000);
        Settle();
        // A dialog that stays open (not modal) is closed as well.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) {
                ++s_observer->dialogs;
                dialog->reject();
            }
        }
        Settle();
    }

    // The items of the menu bar and toolbars with a command id, updated as
    // opening their menus does, keyed by id.
    static std::map<int, QAction*> Commands()
    {
        std::map<int, QAction*> commands;
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            emit menu->aboutToShow();
            Frame().Router().UpdateMenu(menu);
            for (QAction* item : menu->actions()) {
                if (item->menu())
                    walk(item->menu());
                else if (const int id = CCommandRouter::CommandIdOf(item); id > 0 && item->isVisible())
                    commands.emplace(id, item);
            }
        };
        for (QAction* top : Frame().menuBar()->actions()) {
            if (top->menu())
                walk(top->menu());
        }
        for (QToolBar* bar : Frame().findChildren<QToolBar*>()) {
            Frame().Router().UpdateActions(bar->actions());
            for (QAction* button : bar->actions()) {
                if (const int id = CCommandRouter::CommandIdOf(button); id > 0)
                    commands.emplace(id, button);
            }
        }
        return commands;
    }

    // Makes the sample file of that name the one open document, active, with
    // the caret on its second line.
    static void OpenOnly(const QString& name)
    {
        CLanternDocManager* manager = CLanternDocManager::Instance();
        ASSERT_NE(manager, nullptr);
        for (QMdiSubWindow* child : Frame().DocumentArea()->subWindowList()) {
            child->close();
            Settle();
        }
        if (name.isEmpty())
            return;
        const QString path = s_root->Root() + u"/files/"_s + name;
        ASSERT_NE(manager->OpenDocumentFileEx(path), nullptr) << name.toStdString();
        Settle();
        // The start of the second line's first word is selected, for the
        // commands that work on a selection or a word.
        for (QWidget* widget : Frame().DocumentArea()->activeSubWindow()->findChildren<QWidget*>()) {
            if (auto* edit = dynamic_cast<CSourceEdit*>(widget)) {
                const QString line = edit->Document()->Text().section(u'\n', 1, 1);
                const qsizetype word = line.indexOf(QRegularExpression(u"\\w"_s));
                edit->SelectRange(CTextPos(1, int(word)), CTextPos(1, int(word) + 3));
                edit->setFocus();
                break;
            }
        }
        Settle();
    }

    // Undoes what the commands before left on: full screen, toggled options,
    // a choice among several. One item is run at a time and the marks are read
    // anew after it, since choosing one item of a set unchecks the one chosen
    // before, which must then not be run as well.
    static void Restore(const std::map<int, bool>& checks)
    {
        if (Frame().isFullScreen())
            Frame().Router().Execute(cmd::ViewFullScreen);
        std::set<int> restored;
        for (bool again = true; again;) {
            again = false;
            for (const auto& [id, action] : Commands()) {
                const auto before = checks.find(id);
                if (before != checks.end() && action->isEnabled() && action->isChecked() != before->second
                    && restored.insert(id).second) {
                    Run(action);
                    again = true;
                    break;
                }
            }
        }
        Settle();
    }

    static std::map<int, bool> Checks()
    {
        std::map<int, bool> checks;
        for (const auto& [id, action] : Commands())
            checks.emplace(id, action->isChecked());
        return checks;
    }

    // Walks every command in the state `prepare` makes, and reports the
    // commands that are enabled and silent or greyed without a reason.
    static QStringList Walk(const QString& context, const std::function<void()>& prepare)
    {
        QStringList faults;
        prepare();
        const std::map<int, bool> checks = Checks();
        std::set<int> ids;
        for (const auto& [id, action] : Commands())
            ids.insert(id);
        for (const int id : ids) {
            const CommandException* exception = FindCommandException(id, context);
            if (exception && exception->kind == CommandException::Kind::NotWalked)
                continue;
            Restore(checks);
            prepare();
            const std::map<int, QAction*> commands = Commands();
            const auto found = commands.find(id);
            if (found == commands.end())
                continue;
            QAction* action = found->second;
            const QString label = action->text().replace(u"&"_s, QString()).section(u'\t', 0, 0);
            if (!action->isEnabled()) {
                if (!exception)
                    faults << u"%1: %2 (%3) is greyed"_s.arg(context, label).arg(id);
                continue;
            }
            const QString before = Snapshot();
            const int errors = ErrorLines();
            Run(action);
            if (ErrorLines() != errors)
                faults << u"%1: %2 (%3) reports an error in the output panel"_s.arg(context, label).arg(id);
            const QString after = Snapshot();
            const bool changed = after != before;
            if (qEnvironmentVariableIsSet("MENUWALK_DEBUG")) {
                QStringList news = after.split(u'\n');
                for (const QString& line : before.split(u'\n'))
                    news.removeOne(line);
                qDebug().noquote() << context << label << news.join(u" | ").left(600);
            }
            if (!changed && (!exception || exception->kind != CommandException::Kind::Silent))
                faults << u"%1: %2 (%3) is enabled but does nothing"_s.arg(context, label).arg(id);
        }
        return faults;
    }

    static inline std::unique_ptr<InProcessProgramFolder> s_root;
    static inline std::unique_ptr<CIdeApp> s_app;
    static inline Observer* s_observer = nullptr;
    static inline std::unique_ptr<platform::ScopedMessageBoxAnswerer> s_answerer;
};

TEST_F(MenuWalk, NoDocumentOpen)
{
    const QStringList faults = Walk(u"none"_s, [] { OpenOnly(QString()); });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST_F(MenuWalk, EachDocumentKind)
{
    QStringList faults;
    for (const SampleFile& sample : Samples) {
        const QString name = QString::fromUtf16(sample.name);
        const QString context = name.section(u'.', -1);
        faults << Walk(context, [name] {
            OpenOnly(name);
            QApplication::clipboard()->setText(u"pasted"_s);
        });
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Whether javac takes the text as the source of the class Untitled; true
// without a JDK, whose absence other tests report.
bool CompilesAsJava(const QString& text)
{
    const QString jdk = FindJdkHome();
    if (jdk.isEmpty())
        return true;
    QTemporaryDir folder;
    const QString source = folder.filePath(u"Untitled.java"_s);
    return testsupport::WriteFile(source, text.toUtf8())
        && QProcess::execute(jdk + u"/bin/javac"_s, { u"-d"_s, folder.path(), source }) == 0;
}

// Every template that New File offers opens a new editor with its text; the
// Java kind's (a class, an interface, an enum) are sources javac takes.
TEST_F(MenuWalk, EveryNewFileTemplateOpensItsText)
{
    OpenOnly(QString());
    const std::map<int, QAction*> commands = Commands();
    QAction* fileNew = commands.at(cmd::FileNew);
    // The rows of the New File list, read the first time it opens.
    QStringList templates;
    const auto chooseRow = [](const QString& text) {
        QTimer::singleShot(50, [text] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* list = dialog ? dialog->findChild<QListWidget*>(u"1355"_s) : nullptr;
            if (!list)
                return;
            const QList<QListWidgetItem*> rows = list->findItems(text, Qt::MatchExactly);
            if (rows.isEmpty()) {
                dialog->reject();
                return;
            }
            list->setCurrentItem(rows.front());
            dialog->accept();
        });
    };
    QTimer::singleShot(50, [&templates] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (auto* list = dialog ? dialog->findChild<QListWidget*>(u"1355"_s) : nullptr) {
            for (int row = 0; row < list->count(); ++row) {
                if (list->item(row)->text().contains(u" - "_s))
                    templates << list->item(row)->text();
            }
        }
        if (dialog)
            dialog->reject();
    });
    fileNew->trigger();
    Settle();
    EXPECT_GE(templates.size(), 9) << templates.join(u", "_s).toStdString();
    for (const QString& java : { u"Java file - Class"_s, u"Java file - Interface"_s, u"Java file - Enum"_s })
        EXPECT_TRUE(templates.contains(java)) << java.toStdString();
    for (const QString& entry : templates) {
        OpenOnly(QString());
        chooseRow(entry);
        fileNew->trigger();
        Settle();
        QMdiSubWindow* child = Frame().DocumentArea()->activeSubWindow();
        ASSERT_NE(child, nullptr) << entry.toStdString();
        CSourceEdit* edit = nullptr;
        for (QWidget* widget : child->findChildren<QWidget*>()) {
            if ((edit = dynamic_cast<CSourceEdit*>(widget)))
                break;
        }
        ASSERT_NE(edit, nullptr) << entry.toStdString();
        const CTextModel& text = edit->Document()->TextModel();
        EXPECT_GE(text.LineCount(), 3) << entry.toStdString();
        if (entry.startsWith(u"Java file - "_s)) {
            EXPECT_TRUE(CompilesAsJava(text.GetText(
                CTextPos(0, 0), CTextPos(text.LineCount() - 1, std::numeric_limits<int>::max()))))
                << entry.toStdString();
        }
    }
    OpenOnly(QString());
}

// File Associations writes the desktop entry under the package's own name,
// so that the user's entry takes the place of the installed one.
TEST_F(MenuWalk, FileAssociationsWriteTheEntryThePackageInstalls)
{
    OpenOnly(QString());
    const QString id = QGuiApplication::desktopFileName();
    EXPECT_TRUE(QFileInfo::exists(testsupport::SourceDir() + u"/packaging/"_s + id + u".desktop"_s))
        << id.toStdString();
    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + u"/applications/"_s + id + u".desktop"_s;
    QFile::remove(entry);
    bool answered = false;
    QTimer::singleShot(50, [&answered] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* rows = dialog ? dialog->findChild<CNotifyCheckListBox*>(u"Options"_s) : nullptr;
        if (!rows)
            return;
        for (int row = 0; row < rows->count(); ++row) {
            if (rows->item(row)->text().endsWith(u"(*.txt)"_s) && !rows->IsChecked(row)) {
                rows->setCurrentRow(row);
                QTest::keyClick(rows, Qt::Key_Space);
            }
        }
        answered = true;
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Commands().at(cmd::FileAssociations)->trigger();
    Settle();
    ASSERT_TRUE(answered);
    // The entry is written by a process of its own.
    ASSERT_TRUE(testsupport::PumpUntil([&entry] {
        return testsupport::ReadFile(entry).contains("MimeType");
    })) << entry.toStdString();
    const QByteArray text = testsupport::ReadFile(entry);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nMimeType=text/plain;")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nIcon=tavelin-prime\n")) << text.toStdString();
    QFile::remove(entry);
}

// F1 on a selection in the output panel shows the help page about the panel.
TEST_F(MenuWalk, FOneOnTheOutputPanelShowsItsHelpPage)
{
    OpenOnly(QString());
    // A tab of the output panel, shown (a command walked before may have hidden the panel).
    COutputEdit* output = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* edit = dynamic_cast<COutputEdit*>(widget);
        if (edit && edit->Document() && edit->window() == &Frame()) {
            output = edit;
            break;
        }
    }
    ASSERT_NE(output, nullptr);
    for (QWidget* widget = output; widget; widget = widget->parentWidget()) {
        if (auto* dock = qobject_cast<QDockWidget*>(widget))
            dock->show();
    }
    Settle();
    output->AppendText(u"a line of a tool's output"_s, -1);
    output->SelectRange(CTextPos(0, 0), CTextPos(0, 4));
    output->setFocus();
    const int before = int(Frame().DocumentArea()->subWindowList().size());
    const int errors = ErrorLines();
    QTest::keyClick(output, Qt::Key_F1);
    ASSERT_TRUE(testsupport::PumpUntil(
        [before] { return int(Frame().DocumentArea()->subWindowList().size()) > before; }));
    EXPECT_EQ(ErrorLines(), errors);
    OpenOnly(QString());
}

// The Help menu offers the shipped Getting Started page (and keeps Java);
// once a help page shows, the Window menu leads back to it with Help Topic.
// The help window's tab is named by its page's title, not by its address.
TEST_F(MenuWalk, TheHelpMenuLeadsToGettingStartedAndTheWindowMenuBackToTheHelpTopic)
{
    OpenOnly(QString());
    std::map<int, QAction*> commands = Commands();
    EXPECT_EQ(commands.count(cmd::HelpEditor), 0u) << "the Help menu is reworked";
    EXPECT_EQ(commands.count(cmd::HelpJava), 1u);
    EXPECT_EQ(commands.count(cmd::OnlinePage), 1u);
    EXPECT_EQ(commands.count(cmd::HelpTopic), 0u) << "no help page is open yet";
    ASSERT_EQ(commands.count(cmd::GettingStarted), 1u);
    ASSERT_TRUE(commands[cmd::GettingStarted]->isEnabled());
    Run(commands[cmd::GettingStarted]);
    ASSERT_TRUE(testsupport::PumpUntil([] { return Frame().DocumentArea()->subWindowList().size() == 1; }));
    QMdiSubWindow* help = Frame().DocumentArea()->subWindowList().front();
    const CMDITabStrip* tabs = Frame().TabClient().Strip();
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(testsupport::PumpUntil([tabs] {
        return tabs->Count() == 1 && tabs->TabText(0) == u"Getting started with Tavelin Prime"_s;
    })) << tabs->TabText(0).toStdString();

    OpenOnly(u"notes.txt"_s);
    // OpenOnly closed the help window too: show the page again beside the file.
    Run(Commands()[cmd::GettingStarted]);
    ASSERT_TRUE(testsupport::PumpUntil([] { return Frame().DocumentArea()->subWindowList().size() == 2; }));
    help = Frame().DocumentArea()->activeSubWindow();
    Frame().DocumentArea()->setActiveSubWindow(Frame().DocumentArea()->subWindowList().front());
    Settle();
    ASSERT_NE(Frame().DocumentArea()->activeSubWindow(), help);
    commands = Commands();
    ASSERT_EQ(commands.count(cmd::HelpTopic), 1u) << "the Window menu offers the open help page";
    EXPECT_EQ(commands[cmd::HelpTopic]->text(), u"&Help Topic"_s);
    Run(commands[cmd::HelpTopic]);
    EXPECT_EQ(Frame().DocumentArea()->activeSubWindow(), help);
    OpenOnly(QString());
}

// The toolbar's Back and Next go back and forth in the active help view.
TEST_F(MenuWalk, TheToolbarGoesBackAndForthInTheHelpView)
{
    OpenOnly(QString());
    std::map<int, QAction*> commands = Commands();
    ASSERT_EQ(commands.count(cmd::BrowserBack), 1u) << "the toolbar has Back";
    ASSERT_EQ(commands.count(cmd::BrowserNext), 1u) << "the toolbar has Next";
    EXPECT_FALSE(commands[cmd::BrowserBack]->isEnabled()) << "no page to go back to";
    Run(commands[cmd::GettingStarted]);
    ASSERT_TRUE(testsupport::PumpUntil([] { return Frame().DocumentArea()->subWindowList().size() == 1; }));
    const CMDITabStrip* tabs = Frame().TabClient().Strip();
    const auto tabShows = [tabs](const QString& title) {
        return testsupport::PumpUntil(
            [tabs, title] { return tabs->Count() == 1 && tabs->TabText(0) == title; });
    };
    ASSERT_TRUE(tabShows(u"Getting started with Tavelin Prime"_s));
    // The page has finished loading (its window is named by its address then).
    QMdiSubWindow* help = Frame().DocumentArea()->subWindowList().front();
    ASSERT_TRUE(
        testsupport::PumpUntil([help] { return help->windowTitle().endsWith(u"Getting Started.html"_s); }));
    const QString second = s_root->Root() + u"/files/second help page.html"_s;
    testsupport::WriteFile(
        second, "<html><head><title>Second Help Page</title></head><body>two</body></html>");
    ASSERT_NE(BrowserModule().OpenInLumenView(second, second), nullptr);
    ASSERT_TRUE(tabShows(u"Second Help Page"_s));

    // The buttons follow the view as its pages complete, with no key or click
    // between (the idle pass that the check of open files runs every few
    // seconds is not soon enough).
    QAction* back = Frame().MainToolBar()->findChild<QAction*>(u"Command%1"_s.arg(cmd::BrowserBack));
    QAction* next = Frame().MainToolBar()->findChild<QAction*>(u"Command%1"_s.arg(cmd::BrowserNext));
    ASSERT_TRUE(back && next);
    ASSERT_TRUE(testsupport::PumpUntil([back] { return back->isEnabled(); }, 2000));
    EXPECT_FALSE(next->isEnabled());
    Run(back);
    EXPECT_TRUE(tabShows(u"Getting started with Tavelin Prime"_s));
    ASSERT_TRUE(testsupport::PumpUntil([next] { return next->isEnabled(); }, 2000));
    Run(next);
    EXPECT_TRUE(tabShows(u"Second Help Page"_s));
    OpenOnly(QString());
}

// Help > Java opens the index of the JDK's API documentation in the
// program's browser view when the documentation is installed, and says how
// to install it when not; with or without a Java file open.
TEST_F(MenuWalk, HelpJavaOpensTheJdkApiIndexOrSaysHowToGetIt)
{
    const bool installed = QFileInfo::exists(u"/usr/lib/jvm/default-java/docs/api/index.html"_s)
        || QFileInfo::exists(u"/usr/share/doc/openjdk-17-doc/api/index.html"_s);
    for (const QString& open : { QString(), u"Code.java"_s }) {
        OpenOnly(open);
        QAction* item = Commands()[cmd::HelpJava];
        ASSERT_NE(item, nullptr) << "Help > Java is in the Help menu";
        ASSERT_TRUE(item->isEnabled());
        EXPECT_EQ(item->text(), u"&Java"_s);
        const int windows = int(Frame().DocumentArea()->subWindowList().size());
        const int boxes = s_observer->messageBoxes;
        Run(item);
        if (installed) {
            EXPECT_TRUE(testsupport::PumpUntil(
                [windows] { return int(Frame().DocumentArea()->subWindowList().size()) > windows; }));
        } else {
            ASSERT_EQ(s_observer->messageBoxes, boxes + 1) << open.toStdString();
            EXPECT_TRUE(s_observer->seenDialogs.last().contains(u"API documentation is not installed"_s))
                << s_observer->seenDialogs.last().toStdString();
        }
    }
    OpenOnly(QString());
}

} // namespace

#include "MenuWalkTest.moc"
