/*
 * Runs and compiles generator templates for scripts. A preview binds a template's path and an
 * output editor to a new CXCALContext and starts the generator script on a thread of that
 * context's site. Parsing compiles template text either on its own, returning the program, or
 * inside a context passed by the script, whose site then takes the program. The remaining members
 * make such contexts or do nothing.
 */
#include "base/ScriptArguments.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptSite.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/cal/CalContext.h"
#include "scripting/objects/editor/Editor.h"

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// Null for a value that is no object or an object of another class, so callers need just one test.
CXEditor* EditorOf(const Variant& value)
{
    const Variant& resolved = value.Resolved();
    return resolved.BaseType() == VT_DISPATCH ? dynamic_cast<CXEditor*>(resolved.DispatchValue()) : nullptr;
}

} // namespace

Variant CXApplication::CompileGenerator(QString, Variant, Variant)
{
    return {}; // does nothing
}

// The generator script runs on a worker thread of the context's own site
// with the context as its argument; the preview fills the output editor
// as the template's program writes.
Variant CXApplication::PreviewGenerator(
    Variant templateEditor, Variant outputEditor, Variant scriptPath, Variant)
{
    const QString generator = VariantToText(QString(), scriptPath);
    CXEditor* source = EditorOf(templateEditor);
    CXEditor* output = EditorOf(outputEditor);
    if (!source || !output)
        return {};
    const QString templatePath = source->GetPath();
    DispatchRef<CXCALContext> context(new CXCALContext(templatePath));
    // The generator learns which template to generate from.
    context->SetSourcePath(templatePath);
    // Compiler and output are set up before the script starts, because it runs on another thread
    // once RunFunctionOnThread is called.
    context->PushCompiler(0);
    context->PushEditorOutput(*output, 0);
    // Drops the cached copy, so that the preview uses the generator as it is now.
    InvalidateCachedScript(generator);
    if (context->Site().LoadScriptFile(generator))
        context->Site().RunFunctionOnThread(u"Generate"_s, { Variant(DispatchPtr(context)) });
    return Variant(QString(u""_s));
}

Variant CXApplication::ParseGenerator(QString templateText, Variant context)
{
    const Variant& value = context.Resolved();
    auto* owner
        = value.BaseType() == VT_DISPATCH ? dynamic_cast<CXCALContext*>(value.DispatchValue()) : nullptr;
    // Without a context a temporary compiler does the work and the program text is the result, or
    // empty if none came out.
    if (!owner) {
        CCALCompiler compiler(0, nullptr);
        const QString program = compiler.CompileCodeText(templateText);
        return program.isEmpty() ? Variant() : Variant(program);
    }
    const QString program = owner->PushCompiler(0).CompileCodeText(templateText);
    // The program goes to the context's site only if there is one and an engine is connected; the
    // caller gets an empty Variant either way.
    if (!program.isEmpty() && owner->Site().ConnectedEngine())
        owner->Site().ParseText(program);
    // Balances the PushCompiler above, also when nothing was parsed.
    owner->PopCompiler();
    return {};
}

Variant CXApplication::NewGeneratorContext()
{
    return Variant(DispatchPtr(new CXCALContext()));
}

Variant CXApplication::NewCALContext(Variant sourcePath)
{
    return Variant(DispatchPtr(new CXCALContext(VariantToText(QString(), sourcePath))));
}
