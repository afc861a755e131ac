/*
 * Shows one script breakpoint in a modal form and writes the widgets back to it only when OK is
 * pressed, so Cancel leaves it as it was. Remove works at once on the marker and the breakpoint
 * table and ends the run with its own result code. Both paths can call a function in the
 * debugger's handler script with the breakpoint as argument, and the order matters: an update is
 * told after the setters have run, a removal before the breakpoint is unregistered.
 */
#include "scripting/ui/BreakpointDialog.h"

#include "base/DocumentRequestRecords.h"
#include "base/FileChoosers.h"
#include "base/FolderLayout.h"
#include "debuggers/ProgramCounterMarker.h"
#include "editor/EditorFoldCommands.h"
#include "scripthost/BreakpointTable.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/markers/Breakpoint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QPushButton* NamedButton(QWidget* owner, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, owner);
    button->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and the focused one would
    // then take Enter. With this off, Enter goes to OK, the button set as default.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* NamedCheckBox(QWidget* owner, const QString& name, const QString& text, bool checked)
{
    auto* box = new QCheckBox(text, owner);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

} // namespace

// The fields start from the breakpoint's current values, except Edit Handler, which starts clear:
// it asks for the script to be opened once and is not stored in the breakpoint.
CBreakpointDialog::CBreakpointDialog(QWidget* owner, CXBreakpoint& breakpoint)
    : QDialog(owner)
    , m_breakpoint(breakpoint)
    , m_handler(new QLineEdit(breakpoint.GetScriptHandler(), this))
    , m_useHandler(NamedCheckBox(this, u"UseHandler"_s, u"Use Handler"_s, breakpoint.GetUseHandler()))
    , m_count(new QLineEdit(QString::number(breakpoint.GetCount()), this))
    , m_editHandler(NamedCheckBox(this, u"EditHandler"_s, u"Edit Handler"_s, false))
    , m_active(NamedCheckBox(this, u"Active"_s, u"Active"_s, breakpoint.GetActive()))
{
    setObjectName(u"Breakpoint"_s);
    setWindowTitle(u"Breakpoint"_s);
    m_handler->setObjectName(u"Handler"_s);
    m_handler->setCursorPosition(m_handler->text().size());
    m_count->setObjectName(u"Count"_s);
    m_count->setAlignment(Qt::AlignRight);
    // Refuses letters, a minus sign and numbers above INT_MAX, but the field can still be emptied;
    // accept() then stores 0, which is what toInt() gives for empty text.
    m_count->setValidator(new QIntValidator(0, INT_MAX, m_count));
    QPushButton* choose = NamedButton(this, u"Choose"_s, u"..."_s);
    QPushButton* remove = NamedButton(this, u"Remove"_s, u"Remove"_s);
    QPushButton* ok = NamedButton(this, u"OK"_s, u"OK"_s);
    QPushButton* cancel = NamedButton(this, u"Cancel"_s, u"Cancel"_s);
    ok->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"Breakpoint handler:"_s, this), 0, 0, 1, 4);
    grid->addWidget(m_handler, 1, 0, 1, 3);
    grid->addWidget(choose, 1, 3);
    grid->addWidget(m_useHandler, 2, 0);
    grid->addWidget(new QLabel(u"Count:"_s, this), 2, 1, Qt::AlignRight);
    grid->addWidget(m_count, 2, 2, 1, 2);
    grid->addWidget(m_editHandler, 3, 0);
    grid->addWidget(m_active, 4, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 5, 0, 1, 4);

    // The handler text was set before the signal is connected below, so the first enabling of the
    // check boxes has to be asked for here.
    HandlerEdited();
    connect(m_handler, &QLineEdit::textChanged, this, &CBreakpointDialog::HandlerEdited);
    connect(choose, &QPushButton::clicked, this, &CBreakpointDialog::ChooseHandler);
    connect(remove, &QPushButton::clicked, this, &CBreakpointDialog::Remove);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Changes only whether the boxes can be clicked. A ticked box stays ticked when the path is
// emptied, which is why accept() tests the path again before opening it.
void CBreakpointDialog::HandlerEdited()
{
    const bool hasHandler = !m_handler->text().isEmpty();
    m_useHandler->setEnabled(hasHandler);
    m_editHandler->setEnabled(hasHandler);
}

void CBreakpointDialog::ChooseHandler()
{
    QString path;
    if (!PromptForFiles(u"Select a script file to handle this breakpoint"_s, u"*.script"_s, path,
            GetToolsFolder() + u"/Java/JDK/Debugger/BreakpointHandlers"_s, u"choose file"_s))
        return;
    // A changed text fires textChanged, so HandlerEdited() has enabled Use Handler by the time it
    // is ticked below.
    m_handler->setText(path);
    m_handler->setCursorPosition(path.size());
    m_useHandler->setChecked(true);
}

void CBreakpointDialog::accept()
{
    m_breakpoint.SetUseHandler(m_useHandler->isChecked());
    // Compared before SetActive() overwrites the old state. Unticking Active on an active
    // breakpoint gives true; changing just the count from 1 to 5 gives false, and the debugger is
    // not called.
    const bool activeChanged = m_active->isChecked() != m_breakpoint.GetActive();
    if (activeChanged)
        m_breakpoint.SetActive(m_active->isChecked());
    m_breakpoint.SetScriptHandler(m_handler->text());
    m_breakpoint.SetCount(m_count->text().toInt());
    // The script gets the live object, so this waits until the handler and count are stored too.
    if (activeChanged)
        TellDebugger(u"updateBreakpointHandler"_s, u"UpdateBreakpoint"_s);
    QDialog::accept();
    if (m_editHandler->isChecked() && !m_handler->text().isEmpty())
        OpenFileInEditor(m_handler->text(), COpenOptions());
}

// Finds the table entry that holds this very object, comparing addresses, and removes it by its
// key. If the path has no table, or no matching entry still has a marker line, nothing changes and
// the dialog stays open.
void CBreakpointDialog::Remove()
{
    const QString path = m_breakpoint.GetPath();
    const std::optional<BreakpointMap> entries = GetBreakpointMap(path);
    if (!entries)
        return;
    // The loop walks a local map, so unregistering an entry below does not disturb the iteration.
    for (auto entry = entries->cbegin(); entry != entries->cend(); ++entry) {
        if (entry.value()->BreakpointObject().get() != &m_breakpoint || !NamedMarkerLine(path, entry.key()))
            continue;
        TellDebugger(u"clearBreakpointHandler"_s, u"ClearBreakpoint"_s);
        RemoveNamedMarker(path, entry.key());
        UnregisterBreakpoint(path, entry.key());
        // Ends the run without passing through accept(), so edits still in the fields are not
        // written to the breakpoint.
        done(Removed);
    }
}

void CBreakpointDialog::TellDebugger(const QString& handlerName, const QString& functionName)
{
    const QString script = CEditorFoldCommands::DebuggerHandlerScript(handlerName);
    if (script.isEmpty())
        return;
    const platform::Variant breakpoint { platform::DispatchPtr(&m_breakpoint) };
    InvokeScriptFunction(functionName, script, nullptr, &breakpoint);
}
