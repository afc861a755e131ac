/*
 * Connects the script object classes to the rest of the program at start-up and releases their
 * shared tables at the end. Start-up registers the classes that stored values may hold, installs
 * the maker of file objects and publishes one shared object under each global name. The clean-up
 * saves the find settings and then frees the caches and stores one by one.
 */
#include "scripting/objects/ScriptObjects.h"

#include "base/ScriptArguments.h"
#include "scripthost/ScriptSite.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/application/ApplicationEvents.h"
#include "scripting/objects/documents/Document.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/editor/CSharpUtilities.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/FindParameters.h"
#include "scripting/objects/files/FileUtilities.h"
#include "scripting/objects/files/Project.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/links/ObjectFactories.h"
#include "scripting/objects/markers/Bookmark.h"
#include "scripting/objects/markers/Breakpoint.h"
#include "scripting/objects/markup/DtdTokenLists.h"
#include "scripting/objects/markup/XmlDom.h"
#include "scripting/objects/stores/IndexFileStore.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/objects/stores/MapFile.h"
#include "scripting/objects/values/Array.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/PointRect.h"
#include "scripting/objects/values/Range.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "scripting/objects/values/Token.h"
#include "scripting/objects/web/Browser.h"
#include "scripting/objects/web/HtmlUtilities.h"
#include "stores/MapFileStore.h"
#include "stores/PreferenceMaps.h"

using namespace platform;

void RegisterScriptValueClasses()
{
    // A new class that stored values should be able to hold has to be added to this list. The
    // table keeps to addresses of static class descriptions, so no object is created here.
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
    // From here on MakeFileObject returns a new CXFile for each call instead of null. The lambda
    // captures nothing, so it can outlive this function.
    SetFileObjectMaker([](const QString& path) { return DispatchPtr(new CXFile(path)); });
    LinkProjectScriptObjects();
    CScriptSite::SetSharedObject(QStringLiteral("Application"), DispatchPtr(new CXApplication));
    // The script name and the class differ: "File" is the one shared utilities object, while a
    // CXFile for a particular path comes from the maker set above. In the same way "XML" names the
    // CXHtmlUtilities object.
    CScriptSite::SetSharedObject(QStringLiteral("File"), DispatchPtr(new CXFileUtilities));
    CScriptSite::SetSharedObject(QStringLiteral("CSharp"), DispatchPtr(new CXCSharpUtilities));
    CScriptSite::SetSharedObject(QStringLiteral("XML"), DispatchPtr(new CXHtmlUtilities));
    CScriptSite::SetSharedObject(QStringLiteral("Browser"), DispatchPtr(new CXBrowser));
    RegisterXmlDocumentClasses();
    InitScriptObjectsUiThread();
}

void FreeScriptObjectTables()
{
    // Saving comes first, while every table freed below is still in place; a new step that reads
    // one of them belongs before the call that frees it.
    SaveFindParameters();
    FreeScriptEventTables();
    FreeScriptEditorCache();
    CPreferenceMaps::Free();
    FreeMapFileStore();
    FreeIndexFileStore();
    FreeScriptGlobalTable();
    FreeDtdCache();
}
