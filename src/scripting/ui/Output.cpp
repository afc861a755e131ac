/*
 * Gives scripts one object for writing to and steering output, bound to a named output tab, to a
 * document's view, or to neither, when the default output is meant. OpenOutputTab chooses the
 * binding from a name, and the other members branch on it. A null from Tab() is therefore
 * ambiguous: under Binding::Tab it means that the tab is gone and the call must do nothing, so
 * members test the binding along with the pointer. Written text passes through NormalizeLineEnds
 * to WriteText, and work on widgets runs through OnUi.
 */
#include "scripting/ui/Output.h"

#include "base/FolderLayout.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "documents/OpenDocumentRequests.h"
#include "platform/PathHelpers.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/editor/EditorViewLink.h"
#include "scripting/ui/UiThread.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXOutput::classCXOutput { "CXOutput", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXOutput> };
static const RegisterRuntimeClass registerOutput(CXOutput::classCXOutput);

const MemberTable& CXOutput::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXOutput::GetProcessLines, &CXOutput::SetProcessLines>(u"processLines"),
        ReadOnlyProperty<&CXOutput::GetType>(u"type"),
        ReadOnlyProperty<&CXOutput::GetCount>(u"count"),
        Property<&CXOutput::GetAutoActivate, &CXOutput::SetAutoActivate>(u"autoActivate"),
        Property<&CXOutput::GetAutoShow, &CXOutput::SetAutoShow>(u"autoShow"),
        Method<&CXOutput::WriteLine>(u"writeLine"),
        Method<&CXOutput::Write>(u"write"),
        Method<&CXOutput::WriteMessage>(u"writeMessage"),
        Method<&CXOutput::SetOnClickHandler>(u"setOnClickHandler"),
        Method<&CXOutput::GetEditor>(u"getEditor"),
        Method<&CXOutput::SetActive>(u"setActive"),
        Method<&CXOutput::GoToError>(u"goToError"),
        Method<&CXOutput::GetClientData>(u"getClientData"),
        Method<&CXOutput::Clear>(u"clear"),
    };
    return table;
}

// Turns each line break, whether "\r\n", "\r" or "\n", into "\r\n": "a\nb\r\nc\r" becomes
// "a\r\nb\r\nc\r\n". Pairs already there are kept whole, so normalizing twice changes nothing.
QString CXOutput::NormalizeLineEnds(const QString& text)
{
    QString result;
    result.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            result += u"\r\n"_s;
            // Steps over the "\n" of the pair, which would otherwise count as a second break.
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            result += u"\r\n"_s;
        } else {
            result += c;
        }
    }
    return result;
}

COutputEdit* CXOutput::Tab() const
{
    return m_binding == Binding::Tab ? m_tab.data() : nullptr;
}

// Falls back on the default output only for an unbound object. An object whose tab has gone gets
// null, not somebody else's output.
COutputEdit* CXOutput::TabOrDefault() const
{
    if (m_binding == Binding::None)
        return COutputSink::Default() ? COutputSink::Default()->GetEdit() : nullptr;
    return Tab();
}

void CXOutput::OpenOutputTab(bool flag, QString name)
{
    m_writeFlag = flag;
    QString local;
    // If the network path has no local form, the name stays as it was given.
    if (name.size() > 1 && PathHelpers::StartsWithTwoSeparators(name) && UncPathToLocalPath(name, local))
        name = local;
    if (name.isEmpty())
        name = u"Results"_s;
    // A name without ':', '\\' or '/' is a tab's, anything else a document's path: "Results" is
    // looked up among the tabs, "C:\\a.txt" is opened.
    const bool tabName = !name.contains(u':') && !name.contains(u'\\') && !name.contains(u'/');
    CDocumentView* view = nullptr;
    bool opened = false;
    OnUi([&] {
        if (!HasMainFrame())
            return;
        if (tabName) {
            // For a tab the flag serves only to choose activation below; later writes to the tab
            // go out with the flag off.
            m_writeFlag = false;
            if (COutputEdit* tab = MainFrameRequests().FindOutputTab(&name)) {
                m_binding = Binding::Tab;
                m_tab = tab;
                // Hands over a choice made on this object before it had a tab; from here on the
                // tab's own setting counts.
                tab->m_autoActivate = m_autoActivate;
                // The keyboard stays where it is.
                if (flag)
                    MainFrameRequests().ActivateOutputWindow(false, tab);
            }
            return;
        }
        if (CDocument* document = MainFrameRequests().OpenDocument(true, name)) {
            opened = true;
            view = FirstViewOfDocument(document);
        }
    });
    // Tab names end here, found or not. If none was found the binding stays as it was, and no
    // trace is written.
    if (m_binding == Binding::Tab || (tabName && !opened))
        return;
    if (view) {
        m_editor = EditorObjectOfLiveView(view);
        if (m_editor)
            m_binding = Binding::View;
    } else if (!opened && IsTraceScripts()) {
        WriteOutputText(
            u"Trace: Host::openEditor(\""_s + name + u"\") - invalid path\r\n"_s, OUTPUT_APPEND_TEXT);
    }
}

void CXOutput::SetProcessLines(bool on)
{
    OnUi([&] {
        m_processLines = on;
        if (COutputEdit* tab = Tab())
            tab->m_processLines = on;
    });
}

std::int32_t CXOutput::GetCount()
{
    int count = 0;
    OnUi([&] { count = GetOutputLineCount(Tab()); });
    return count;
}

bool CXOutput::GetAutoActivate()
{
    bool on = false;
    OnUi([&] {
        COutputEdit* tab = Tab();
        // A live tab's setting wins over the object's copy, which is only used while there is no
        // tab.
        on = tab ? tab->m_autoActivate : m_autoActivate;
    });
    return on;
}

void CXOutput::SetAutoActivate(bool on)
{
    OnUi([&] {
        m_autoActivate = on;
        if (COutputEdit* tab = Tab())
            tab->m_autoActivate = on;
    });
}

bool CXOutput::GetAutoShow()
{
    bool on = false;
    OnUi([&] {
        // Unlike autoActivate this has no copy in the object, so without a live tab it reads as
        // false and setting it does nothing.
        if (COutputEdit* tab = Tab())
            on = tab->m_autoShow;
    });
    return on;
}

void CXOutput::SetAutoShow(bool on)
{
    OnUi([&] {
        if (COutputEdit* tab = Tab())
            tab->m_autoShow = on;
    });
}

void CXOutput::WriteText(const QString& text)
{
    OnUi([&] {
        switch (m_binding) {
        case Binding::None:
            WriteOutputText(text, OUTPUT_APPEND_TEXT, nullptr, 1);
            break;
        case Binding::View:
            WriteOutputText(text, OUTPUT_APPEND_TEXT, nullptr, m_writeFlag ? 1 : 0);
            break;
        case Binding::Tab:
            // A tab the user closed takes nothing.
            if (COutputEdit* tab = Tab())
                WriteOutputText(text, OUTPUT_APPEND_TEXT, tab, m_writeFlag ? 1 : 0);
            break;
        }
    });
}

void CXOutput::WriteLine(QString text)
{
    // The closing line end is added after normalizing: "a\nb" is written as "a\r\nb\r\n".
    WriteText(NormalizeLineEnds(text) + u"\r\n"_s);
}

void CXOutput::Write(QString text)
{
    WriteText(NormalizeLineEnds(text));
}

void CXOutput::WriteMessage(QString file, std::int32_t line, QString message)
{
    OnUi([&] {
        COutputEdit* tab = Tab();
        if (m_binding == Binding::Tab && !tab)
            return;
        // The "?" applies to the whole "||" expression: an unbound object always passes 1, a bound
        // one passes its write flag, as in WriteText.
        const int flag = m_binding == Binding::None || m_writeFlag ? 1 : 0;
        ReportFileLineMessage(message, line + 1, file, OUTPUT_APPEND_LINE, tab, flag);
    });
}

bool CXOutput::SetOnClickHandler(QString path)
{
    // An empty path skips the search and is passed on as it is. A path that does not exist as
    // given is tried under the tools folder, and if it is missing there too the handler in use
    // stays unchanged.
    if (!path.isEmpty() && !QFileInfo::exists(path)) {
        QString inTools = GetToolsFolder();
        // Adds the separator only when the path has none of its own, so "a.js" and "/a.js" lead to
        // the same file.
        if (!path.startsWith(u'\\') && !path.startsWith(u'/'))
            inTools += u'/';
        inTools += path;
        if (!QFileInfo::exists(inTools))
            return false;
        path = inTools;
    }
    OnUi([&] {
        if (COutputEdit* tab = Tab())
            tab->m_clickHandler = path;
        // The handler is set on the main frame as well as on the tab, so the call has an effect
        // for an object without a tab too.
        if (HasMainFrame())
            MainFrameRequests().SetOutputClickHandler(path);
    });
    return true;
}

Variant CXOutput::GetEditor()
{
    if (m_binding == Binding::View)
        return m_editor ? Variant(DispatchPtr(m_editor)) : Variant();
    DispatchRef<CXEditor> editor;
    OnUi([&] {
        if (COutputEdit* edit = TabOrDefault())
            editor = EditorObjectOfLiveView(edit);
    });
    return editor ? Variant(DispatchPtr(editor)) : Variant();
}

void CXOutput::SetActive()
{
    OnUi([&] {
        // An object bound to a document's view has no output tab to bring forward, so the call
        // does nothing.
        if (m_binding == Binding::View || !HasMainFrame())
            return;
        COutputEdit* tab = Tab();
        if (m_binding == Binding::Tab && !tab)
            return;
        MainFrameRequests().ActivateOutput(tab);
    });
}

Variant CXOutput::GoToError(Variant forward)
{
    const bool next = VariantToBool(forward, true);
    bool moved = false;
    OnUi([&] {
        if (m_binding == Binding::View || !HasMainFrame())
            return;
        COutputEdit* tab = Tab();
        if (m_binding == Binding::Tab && !tab)
            return;
        // The tab may be null here, but only for an unbound object. When no move is attempted the
        // script gets FALSE.
        moved = MainFrameRequests().GoToOutputError(next, tab);
    });
    return Variant(moved);
}

Variant CXOutput::GetClientData(std::int32_t line)
{
    // The part of the line behind its data offset: what was typed after the
    // output on it. An editor's object asks its editor; a tab object whose
    // tab is gone has no line.
    if (m_binding == Binding::View)
        return m_editor ? m_editor->GetClientData(line) : Variant();
    std::optional<QString> text;
    OnUi([&] {
        if (COutputEdit* edit = TabOrDefault())
            text = EditorViewLink::GetLineClientData(*edit, line);
    });
    // The optional keeps two cases apart: a line with empty data answers an empty string, a failed
    // lookup answers an empty Variant.
    return text ? Variant(*text) : Variant();
}

void CXOutput::Clear(Variant activate)
{
    const bool bringForward = VariantToBool(activate, true);
    OnUi([&] {
        COutputEdit* tab = Tab();
        // Without this test a closed tab would reach ClearOutputText as null, just as an unbound
        // object does.
        if (m_binding == Binding::Tab && !tab)
            return;
        ClearOutputText(tab, 1, bringForward ? 1 : 0);
    });
}
