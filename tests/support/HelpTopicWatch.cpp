/*
 * Points the program's Tools and Documents at a temporary folder holding the help hook, and
 * records the pages sent to OpenUrl until destruction publishes the earlier layout again.
 */
#include "support/HelpTopicWatch.h"

#include "app/ProgramLinks.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/ScriptObjects.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

CHelpTopicWatch::CHelpTopicWatch()
{
    RegisterScriptEngines();
    RegisterScriptObjects();
    WireProgramLinks();
    const QString hook = u"EventHandlers/Help/onProcessTargetList.script"_s;
    QDir(m_folder.path()).mkpath(u"Tools/EventHandlers/Help"_s);
    QFile::copy(testsupport::BinaryDir() + u"/Tools/"_s + hook, m_folder.filePath(u"Tools/"_s + hook));
    // Read before Publish replaces it, since the destructor puts this layout back.
    m_previous = CFolderLayout::Current();
    CFolderLayout layout = m_previous;
    layout.tools = m_folder.filePath(u"Tools"_s);
    layout.documents = m_folder.filePath(u"Documents"_s);
    CFolderLayout::Publish(layout);
}

CHelpTopicWatch::~CHelpTopicWatch()
{
    // The temporary folder still exists here; m_folder is removed only after this body.
    DeleteAllScriptCacheEntries();
    CFolderLayout::Publish(m_previous);
}

QStringList CHelpTopicWatch::Topics() const
{
    std::lock_guard guard(m_lock);
    return m_topics;
}

CDocumentView* CHelpTopicWatch::OpenUrl(const QString* page, const QString*)
{
    std::lock_guard guard(m_lock);
    // Keeps what follows the last slash: "help/newFileDialog.html" becomes "newFileDialog.html"; a
    // null page adds an empty string.
    m_topics << (page ? page->section(u'/', -1) : QString());
    return nullptr;
}
