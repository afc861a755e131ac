#include "scripting/objects/ScriptObjects.h"

#include "base/ScriptArguments.h"
#include "scripthost/ScriptSite.h"
#include "scripting/objects/Application.h"
#include "scripting/objects/ApplicationEvents.h"
#include "scripting/objects/Array.h"
#include "scripting/objects/Association.h"
#include "scripting/objects/Bookmark.h"
#include "scripting/objects/Breakpoint.h"
#include "scripting/objects/Browser.h"
#include "scripting/objects/Document.h"
#include "scripting/objects/DtdReader.h"
#include "scripting/objects/Editor.h"
#include "scripting/objects/File.h"
#include "scripting/objects/FileUtilities.h"
#include "scripting/objects/FindParameters.h"
#include "scripting/objects/Host.h"
#include "scripting/objects/HostWindowMessages.h"
#include "scripting/objects/HtmlUtilities.h"
#include "scripting/objects/List.h"
#include "scripting/objects/Map.h"
#include "scripting/objects/MapFile.h"
#include "scripting/objects/MapFileStore.h"
#include "scripting/objects/ObjectFactories.h"
#include "scripting/objects/PointRect.h"
#include "scripting/objects/Preferences.h"
#include "scripting/objects/Project.h"
#include "scripting/objects/Range.h"
#include "scripting/objects/ScriptGlobals.h"
#include "scripting/objects/Token.h"
#include "scripting/objects/XmlDom.h"

using namespace platform;

void RegisterScriptValueClasses()
{
    for (const RuntimeClass* valueClass : { &CXList::classCXList, &CXPosition::classCXPosition,
             &CXMap::classCXMap, &CXMapFile::classCXMapFile, &CXAssociation::classCXAssociation,
             &CXArray::classCXArray, &CXHost::classCXHost, &CXRange::classCXRange, &CXPoint::classCXPoint,
             &CXBookmark::classCXBookmark, &CXEditor::classCXEditor, &CXToken::classCXToken,
             &CXBreakpoint::classCXBreakpoint, &CXFile::classCXFile, &CXDocument::classCXDocument })
        RegisterStoredValueClass(*valueClass);
}

void RegisterScriptObjects()
{
    RegisterScriptValueClasses();
    EnableScheduledCalls();
    SetFileObjectMaker([](const QString& path) { return DispatchPtr(new CXFile(path)); });
    LinkProjectScriptObjects();
    CScriptSite::SetSharedObject(QStringLiteral("Application"), DispatchPtr(new CXApplication));
    CScriptSite::SetSharedObject(QStringLiteral("File"), DispatchPtr(new CXFileUtilities));
    CScriptSite::SetSharedObject(QStringLiteral("XML"), DispatchPtr(new CXHtmlUtilities));
    CScriptSite::SetSharedObject(QStringLiteral("Browser"), DispatchPtr(new CXBrowser));
    RegisterXmlDocumentClasses();
    InitScriptObjectsUiThread();
}

void FreeScriptObjectTables()
{
    SaveFindParameters();
    FreeScriptEventTables();
    FreeScriptEditorCache();
    FreePreferenceMaps();
    FreeMapFileStore();
    FreeScriptGlobalTable();
    FreeDtdCache();
}
