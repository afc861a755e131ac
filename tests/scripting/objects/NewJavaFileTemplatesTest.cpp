// New Java File with the templates the program ships: "Create File" writes
// the chosen template with the class name and package filled in and opens
// it, a template the user adds is used the same way, a file that exists is
// replaced only when the user says so, and "?" opens the templates' read-me.

#include "EditorObjectsFixture.h"
#include "mainframe/MainFrame.h"
#include "scripting/objects/java/JavaUtilities.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"
#include "workspace/project/NewJavaFileDialog.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class NewJavaFileTemplates : public EditorObjects {
protected:
    void SetUp() override
    {
        CopyShippedScripts(u"Library/FileTemplates.script"_s);
        CopyShippedScripts(u"Library/JavaFileTemplates.script"_s);
        CopyShippedScripts(u"EventHandlers/Java file/Templates"_s);
        ASSERT_TRUE(QDir().mkpath(PathOf(u"src/com/acme"_s)));
        m_project.SetPathName(PathOf(u"demo.pxv"_s));
        m_project.AddPackage(new CXPackage(
            { u"Java"_s, u".java.class"_s, PathOf(u"src"_s), QString(), QString(), QString() }));
        m_projectBefore = std::exchange(g_currentProject, &m_project);
    }
    void TearDown() override { g_currentProject = m_projectBefore; }

    // Answers the dialog when it shows: the template, the package (its
    // text in the list; none: the folder src), the class name, then the
    // button. A dialog still open after it (a "No" to replacing a file) is
    // cancelled. What the template list offered is kept in `offered`.
    void Answer(const QString& templateName, const QString& package, const QString& className, int button = 1)
    {
        QTimer::singleShot(0, [=, this] {
            auto* dialog = qobject_cast<CNewJavaFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* templates = dialog->findChild<QComboBox*>(u"1360"_s);
            offered.clear();
            for (int n = 0; n < templates->count(); ++n)
                offered << templates->itemText(n);
            templates->setCurrentIndex(templates->findText(templateName));
            auto* packages = dialog->findChild<QComboBox*>(u"1108"_s);
            packages->setCurrentIndex(package.isEmpty() ? 0 : packages->findText(package));
            dialog->folder = PathOf(u"src"_s);
            dialog->findChild<QLineEdit*>(u"1109"_s)->setText(className);
            dialog->findChild<QPushButton*>(QString::number(button))->click();
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    QString Created(const Variant& file) const { return FileObjectPath(file).value_or(u"<none>"_s); }
    QString Output() const { return m_frame->OutputPanel()->Sink()->GetEdit()->Text(); }
    bool IsOpen(const QString& path) const { return m_manager->FindOpenDocument(path) != nullptr; }

    DispatchRef<CXJavaUtilities> m_java { new CXJavaUtilities };
    CWorkspaceDoc m_project;
    CWorkspaceDoc* m_projectBefore = nullptr;
    QStringList offered;
};

} // namespace

TEST_F(NewJavaFileTemplates, CreateFileWritesTheChosenTemplateWithItsPackageAndNameAndOpensIt)
{
    const struct {
        QString templateName;
        QString package;
        QString file;
        QByteArray text;
    } cases[] = {
        { u"Interface"_s, u"com.acme"_s, u"src/com/acme/Shape.java"_s,
            "package com.acme;\n\npublic interface Shape {\n\n    void run();\n}\n" },
        { u"Enum"_s, QString(), u"src/Colour.java"_s, "public enum Colour {\n    FIRST,\n    SECOND\n}\n" },
        { u"Class"_s, u"com"_s, u"src/com/Main.java"_s,
            "package com;\n\npublic class Main {\n\n    public static void main(String[] args) {\n    "
            "}\n}\n" },
    };
    for (const auto& each : cases) {
        const QString className = QFileInfo(each.file).completeBaseName();
        Answer(each.templateName, each.package, className);
        const Variant made = m_java->CreateJavaFile(Variant(), Variant());
        EXPECT_EQ(Created(made), PathOf(each.file));
        EXPECT_EQ(testsupport::ReadFile(PathOf(each.file)), each.text) << each.templateName.toStdString();
        EXPECT_TRUE(IsOpen(PathOf(each.file))) << each.file.toStdString();
    }
    EXPECT_EQ(offered, QStringList({ u"Class"_s, u"Enum"_s, u"Interface"_s }));
    EXPECT_FALSE(Output().contains(u"Error"_s)) << Output().toStdString();
}

// A template the user puts in the data folder's templates is offered and
// written like the shipped ones; one that cannot make a file says why and
// writes nothing.
TEST_F(NewJavaFileTemplates, ATemplateTheUserAddsIsOfferedAndWritten)
{
    testsupport::WriteFile(PathOf(u"Data/File Templates/Java file/Templates/Record.script"_s),
        "!!include \"Library/JavaFileTemplates.script\"\n"
        "!!script\n"
        "function JavaFileLines(className) {\n"
        "    return [ \"public record \" + className + \"(String name) {\", \"}\" ];\n"
        "}\n"
        "!!/script\n");
    testsupport::WriteFile(PathOf(u"Tools/EventHandlers/Java file/Templates/Broken.script"_s),
        "!!script\nfunction Nothing() {}\n!!/script\n");
    Answer(u"Record"_s, u"com.acme"_s, u"Person"_s);
    EXPECT_EQ(Created(m_java->CreateJavaFile(Variant(), Variant())), PathOf(u"src/com/acme/Person.java"_s));
    EXPECT_EQ(testsupport::ReadFile(PathOf(u"src/com/acme/Person.java"_s)),
        "package com.acme;\n\npublic record Person(String name) {\n}\n");
    EXPECT_TRUE(offered.contains(u"Record"_s)) << offered.join(u',').toStdString();

    Answer(u"Broken"_s, QString(), u"Nothing"_s);
    EXPECT_EQ(m_java->CreateJavaFile(Variant(), Variant()).BaseType(), VT_EMPTY);
    EXPECT_FALSE(QFile::exists(PathOf(u"src/Nothing.java"_s)));
    EXPECT_TRUE(Output().contains(u"Error: The template \"Broken\" makes no Java file"_s))
        << Output().toStdString();
}

// As Save As does: a file that exists is replaced after a "Yes"; after a
// "No" the dialog stays and nothing is written.
TEST_F(NewJavaFileTemplates, AFileThatExistsIsReplacedOnlyWhenTheUserSaysSo)
{
    const QString path = PathOf(u"src/Kept.java"_s);
    ASSERT_TRUE(testsupport::WriteFile(path, "// the user's work\n"));
    QStringList asked;
    int answer = IDNO;
    SetMessageBoxAnswerer([&](const QString& text, unsigned, const QString&) {
        asked << text;
        return answer;
    });
    Answer(u"Enum"_s, QString(), u"Kept"_s);
    EXPECT_EQ(m_java->CreateJavaFile(Variant(), Variant()).BaseType(), VT_EMPTY) << "cancelled after the No";
    EXPECT_EQ(testsupport::ReadFile(path), "// the user's work\n");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(u"Kept.java exists already"_s)) << asked[0].toStdString();

    answer = IDYES;
    Answer(u"Enum"_s, QString(), u"Kept"_s);
    EXPECT_EQ(Created(m_java->CreateJavaFile(Variant(), Variant())), path);
    EXPECT_EQ(testsupport::ReadFile(path), "public enum Kept {\n    FIRST,\n    SECOND\n}\n");
    EXPECT_EQ(asked.size(), 2);
}

// "?" shows the read-me that ships beside the templates, which says how to
// add one, in front of the dialog while it stays open.
TEST_F(NewJavaFileTemplates, TheQuestionButtonOpensTheTemplatesReadMe)
{
    const QString readMe = PathOf(u"Tools/EventHandlers/Java file/Templates/_ReadMe.info"_s);
    ASSERT_TRUE(QFile::exists(readMe));
    EXPECT_TRUE(testsupport::ReadFile(readMe).contains("function JavaFileLines(className)"));
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<CNewJavaFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>(u"1224"_s)->click();
        if (auto* window = dialog->findChild<QDialog*>(u"ReadMe"_s); window && window->isVisible())
            shown = window->findChild<QPlainTextEdit*>()->toPlainText();
        dialog->reject();
    });
    EXPECT_EQ(m_java->CreateJavaFile(Variant(), Variant()).BaseType(), VT_EMPTY);
    EXPECT_EQ(shown, QString::fromUtf8(testsupport::ReadFile(readMe)));
    EXPECT_FALSE(IsOpen(readMe)) << "not in an editor behind the dialog";
}
