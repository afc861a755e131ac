#include "editor/EditorScriptLinks.h"

#include "base/ScriptArguments.h"
#include "platform/automation/Dispatch.h"

namespace {

ScriptGlobalReader& GlobalReader()
{
    static ScriptGlobalReader reader;
    return reader;
}

MenuObjectFactory& MenuFactory()
{
    static MenuObjectFactory factory;
    return factory;
}

KeywordContextRunner& KeywordRunner()
{
    static KeywordContextRunner runner;
    return runner;
}

RangeObjectFactory& RangeFactory()
{
    static RangeObjectFactory factory;
    return factory;
}

} // namespace

void SetRangeObjectFactory(RangeObjectFactory factory)
{
    RangeFactory() = std::move(factory);
}

platform::DispatchPtr MakeRangeObject(CTextPos start, CTextPos end)
{
    return RangeFactory() ? RangeFactory()(start, end) : platform::DispatchPtr();
}

static TagObjectFactory& TagFactory()
{
    static TagObjectFactory factory;
    return factory;
}

void SetTagObjectFactory(TagObjectFactory factory)
{
    TagFactory() = std::move(factory);
}

platform::DispatchPtr MakeTagObject(CSyntaxTag* tag)
{
    return TagFactory() && tag ? TagFactory()(tag) : platform::DispatchPtr();
}

void SetKeywordContextRunner(KeywordContextRunner runner)
{
    KeywordRunner() = std::move(runner);
}

bool RunKeywordContext(QStringView word, int colorClass)
{
    return KeywordRunner() && KeywordRunner()(word, colorClass);
}

void SetScriptGlobalReader(ScriptGlobalReader reader)
{
    GlobalReader() = std::move(reader);
}

platform::DispatchPtr ScriptGlobalObject(const QString& name)
{
    return GlobalReader() ? GlobalReader()(name) : platform::DispatchPtr();
}

void SetMenuObjectFactory(MenuObjectFactory factory)
{
    MenuFactory() = std::move(factory);
}

platform::DispatchPtr MenuScriptObject(QMenu* menu, const QString& commandTable)
{
    return MenuFactory() ? MenuFactory()(menu, commandTable) : platform::DispatchPtr();
}

QString DispatchPropertyText(platform::Dispatch* object, const QString& name)
{
    if (!object)
        return {};
    const std::optional<platform::DispId> id = object->GetIdOfName(name);
    if (!id)
        return {};
    platform::DispParams params;
    platform::Variant result;
    if (object->Invoke(*id, platform::DISPATCH_PROPERTYGET, params, &result, nullptr) != platform::S_OK)
        return {};
    return VariantToString(result);
}
