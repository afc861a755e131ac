// Tools > Java: a new Java class in a package of the project, the
// additional class paths and the JDK tools' paths and options; Debug for the
// active Java file (JavaFileCommands.h); and Help > Java, whichever view is active.

#include "app/IdeApp.h"
#include "app/JavaFileCommands.h"
#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "java/editor/JavaSourceEdit.h"
#include "java/editor/JavaToolSettings.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "workspace/project/NewJavaFileDialog.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int JavaToolCommands[]
    = { cmd::ConfigureJavaCompileTool, cmd::ConfigureJavaRunTool, cmd::ConfigureJavaDebugTool };

// "Create Untitled": a new Java document made by the chosen template.
void NewUntitledJavaFile(CLanternDocManager& documents, const QString& templateName)
{
    auto* java = dynamic_cast<CEditorMultiDocTemplate*>(documents.TemplateForExtension(u".java"_s));
    if (!java)
        return;
    if (templateName.isEmpty()
        || !documents.RunCreateScripts(java, java->KindName() + u" - "_s + templateName))
        java->OpenDocumentFileEx(QString(), {});
}

// "Create File": the class's file, made from the chosen template (a file
// that exists is replaced only when the user agreed) and opened.
void NewJavaFile(QWidget* owner, CLanternDocManager* documents)
{
    const std::optional<CNewJavaFileAnswer> answer = AskForNewJavaFile(owner);
    if (!answer || !documents)
        return;
    if (answer->untitled) {
        NewUntitledJavaFile(*documents, answer->templateName);
        return;
    }
    if (const platform::FileResult made = CreateNewJavaFile(*answer); !made) {
        platform::DoMessageBox(made.message, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    documents->OpenDocumentFileEx(answer->fullPath);
}

} // namespace

void CIdeApp::RegisterJavaCommands()
{
    RegisterJavaFileCommands(m_appCommands, m_profile);
    m_appCommands.On(cmd::NewJavaFile, [this] { NewJavaFile(m_mainFrame.get(), m_docManager.get()); });
    m_appCommands.On(
        cmd::HelpJava, RunJavaHelp, [](platform::CmdUI& ui) { ui.Enable(JavaHelpScript().has_value()); });
    m_appCommands.On(cmd::JavaClasspaths, [this] { EditExtraClassPaths(m_mainFrame.get(), m_profile); });
    const std::span<const CJavaTool> tools = JavaTools();
    for (std::size_t n = 0; n < tools.size() && n < std::size(JavaToolCommands); ++n) {
        const CJavaTool& tool = tools[n];
        m_appCommands.On(
            JavaToolCommands[n], [this, &tool] { ConfigureJavaTool(m_mainFrame.get(), m_profile, tool); });
    }
}
