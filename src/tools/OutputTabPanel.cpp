/*
 * Builds the dock widget that holds the output tabs and finds, creates and activates its pages.
 * The constructor makes the fixed tabs through CreatePage, which FindOrCreateTab also uses for a
 * new name, so a page has its file bound and loaded before it joins the tabs. RecordEditorWindows
 * notes in a profile which pages have editor windows, and ReopenEditorWindows brings those back.
 * Load and save messages are gathered in lists for the caller.
 */
#include "tools/OutputTabPanel.h"

#include "platform/Profile.h"
#include "tools/OutputDoc.h"
#include "tools/OutputEditPanel.h"
#include "tools/OutputSink.h"

#include <QApplication>
#include <QFileInfo>
#include <QTabWidget>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr auto ActiveTabName = u"$Active";
constexpr auto OutputSection = u"Output";

// A tab name becomes part of a file name: one that could leave the Output
// folder (a separator, "." or "..") gets a tab without a file.
bool IsSafeFileName(const QString& name)
{
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/')
        && !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace

COutputTabPanel::COutputTabPanel(const QString& outputFolder, QWidget* parent)
    : QDockWidget(tr("Output Panel"), parent)
    , m_outputFolder(outputFolder)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(u"Output Panel"_s);
    setWindowTitle(u"Output Panel"_s);
    m_tabs->setObjectName(u"OutputTabs"_s);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    setWidget(m_tabs);
    for (const QString& title : FixedTabTitles()) {
        COutputEdit* edit = CreatePage(TabFilePath(title), title);
        // Only the first fixed title, "Results", gets the sink; the later pages find it already
        // made.
        if (!m_sink)
            m_sink = std::make_unique<COutputSink>(edit);
    }
    m_tabs->setCurrentIndex(0);
}

COutputTabPanel::~COutputTabPanel() = default;

const QStringList& COutputTabPanel::FixedTabTitles()
{
    static const QStringList titles
        = { u"Results"_s, u"Build"_s, u"Debug"_s, u"Find In Files 1"_s, u"Find In Files 2"_s };
    return titles;
}

QString COutputTabPanel::TabFilePath(const QString& name) const
{
    // An empty path marks a tab without a file, and the window records skip such a tab. With
    // folder "Out", the name "Build" gives "Out/Build.output".
    if (m_outputFolder.isEmpty() || !IsSafeFileName(name))
        return {};
    return m_outputFolder + u'/' + name + u".output"_s;
}

COutputEditPanel* COutputTabPanel::CreatePage(const QString& path, const QString& title)
{
    auto* edit = new COutputEditPanel(m_tabs);
    // Counted before addTab, so the first page is number 1, the same number ControlId gives it at
    // that place.
    edit->setObjectName(u"OutputTab%1"_s.arg(m_tabs->count() + 1));
    edit->BindFile(path);
    const QString message = edit->LoadFile();
    if (!message.isEmpty())
        m_loadMessages << message;
    m_tabs->addTab(edit, title);
    ReopenEditorWindow(edit);
    return edit;
}

void COutputTabPanel::ReopenEditorWindows(const platform::Profile& profile)
{
    // The pointer is kept so that tabs created later reopen their windows too; the profile must
    // therefore outlive any later CreatePage call.
    m_reopenProfile = &profile;
    for (int i = 0; i < m_tabs->count(); ++i)
        ReopenEditorWindow(Page(i));
}

void COutputTabPanel::ReopenEditorWindow(COutputEditPanel* page) const
{
    const QString path = page->FilePath();
    if (!m_reopenProfile || path.isEmpty() || page->HasEditorWindows())
        return;
    // Only the presence of a non-empty entry counts. The window opens on the page's own file, not
    // on the stored path.
    if (!m_reopenProfile->GetString(OutputSection, QFileInfo(path).fileName()).isEmpty())
        page->OpenEditorWindow();
}

void COutputTabPanel::RecordEditorWindows(platform::Profile& profile) const
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        const COutputEditPanel* page = Page(i);
        const QString path = page->FilePath();
        if (path.isEmpty())
            continue;
        const QString key = QFileInfo(path).fileName();
        if (page->HasEditorWindows())
            profile.WriteString(OutputSection, key, path);
        else
            profile.DeleteKey(OutputSection, key);
    }
}

COutputEdit* COutputTabPanel::FindOrCreateTab(const QString& name)
{
    if (name.compare(ActiveTabName, Qt::CaseInsensitive) == 0)
        return GetActiveTabWindow();
    // Titles match without regard to case, so "build" finds "Build", and the first match wins. An
    // unknown name gets a new page, which is not brought to the front here.
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabText(i).compare(name, Qt::CaseInsensitive) == 0)
            return Page(i);
    }
    return CreatePage(TabFilePath(name), name);
}

void COutputTabPanel::ActivateOutputWindow(bool focus, COutputEdit* edit)
{
    if (!edit) {
        if (focus && GetActiveTabWindow())
            GetActiveTabWindow()->TakeFocus();
        return;
    }
    const int index = m_tabs->indexOf(edit);
    if (index >= 0 && index != m_tabs->currentIndex()) {
        // Remembered before the switch, because changing the current page can move the keyboard
        // focus. Without a focus request it goes back to where the user was typing.
        QWidget* focused = QApplication::focusWidget();
        m_tabs->setCurrentIndex(index);
        if (focus)
            edit->TakeFocus();
        else if (focused)
            focused->setFocus();
        return;
    }
    if (focus)
        edit->TakeFocus();
}

bool COutputTabPanel::IsActiveTabWindow(const COutputEdit* edit) const
{
    return GetActiveTabWindow() == edit;
}

COutputEdit* COutputTabPanel::GetActiveTabWindow() const
{
    return qobject_cast<COutputEdit*>(m_tabs->currentWidget());
}

QString COutputTabPanel::GetActiveTabTitle() const
{
    const int index = m_tabs->currentIndex();
    return index < 0 ? QString() : m_tabs->tabText(index);
}

void COutputTabPanel::ClearActiveTab()
{
    COutputEdit* edit = GetActiveTabWindow();
    // An already empty text is left alone, so its write and insert counts are not reset either.
    if (edit && edit->OutputText() && !edit->OutputText()->IsEmpty())
        edit->ClearOutput();
}

int COutputTabPanel::PageCount() const
{
    return m_tabs->count();
}

COutputEditPanel* COutputTabPanel::Page(int index) const
{
    return qobject_cast<COutputEditPanel*>(m_tabs->widget(index));
}

int COutputTabPanel::ControlId(const COutputEdit* edit) const
{
    const int index = m_tabs->indexOf(const_cast<COutputEdit*>(edit));
    // Zero is kept for an edit that is not a page here, so the first tab answers 1. The number
    // follows the tab's current place.
    return index < 0 ? 0 : index + 1;
}

bool COutputTabPanel::HasPage(const COutputEdit* edit) const
{
    return edit && m_tabs->indexOf(const_cast<COutputEdit*>(edit)) >= 0;
}

QStringList COutputTabPanel::SaveAllPages() const
{
    QStringList messages;
    for (int i = 0; i < m_tabs->count(); ++i) {
        // A message from one page does not stop the loop; the remaining pages are still saved.
        const QString message = Page(i)->SaveIfAutoSaved();
        if (!message.isEmpty())
            messages << message;
    }
    return messages;
}

QStringList COutputTabPanel::TakeLoadMessages()
{
    // Hands the list over and leaves an empty one, so a load message is delivered once.
    return std::exchange(m_loadMessages, {});
}
