/*
 * Keeps the user's settings for the JDK tools in the profile and runs the dialogs that change
 * them. A fixed table describes the tools, and each tool's key is the prefix of its profile
 * entries, as in "CompileToolPath". ConfigureJavaTool fills the dialog from the profile, and
 * writes back after the user accepts.
 */
#include "java/editor/JavaToolSettings.h"

#include "java/classes/ExtraClassPaths.h"
#include "java/classes/JdkLocation.h"
#include "java/editor/ClasspathsDialog.h"
#include "java/editor/JavaToolDialog.h"
#include "platform/Profile.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The table lives as long as the program, so the span and pointers handed out from it stay valid.
// The last value decides between the plain dialog and the run dialog.
constexpr CJavaTool Tools[] = {
    { u"Compile", u"Configure Compile Tool", u"javac", false },
    { u"Run", u"Configure Run Tool", u"java", true },
    { u"Debug", u"Configure Debug Tool", u"jdb", true },
};

constexpr QStringView Section = u"Java";

QString PathKey(const CJavaTool& tool)
{
    return tool.key.toString() + u"ToolPath"_s;
}

QString OptionsKey(const CJavaTool& tool)
{
    return tool.key.toString() + u"ToolOptions"_s;
}

QString ParametersKey(const CJavaTool& tool)
{
    return tool.key.toString() + u"ToolParameters"_s;
}

// The profile reads a value wholly in quotes without them; one more pair
// keeps options such as "-Dname=a b" as the user typed them.
void WriteOptions(platform::Profile& profile, const CJavaTool& tool, const QString& options)
{
    const QString text = options.trimmed();
    // At least two characters are needed, so a lone quote is not taken for a quoted text. A typed
    // "a b" with its quotes is written with a second pair around it, and reading takes off just
    // the outer one.
    const bool quoted
        = text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front();
    profile.WriteString(Section, OptionsKey(tool), quoted ? u'"' + text + u'"' : text);
}

// The program's parameters may take several lines, which a profile value
// cannot hold: they are kept as their UTF-8 bytes.
QString ProgramParameters(const platform::Profile& profile, const CJavaTool& tool)
{
    return QString::fromUtf8(profile.GetBinary(Section, ParametersKey(tool)).value_or(QByteArray()));
}

QString DefaultToolPath(const CJavaTool& tool)
{
    const QString home = FindJdkHome();
    return home.isEmpty() ? tool.program.toString() : home + u"/bin/"_s + tool.program.toString();
}

} // namespace

std::span<const CJavaTool> JavaTools()
{
    return Tools;
}

QString JavaToolPath(const platform::Profile& profile, const CJavaTool& tool)
{
    // An empty stored path counts as none, so clearing the path in the dialog brings the default
    // back.
    const QString configured = profile.GetString(Section, PathKey(tool));
    return configured.isEmpty() ? DefaultToolPath(tool) : configured;
}

const CJavaTool* FindJavaTool(QStringView key)
{
    for (const CJavaTool& tool : Tools) {
        if (tool.key == key)
            return &tool;
    }
    return nullptr;
}

QString JavaToolParameters(const platform::Profile& profile, const CJavaTool& tool)
{
    QString parameters = ProgramParameters(profile, tool);
    // The pair "\r\n" is replaced first so that it gives one blank; replacing the single
    // characters first would give two.
    return parameters.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
}

QString JavaToolOptions(const platform::Profile& profile, const CJavaTool& tool)
{
    return profile.GetString(Section, OptionsKey(tool));
}

bool ConfigureJavaTool(QWidget* owner, platform::Profile& profile, const CJavaTool& tool)
{
    const QString helpFolder = profile.GetString(Section, u"JavaHelpFolder");
    std::unique_ptr<CJavaToolDialog> dialog;
    // A second, non-owning pointer to the same dialog, needed to reach the run dialog's own field
    // after the owner is held as the base type. Null for tools that run no program.
    CJavaRunDialog* runDialog = nullptr;
    if (tool.runsProgram) {
        auto made = std::make_unique<CJavaRunDialog>(tool.title.toString(), helpFolder, owner);
        runDialog = made.get();
        runDialog->applicationParameters = ProgramParameters(profile, tool);
        dialog = std::move(made);
    } else {
        dialog = std::make_unique<CJavaToolDialog>(tool.title.toString(), helpFolder, owner);
    }
    const QString path = JavaToolPath(profile, tool);
    dialog->toolPath = path;
    dialog->customOptions = JavaToolOptions(profile, tool);
    dialog->generatedParameters = u"<generated when tool is run>"_s;
    // The generated text is a placeholder here and is not written to the profile.
    dialog->generatedReadOnly = true;
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // An untouched default is not stored, so it goes on following the JDK that is found.
    if (dialog->toolPath != path)
        profile.WriteString(Section, PathKey(tool), dialog->toolPath);
    WriteOptions(profile, tool, dialog->customOptions);
    if (runDialog)
        profile.WriteBinary(Section, ParametersKey(tool), runDialog->applicationParameters.toUtf8());
    return true;
}

bool EditExtraClassPaths(QWidget* owner, platform::Profile& profile)
{
    CClasspathsDialog dialog(ExtraClassPaths(), owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    StoreExtraClassPaths(profile, dialog.ClassPaths());
    return true;
}
