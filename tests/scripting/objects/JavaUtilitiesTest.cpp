// The Java object's members on files: class names, class-path roots and
// packages of sources and class files, and where a class's source is.

#include "scripting/objects/java/JavaUtilities.h"

#include "java/JavaTestSupport.h"
#include "java/classes/JdkLocation.h"
#include "java/lookup/JavaSourcePaths.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/links/ObjectFactories.h"
#include "support/TestSupport.h"
#include "workspace/project/NewJavaFileDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

class JavaUtilitiesFiles : public ::testing::Test {
protected:
    // Foo.java hides its package statement behind two comments that name other packages and an
    // annotation. Plain.java has a package statement only after its class, where it must not
    // count.
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WriteFile(Path(u"src/com/x/Foo.java"_s),
            "/* package not.this; */\n// package nor.this;\n@Deprecated\n"
            "package com.x;\nclass Foo {}\n"));
        ASSERT_TRUE(
            testsupport::WriteFile(Path(u"src/Plain.java"_s), "class Plain { }\npackage too.late;\n"));
        ASSERT_TRUE(testsupport::WriteFile(Path(u"src/Odd.java"_s), "\xff\xfe class Odd {}"));
    }
    // Gives an absolute path inside the temporary folder, whether or not the file exists.
    QString Path(const QString& relative) const { return m_folder.filePath(relative); }

    // Deletes the folder and what the tests wrote into it when the fixture goes.
    QTemporaryDir m_folder;
    DispatchRef<CXJavaUtilities> m_java { new CXJavaUtilities };
};

} // namespace

TEST_F(JavaUtilitiesFiles, NameSourcesByTheirPackageStatement)
{
    // The commented-out packages and the annotation are skipped, so the result is com.x.Foo and
    // neither not.this nor nor.this.
    EXPECT_EQ(m_java->GetClassName(Variant(Path(u"src/com/x/Foo.java"_s))).ToText().value, u"com.x.Foo"_s);
    EXPECT_EQ(m_java->GetClassName(Variant(Path(u"src/Plain.java"_s))).ToText().value, u"Plain"_s);
    EXPECT_EQ(m_java->GetPackageName(Variant(Path(u"src/com/x/Foo.java"_s))), u"com.x"_s);
    EXPECT_EQ(m_java->GetPackageName(Variant(Path(u"src/Plain.java"_s))), QString());
    // The root is the file's folder without its package part: src/com/x less com.x leaves src.
    // Plain.java has no package, so its own folder is the root.
    EXPECT_EQ(m_java->GetClassPath(Variant(Path(u"src/com/x/Foo.java"_s))).ToText().value, Path(u"src"_s));
    EXPECT_EQ(m_java->GetClassPath(Variant(Path(u"src/Plain.java"_s))).ToText().value, Path(u"src"_s));
    // A path that names no source gives an empty Variant that a script can test, whereas a call
    // without a usable argument throws.
    EXPECT_EQ(m_java->GetClassName(Variant(Path(u"src/Missing.java"_s))).BaseType(), VT_EMPTY);
    EXPECT_EQ(m_java->GetClassName(Variant(Path(u"src/com/x/Foo.JAVA"_s))).BaseType(), VT_EMPTY);
    EXPECT_THROW(m_java->GetClassName(Variant()), DispatchException);
}

TEST_F(JavaUtilitiesFiles, NameClassFilesByTheNameTheyHold)
{
    TAVELIN_REQUIRE_JDK(!FindJdkHome().isEmpty(), "no JDK with modules");
    // The source lies outside a com/x folder on purpose. The compiler builds
    // classes/com/x/Foo.class from the package statement, and the lookups below work on that file.
    ASSERT_TRUE(testsupport::WriteFile(Path(u"compiled/Foo.java"_s), "package com.x; class Foo {}"));
    ASSERT_TRUE(javatest::Compile({ Path(u"compiled/Foo.java"_s) }, Path(u"classes"_s)));
    ASSERT_TRUE(testsupport::WriteFile(Path(u"top/Top.java"_s), "class Top {}"));
    ASSERT_TRUE(javatest::Compile({ Path(u"top/Top.java"_s) }, Path(u"top"_s)));
    const Variant foo(Path(u"classes/com/x/Foo.class"_s));
    EXPECT_EQ(m_java->GetClassName(foo).ToText().value, u"com.x.Foo"_s);
    // As with sources, the package's two folders are taken off: classes/com/x becomes classes.
    EXPECT_EQ(m_java->GetClassPath(foo).ToText().value, Path(u"classes"_s));
    EXPECT_EQ(m_java->GetPackageName(foo), u"com.x"_s);
    // A class without a package has its own folder as root and an empty package name.
    EXPECT_EQ(m_java->GetClassPath(Variant(Path(u"top/Top.class"_s))).ToText().value, Path(u"top"_s));
    EXPECT_EQ(m_java->GetPackageName(Variant(Path(u"top/Top.class"_s))), QString());
}

TEST(SourceRootFromClassName, CutsTheFolderWhereThePackageBegins)
{
    // The rows cover a full match, a match that ignores case and a closing slash, a folder that
    // holds only the first part of the package, a class without a package, a folder that does not
    // match and stays as it is, and Windows separators.
    const struct {
        QString className;
        QString folder;
        QString root;
    } cases[] = {
        { u"a.b.C"_s, u"/src/a/b"_s, u"/src"_s },
        { u"a.b.C"_s, u"/src/A/B/"_s, u"/src"_s },
        { u"a.b.C"_s, u"/src/a"_s, u"/src"_s },
        { u"C"_s, u"/src/x"_s, u"/src/x"_s },
        { u"a.b.C"_s, u"/elsewhere"_s, u"/elsewhere"_s },
        { u"a.b.C"_s, u"C:\\src\\a\\b"_s, u"C:\\src"_s },
    };
    for (const auto& each : cases)
        EXPECT_EQ(SourceRootFromClassName(each.className, each.folder), each.root)
            << each.folder.toStdString();
}

namespace {

// A script function that keeps the arguments it is called with.
class RecordingFunction final : public ScriptObjectDispatch {
public:
    // File objects are kept as "file " plus their path and other arguments as their text, so a
    // test can tell a file from a plain string. With `fails` set the arguments are still recorded
    // before the error is returned.
    HResult Call(std::span<const Variant> arguments, const Variant&, Variant*, ExcepInfo*) override
    {
        for (const Variant& argument : arguments) {
            const std::optional<QString> file = FileObjectPath(argument);
            calls << (file ? u"file "_s + *file : argument.ToText().value);
        }
        return fails ? E_FAIL : S_OK;
    }
    QStringList calls;
    bool fails = false;
};

// createJavaFile through the New Java File dialog, which the test answers:
// the folder (there is no project), the class name and the button. Message
// boxes answer their default button.
class CreateJavaFile : public JavaUtilitiesFiles {
protected:
    // The maker turns a path into a CXFile, which PathOf can read back. The one that was set
    // before is kept, because the maker is shared and TearDown has to restore it.
    void SetUp() override
    {
        JavaUtilitiesFiles::SetUp();
        m_maker = SetFileObjectMaker([](const QString& path) { return DispatchPtr(new CXFile(path)); });
    }
    void TearDown() override { SetFileObjectMaker(m_maker); }

    // Call this before CreateJavaFile: the zero timer fires only once the dialog's own event loop
    // runs, while CreateJavaFile is waiting. The arguments are captured by value, but
    // `shownTemplate` must point to something that lives until the dialog closes.
    void Answer(const QString& className, int button, QString* shownTemplate = nullptr)
    {
        QTimer::singleShot(0, [=, this] {
            auto* dialog = qobject_cast<CNewJavaFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Read before the click, since the dialog may be gone after it.
            if (shownTemplate)
                *shownTemplate = dialog->findChild<QComboBox*>(u"1360"_s)->currentText();
            // Folder and name must be in place before the button is clicked, because the click
            // acts on them at once.
            dialog->folder = Path(u"src"_s);
            dialog->findChild<QLineEdit*>(u"1109"_s)->setText(className);
            dialog->findChild<QPushButton*>(QString::number(button))->click();
            // Still open after a "No" to replacing a file that exists.
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    static QString PathOf(const Variant& value) { return FileObjectPath(value).value_or(u"<none>"_s); }

    FileObjectMaker m_maker;
};

} // namespace

TEST_F(CreateJavaFile, WritesANewClassAndNeverTouchesAFileThatExists)
{
    QString shown;
    Answer(u"Made"_s, 1, &shown);
    const Variant made = m_java->CreateJavaFile(Variant(), Variant(u"Applet"_s));
    EXPECT_EQ(shown, u"Applet"_s) << "the template asked for is offered first";
    EXPECT_EQ(PathOf(made), Path(u"src/Made.java"_s));
    // The class goes into the root folder src, so the text has no package statement.
    EXPECT_EQ(testsupport::ReadFile(Path(u"src/Made.java"_s)), QByteArray("\nclass Made {\n\n\n}"));

    // Plain.java exists. The question about replacing it gets its default answer, the dialog stays
    // open, and Answer then rejects it, which gives the script an empty result.
    Answer(u"Plain"_s, 1);
    EXPECT_EQ(m_java->CreateJavaFile(Variant(), Variant()).BaseType(), VT_EMPTY);
    EXPECT_EQ(
        testsupport::ReadFile(Path(u"src/Plain.java"_s)), QByteArray("class Plain { }\npackage too.late;\n"));

    // Button 2 closes the dialog without creating anything.
    Answer(u"Never"_s, 2);
    EXPECT_EQ(m_java->CreateJavaFile(Variant(), Variant()).BaseType(), VT_EMPTY);
    EXPECT_FALSE(QFile::exists(Path(u"src/Never.java"_s)));

    // The result is a file object all the same, but its path is just "Untitled" and the disk stays
    // as it was.
    Answer(u"Later"_s, CNewJavaFileDialog::CreateUntitled);
    EXPECT_EQ(PathOf(m_java->CreateJavaFile(Variant(), Variant())), u"Untitled"_s);
    EXPECT_FALSE(QFile::exists(Path(u"src/Later.java"_s)));
}

TEST_F(CreateJavaFile, LeavesTheFileToTheScriptsFunctionWhenItGivesOne)
{
    // The reference keeps the function alive after the call, so its recorded arguments can be
    // read.
    DispatchRef<RecordingFunction> function(new RecordingFunction);
    Answer(u"Given"_s, 1);
    const Variant made = m_java->CreateJavaFile(Variant(DispatchPtr(function)), Variant());
    EXPECT_EQ(PathOf(made), Path(u"src/Given.java"_s));
    ASSERT_EQ(function->calls.size(), 4) << "the file, the package, the class and the template";
    // The package is empty because the file lies in the root folder. The fourth argument, the
    // template, is only counted.
    EXPECT_EQ(function->calls.mid(0, 3),
        QStringList({ u"file "_s + Path(u"src/Given.java"_s), QString(), u"Given"_s }));
    EXPECT_FALSE(QFile::exists(Path(u"src/Given.java"_s))) << "the function makes the file";

    // An error returned by the script's function reaches the caller as an exception and is not
    // swallowed as an empty result.
    function->fails = true;
    Answer(u"Failing"_s, 1);
    EXPECT_ANY_THROW(m_java->CreateJavaFile(Variant(DispatchPtr(function)), Variant()));
}
