/*
 * Builds one file dialog for both opening and saving, runs it and applies the answer. The sorted
 * list of kinds is turned into filters, one of which is preselected, and the same index later
 * leads from the chosen filter back to its kind. Opening goes on to load the picked files from
 * here, while saving only hands a path back to the caller. The last chosen filter extension lives
 * in the manager and steers the folder and preselection of later prompts. A replaceable answerer,
 * shared by the whole process, can stand in for the user.
 */
#include "base/FileChoosers.h"
#include "base/FileNames.h"
#include "documents/DocManager.h"
#include "documents/DocumentSettings.h"
#include "documents/FileDialogs.h"
#include "documents/FileState.h"
#include "documents/SourceDoc.h"
#include "documents/TemplateKinds.h"
#include "documents/WaitCursor.h"
#include "platform/ModalDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

using namespace Qt::StringLiterals;

// The document manager's Open and Save As dialogs: a filter per kind in
// alphabetical order with the last chosen one preselected, the initial folder
// per purpose, and a panel under the standard controls with the conversion
// choices (Open: "None" or "Spaces to tabs" and "Open Read Only"; Save: "None"
// or "Tabs to spaces" and the line-end format). Choices take effect only when
// the dialog is accepted.

namespace {

// Holds the one answerer in a function static, built on first use. The reference lets the setter
// replace it and the prompt test it for emptiness.
CLanternDocManager::FileDialogAnswerer& Answerer()
{
    static CLanternDocManager::FileDialogAnswerer answerer;
    return answerer;
}

QString TitleText(CLanternDocManager::PromptTitle title)
{
    switch (title) {
    case CLanternDocManager::PromptTitle::Open:
        return u"Open"_s;
    case CLanternDocManager::PromptTitle::SaveCopy:
        return u"Save Copy As"_s;
    default:
        return u"Save As"_s;
    }
}

QComboBox* AddChoice(QGridLayout* grid, QWidget* owner, const QString& labelId, const QString& label,
    const QString& comboId, const QStringList& items, int current)
{
    // Read once before anything is added: the label makes the grid grow, so a second rowCount()
    // would put the combo box one row lower.
    const int row = grid->rowCount();
    auto* text = new QLabel(label, owner);
    text->setObjectName(labelId);
    auto* combo = new QComboBox(owner);
    combo->setObjectName(comboId);
    combo->addItems(items);
    combo->setCurrentIndex(current);
    text->setBuddy(combo);
    grid->addWidget(text, row, 0);
    grid->addWidget(combo, row, 1);
    return combo;
}

} // namespace

// Applies to every manager, and an empty answerer brings back the modal dialog.
void CLanternDocManager::SetFileDialogAnswerer(FileDialogAnswerer answerer)
{
    Answerer() = std::move(answerer);
}

// The list is built on demand and returned unchanged while it holds anything, so later changes to
// m_templates show only after m_sortedTemplates has been emptied. Its pointers are borrowed from
// m_templates, which keeps ownership.
const std::vector<CMultiDocTemplate*>& CLanternDocManager::SortedTemplates()
{
    if (!m_sortedTemplates.empty())
        return m_sortedTemplates;
    for (const auto& docTemplate : m_templates) {
        if (!dynamic_cast<CWorkspaceTemplate*>(docTemplate.get())
            && !dynamic_cast<CWebBrowserMultiDocTemplate*>(docTemplate.get()))
            m_sortedTemplates.push_back(docTemplate.get());
    }
    // Stable, so kinds whose names differ only in case stay in the order of m_templates.
    std::stable_sort(
        m_sortedTemplates.begin(), m_sortedTemplates.end(), [](CMultiDocTemplate* a, CMultiDocTemplate* b) {
            return a->FilterName().compare(b->FilterName(), Qt::CaseInsensitive) < 0;
        });
    return m_sortedTemplates;
}

// Turns a kind's extension list into filter text, or gives nothing for a kind without a filter
// name. With the name "Web" and ".htm;.html", opening gives "Web (*.htm *.html)"; saving cuts at
// the semicolon and gives "Web (*.htm)" with default extension "htm".
std::optional<CLanternDocManager::DialogFilter> CLanternDocManager::FilterEntry(
    CMultiDocTemplate* docTemplate, bool openDialog)
{
    QString extension = docTemplate->FilterExtension();
    if (!openDialog) {
        // A Save dialog appends one extension: the first pattern's.
        for (const QChar stop : QStringView(u" #%;/\\*")) {
            if (const qsizetype at = extension.indexOf(stop); at >= 0)
                extension.truncate(at);
        }
        if (!extension.startsWith(u'.'))
            extension.prepend(u'.');
    }
    const QString name = docTemplate->FilterName();
    if (name.isEmpty())
        return std::nullopt;
    // Qt reads the patterns from the filter's last bracket and shows only the name.
    QStringList patterns;
    for (QString pattern : extension.split(u';', Qt::SkipEmptyParts)) {
        pattern = pattern.trimmed();
        if (!pattern.startsWith(u'*'))
            pattern.prepend(u'*');
        patterns << pattern;
    }
    // An empty list still needs a pattern, so the filter then matches all files.
    if (patterns.isEmpty())
        patterns << u"*"_s;
    DialogFilter filter;
    filter.text = name + u" ("_s + patterns.join(u' ') + u')';
    filter.defaultExtension = extension.startsWith(u'.') ? extension.mid(1) : extension;
    filter.docTemplate = docTemplate;
    return filter;
}

bool CLanternDocManager::DoPromptFileName(
    QString& fileName, PromptTitle title, bool openDialog, CMultiDocTemplate* docTemplate)
{
    return DoPromptFileNameEx(fileName, title, openDialog, false, docTemplate, QString(), QString());
}

// fileName goes in as the suggestion and comes out as the chosen path; it is assigned only after
// acceptance, so a false return leaves the caller's name alone.
bool CLanternDocManager::DoPromptFileNameEx(QString& fileName, PromptTitle title, bool openDialog,
    bool multiSelect, CMultiDocTemplate* docTemplate, const QString& initialFolder, const QString& extension)
{
    CDocumentSettings& settings = DocumentSettings();
    // Null for an empty name, or when no open source document has that name; the line-end choice
    // then falls back to the settings.
    auto* remembered = dynamic_cast<CSourceDoc*>(fileName.isEmpty() ? nullptr : FindOpenDocument(fileName));

    // ---- the initial folder ----
    QString folder;
    // The first source that applies wins: the caller's existing folder, the existing file's script
    // default or own folder, the folder for a new name, the folder for the given kind, and last
    // the one for the filter chosen before.
    if (::IsExistingFolder(initialFolder)) {
        folder = initialFolder;
    } else if (IsExistingFile(fileName)) {
        if (!GetScriptDefaultFolder(folder, u"save as"_s, fileName))
            folder = QFileInfo(fileName).absolutePath();
    } else if (!fileName.isEmpty()) {
        GetDialogInitialFolder(fileName, folder, u"save file"_s);
    } else if (docTemplate) {
        GetDialogInitialFolder(docTemplate->FilterExtension(), folder, u"save file"_s);
    } else {
        const CMultiDocTemplate* last = FindDocTemplate(m_lastFilterExtension);
        GetDialogInitialFolder(last ? last->FilterExtension() : u".*"_s, folder, u"open file"_s);
    }

    // ---- the filters ----
    std::vector<DialogFilter> filters;
    int defaultIndex = -1;
    QString defaultExtension;
    for (CMultiDocTemplate* candidate : SortedTemplates()) {
        // Saving leaves out kinds without a kind name, unless it is the very kind being saved.
        if (!openDialog && candidate != docTemplate && candidate->KindName().isEmpty())
            continue;
        std::optional<DialogFilter> entry = FilterEntry(candidate, openDialog);
        if (!entry)
            continue;
        const bool isGiven = candidate == docTemplate;
        const bool isLast
            = candidate->FilterExtension().compare(m_lastFilterExtension, Qt::CaseInsensitive) == 0;
        // The given kind beats the remembered one in either order: remembered at 1 and given at 4
        // moves the default from 1 to 4, and given at 1 keeps a remembered 4 out. The index is
        // taken before the push, so skipped kinds don't shift it.
        if (isGiven || (isLast && defaultIndex < 0)) {
            defaultIndex = int(filters.size());
            defaultExtension = entry->defaultExtension;
        }
        filters.push_back(*entry);
    }
    filters.push_back({ u"All Files (*)"_s, QString(), nullptr });
    const int allFilesIndex = int(filters.size()) - 1;
    // "All Files" is last and has no kind; it is selected on request or when nothing matched.
    const int selectedIndex = extension == u".*" || defaultIndex < 0 ? allFilesIndex : defaultIndex;

    // ---- the dialog ----
    QString name;
    if (!openDialog && !fileName.isEmpty()) {
        name = fileName;
        // The case is fixed on the full path first, then the folder part is dropped.
        FixFileNameCase(name);
        name = QFileInfo(name).fileName();
    }
    platform::ModalDialog<CEditorFileDialog> dialog(
        openDialog, openDialog ? QString() : defaultExtension, QString(), QApplication::activeWindow());
    dialog->setWindowTitle(TitleText(title));
    dialog->setObjectName(openDialog ? u"OpenDialog"_s : u"SaveDialog"_s);
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    QStringList texts;
    for (const DialogFilter& filter : filters)
        texts << filter.text;
    dialog->setNameFilters(texts);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->selectNameFilter(texts.at(selectedIndex));
    if (openDialog)
        dialog->setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    else if (!name.isEmpty())
        dialog->selectFile(name);

    // ---- the panel of conversion choices ----
    QComboBox* conversion = nullptr;
    // A control pointer that stays null means the control was not built, and its setting is then
    // left untouched.
    QComboBox* format = nullptr;
    QCheckBox* readOnly = nullptr;
    const bool web = dynamic_cast<CWebBrowserMultiDocTemplate*>(docTemplate)
        || dynamic_cast<CWebEditMultiDocTemplate*>(docTemplate);
    // The panel needs the grid layout of Qt's own dialog; without one, or for web kinds, the
    // dialog runs without these choices.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()); grid && !web) {
        if (openDialog) {
            conversion = AddChoice(grid, dialog.get(), u"1430"_s, u"Conversion:"_s, u"1154"_s,
                { u"None"_s, u"Spaces to tabs"_s }, settings.openConversion ? 1 : 0);
            readOnly = new QCheckBox(u"Open Read Only"_s, dialog.get());
            readOnly->setObjectName(u"1361"_s);
            grid->addWidget(readOnly, grid->rowCount(), 1);
        } else {
            conversion = AddChoice(grid, dialog.get(), u"1430"_s, u"Conversion:"_s, u"1156"_s,
                { u"None"_s, u"Tabs to spaces"_s }, settings.saveConversion ? 1 : 0);
            // The clamp keeps a stored value inside the three items: 5 selects 2 and -1 selects 0.
            const int lineEnd = remembered ? remembered->GetLineEndMode() : settings.lineEndFormat;
            format = AddChoice(grid, dialog.get(), u"1431"_s, u"Format:"_s, u"1155"_s,
                { u"Windows (cr/lf)"_s, u"Unix (lf)"_s, u"Macintosh (cr)"_s }, std::clamp(lineEnd, 0, 2));
        }
    }

    // The answerer gets the fully built dialog, and its result replaces that of exec().
    const bool accepted = Answerer() ? Answerer()(*dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted || dialog->selectedFiles().isEmpty())
        return false;
    // Choices take effect only now: a cancelled dialog changes nothing.
    if (conversion) {
        if (openDialog)
            settings.openConversion = conversion->currentIndex() == 1;
        else
            settings.saveConversion = conversion->currentIndex() == 1;
    }
    if (format)
        settings.lineEndFormat = format->currentIndex();
    if (readOnly)
        settings.openReadOnly = readOnly->isChecked();

    // Saving ends here: nothing is written and the remembered filter stays as it was.
    if (!openDialog) {
        fileName = dialog->selectedFiles().constFirst();
        return true;
    }
    // The dialog answers the filter as it shows it: without its patterns.
    const QString shown = dialog->selectedNameFilter();
    int chosen = -1;
    for (int i = 0; i < int(texts.size()) && chosen < 0; ++i) {
        const QString& text = texts.at(i);
        // The last " (" is used because a name may hold brackets itself: "C (old) (*.c)" is shown
        // as "C (old)". When two kinds show the same name, the first one wins.
        if (text == shown || text.left(text.lastIndexOf(u" ("_s)) == shown)
            chosen = i;
    }
    const CMultiDocTemplate* chosenTemplate
        = chosen >= 0 ? filters[std::size_t(chosen)].docTemplate : nullptr;
    // "All Files" and an unmatched filter are both remembered as ".*".
    m_lastFilterExtension = chosenTemplate ? chosenTemplate->FilterExtension() : u".*"_s;
    CWaitCursor waitCursor(true);
    for (QString path : dialog->selectedFiles()) {
        FixFileNameCase(path);
        if (readOnly && readOnly->isChecked()) {
            // The extension is passed with its dot, ".txt" for "notes.txt", and a lone dot stands
            // for a name without one.
            const qsizetype dot = FindFileExtension(path);
            OpenFileAs(path, dot >= 0 ? path.mid(dot) : u"."_s, true);
        } else {
            OpenDocumentFileEx(path);
        }
        fileName = path;
    }
    // True says that the dialog was accepted; the results of the open calls are not looked at.
    // After several files, fileName holds the last one.
    return true;
}
