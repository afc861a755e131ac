/*
 * Shows the stops of one debugged VM and turns the user's choices into commands for its threads.
 * ShowEvent handles each stop: it settles the current thread, refills the thread and group lists
 * and has RefreshFrame bring the stack list and the variable tree up to date. The buttons then
 * step, run, break or kill, and m_running bars a further step until the next stop. The three lists
 * each have a vector beside them whose entry belongs to the row of the same index, so both must
 * change together. The session is held weakly and may be gone when a button is pressed.
 */
#include "debuggers/msj/MSJDebuggerDialog.h"

#include "base/SoundPlayer.h"
#include "debuggers/msj/MSJDebugProcess.h"
#include "debuggers/msj/MSJSourceLines.h"
#include "debuggers/msj/MSJVariableTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// A list that tells when the user opens it, so that it can fill itself first.
class CDropDownList final : public QComboBox {
public:
    CDropDownList(const QString& id, QWidget* parent)
        : QComboBox(parent)
    {
        setObjectName(id);
    }
    // May stay empty, as for the stack list, whose rows are made at each stop. Where set, it runs
    // before the popup is laid out, so the popup opens with the new rows.
    std::function<void()> onDropDown;

    void showPopup() override
    {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

// Returns the widget in its own type, so that it can be made, named and stored in one expression.
template <class T> T* Named(T* widget, const QString& id)
{
    widget->setObjectName(id);
    return widget;
}

// A name as a list shows it: the text, or "Current" when there is none.
QString ShownName(const std::optional<QString>& name)
{
    return name && !name->isEmpty() ? *name : u"Current"_s;
}

// The kind Thread, the number 2 and the name main give "Thread 2 - main"; a missing or empty name
// gives "Thread 2".
QString NumberedName(const QString& kind, int number, const std::optional<QString>& name)
{
    return name && !name->isEmpty() ? u"%1 %2 - %3"_s.arg(kind).arg(number).arg(*name)
                                    : u"%1 %2"_s.arg(kind).arg(number);
}

// The stack list's text of a frame: "Class.method", or the method alone
// when its class cannot be had; nothing when the method cannot.
std::optional<QString> FrameText(IVmStackFrame& frame)
{
    const std::shared_ptr<IVmContainerObject> methodObject = frame.MethodObject();
    const VmFieldPtr method = methodObject ? methodObject->Type() : nullptr;
    if (!method)
        return std::nullopt;
    const std::shared_ptr<IVmClassField> owner = method->ContainingClass();
    const std::optional<QString> className = owner ? owner->Name() : std::nullopt;
    // A method without a name counts as an empty text, so its frame still gets a row.
    const QString methodName = method->Name().value_or(QString());
    return className ? *className + u'.' + methodName : methodName;
}

// Fetches the whole enumeration in one call; a null enumerator counts as an empty one.
template <class T> std::vector<T> AllOf(const std::shared_ptr<IVmEnumerator<T>>& items)
{
    return items ? items->Next(items->Count()) : std::vector<T>();
}

} // namespace

// The session is held weakly so that the window does not keep it alive, and because it can end
// while the window still waits for its deletion.
CMSJDebuggerDialog::CMSJDebuggerDialog(CXMSJDebugProcess& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session.weak_from_this())
{
    setObjectName(u"220"_s);
    setWindowTitle(u"MSJ Debugger"_s);
    setModal(false);
    BuildControls();
    show();
}

CMSJDebuggerDialog::~CMSJDebuggerDialog() = default;

void CMSJDebuggerDialog::BuildControls()
{
    auto* layout = new QGridLayout(this);
    auto* threads = new CDropDownList(u"1212"_s, this);
    // Threads and groups are fetched when the user opens the list, so the rows show those that
    // exist at that moment; a stop puts in one row only.
    threads->onDropDown = [this] { OnThreadListDropDown(); };
    auto* groups = new CDropDownList(u"1214"_s, this);
    groups->onDropDown = [this] { OnGroupListDropDown(); };
    m_threadList = threads;
    m_groupList = groups;
    m_stackList = new CDropDownList(u"1211"_s, this);
    layout->addWidget(new QLabel(u"Thread:"_s, this), 0, 0);
    layout->addWidget(m_threadList, 0, 1, 1, 2);
    layout->addWidget(new QLabel(u"Group"_s, this), 0, 3);
    layout->addWidget(m_groupList, 0, 4, 1, 3);
    layout->addWidget(new QLabel(u"Stack:"_s, this), 1, 0);
    layout->addWidget(m_stackList, 1, 1, 1, 6);

    // The value controls are made and laid out here, then handed to the variable tree together; of
    // these this class keeps only the status label.
    CMSJValueControls controls;
    controls.tree = Named(new QTreeWidget(this), u"1042"_s);
    controls.tree->setHeaderHidden(true);
    controls.chr = Named(new QRadioButton(u"Chr"_s, this), u"1220"_s);
    controls.dec = Named(new QRadioButton(u"Dec"_s, this), u"1219"_s);
    controls.hex = Named(new QRadioButton(u"Hex"_s, this), u"1218"_s);
    controls.value = Named(new QPlainTextEdit(this), u"1202"_s);
    controls.value->setReadOnly(true);
    controls.index = Named(new QLineEdit(this), u"1217"_s);
    controls.index->setValidator(new QIntValidator(0, 32767, controls.index));
    controls.spin = Named(new QSpinBox(this), u"1216"_s);
    // The same range as the validator of the index field, so both accept the same indices.
    controls.spin->setRange(0, 32767);
    controls.multiple = Named(new QCheckBox(u"Mul"_s, this), u"1221"_s);
    controls.status = m_status = Named(new QLabel(this), u"1105"_s);
    layout->addWidget(new QLabel(u"Items:"_s, this), 2, 0);
    layout->addWidget(new QLabel(u"Value:"_s, this), 2, 3);
    layout->addWidget(controls.chr, 2, 4);
    layout->addWidget(controls.dec, 2, 5);
    layout->addWidget(controls.hex, 2, 6);
    layout->addWidget(controls.tree, 3, 0, 4, 3);
    layout->addWidget(controls.value, 3, 3, 1, 4);
    layout->addWidget(new QLabel(u"Index:"_s, this), 4, 3);
    layout->addWidget(controls.index, 4, 4);
    layout->addWidget(controls.spin, 4, 5);
    layout->addWidget(controls.multiple, 4, 6);

    m_stepOutButton = Named(new QPushButton(u"Step Out"_s, this), u"1204"_s);
    m_stepInButton = Named(new QPushButton(u"Step In"_s, this), u"1203"_s);
    m_breakButton = Named(new QPushButton(u"Break"_s, this), u"1207"_s);
    m_stepButton = Named(new QPushButton(u"Step"_s, this), u"1201"_s);
    m_goButton = Named(new QPushButton(u"Go"_s, this), u"1205"_s);
    m_killButton = Named(new QPushButton(u"Kill"_s, this), u"2"_s);
    // Push buttons in a QDialog are auto-default, so Enter in the index field would otherwise
    // press one of them.
    for (QPushButton* button :
        { m_stepOutButton, m_stepInButton, m_breakButton, m_stepButton, m_goButton, m_killButton })
        button->setAutoDefault(false);
    layout->addWidget(m_stepOutButton, 5, 4);
    layout->addWidget(m_stepInButton, 5, 5);
    layout->addWidget(m_breakButton, 5, 6);
    layout->addWidget(m_stepButton, 6, 4);
    layout->addWidget(m_goButton, 6, 5);
    layout->addWidget(m_killButton, 6, 6);
    layout->addWidget(m_status, 7, 0, 1, 7);
    m_variables = new CMSJVariableTree(controls, this);

    connect(m_stepButton, &QPushButton::clicked, this, [this] { OnStep(false); });
    connect(m_stepInButton, &QPushButton::clicked, this, [this] { OnStep(true); });
    connect(m_stepOutButton, &QPushButton::clicked, this, &CMSJDebuggerDialog::OnStepOut);
    connect(m_goButton, &QPushButton::clicked, this, &CMSJDebuggerDialog::OnGo);
    connect(m_breakButton, &QPushButton::clicked, this, &CMSJDebuggerDialog::OnBreak);
    connect(m_killButton, &QPushButton::clicked, this, &CMSJDebuggerDialog::OnKill);
    // QComboBox emits activated for the user's choice only, so refilling the lists or setting
    // their index in code does not call these handlers.
    connect(m_threadList, &QComboBox::activated, this, &CMSJDebuggerDialog::OnThreadChosen);
    connect(m_groupList, &QComboBox::activated, this, &CMSJDebuggerDialog::OnGroupChosen);
    connect(m_stackList, &QComboBox::activated, this, &CMSJDebuggerDialog::OnFrameChosen);
}

void CMSJDebuggerDialog::SetStatus(const QString& text)
{
    m_status->setText(text);
}

void CMSJDebuggerDialog::ShowEvent(const QString& caption, const VmThreadPtr& thread)
{
    m_variables->NextEvent();
    m_frameChanged = false;
    m_running = false;
    if (!caption.isEmpty())
        SetStatus(caption);
    // The variables shown belong to the old thread, so the frame counts as changed. Clearing the
    // thread lets the next block take the new one just as at the first event.
    if (m_currentThread && m_currentThread != thread) {
        m_currentThread.reset();
        m_frameChanged = true;
    }
    if (!m_currentThread) {
        m_currentThread = thread;
        m_frameChanged = true;
    }
    // The thread is not tested for null here; the session's Show turns such events away before
    // calling.
    FillListsForEvent(*thread);
    m_variables->DisableValueControlsWithoutSelection();
    if (m_currentThread) {
        // While the program is stopped there is nothing to break into, so Break goes off and the
        // commands that let the thread run come on.
        SetRunningButtons(false, true);
        RefreshFrame();
    }
    // Tested first because showNormal would also shrink a window the user has maximized.
    if (isMinimized() || isHidden())
        showNormal();
}

void CMSJDebuggerDialog::FillListsForEvent(IVmThread& thread)
{
    m_groupList->clear();
    m_groupEntries.clear();
    m_threadList->clear();
    m_threadEntries.clear();
    m_threadList->addItem(ShownName(thread.Name()));
    // The null entry stands for the event's own thread: OnThreadChosen ignores the row, which
    // leaves the current thread as it is.
    m_threadEntries.push_back(nullptr);
    m_threadList->setCurrentIndex(0);
    const VmGroupPtr group = thread.Group();
    if (!group) {
        m_groupList->addItem(u"No groups defined"_s);
        m_groupEntries.push_back(nullptr);
    } else if (const std::optional<QString> name = group->Name()) {
        m_groupList->addItem(ShownName(name));
        // Choosing this row sets m_currentGroup to null, and the thread list then falls back on
        // the current thread's group.
        m_groupEntries.push_back(nullptr);
    }
    m_groupList->setCurrentIndex(0);
}

// Brings the stack list and the variables to the current thread's innermost frame; m_currentThread
// must be set. With no frame remembered everything is new, with another frame object the stack is
// rebuilt, and with the same object the list is left as it is.
void CMSJDebuggerDialog::RefreshFrame()
{
    const std::shared_ptr<IVmStackFrame> frame = m_currentThread->CurrentFrame();
    if (frame && !m_currentFrame) {
        m_currentFrame = frame;
        m_frameChanged = true;
        RebuildStackList(frame);
    } else if (frame && frame != m_currentFrame) {
        const QString shownBefore = m_stackList->currentText();
        m_currentFrame = frame;
        RebuildStackList(frame);
        // Another frame object may still be the same method, so the text decides: a step inside
        // Main.run keeps the tree's items, a step into Main.load clears them. The text compared is
        // that of the row chosen before, so having looked at a caller counts as a change too.
        if (m_stackList->itemText(0) != shownBefore)
            m_frameChanged = true;
    }
    m_stackList->setCurrentIndex(0);
    // A changed frame starts with an empty tree. Otherwise the frame is filled over the items
    // already there and the stale ones are removed afterwards, so the tree is not built anew at
    // each step.
    if (m_frameChanged)
        m_variables->DeleteAllItems();
    if (m_currentFrame)
        m_variables->FillFromFrame(*m_currentFrame);
    if (!m_frameChanged)
        m_variables->DeleteStaleItems();
    m_variables->ShowSelected();
}

void CMSJDebuggerDialog::RebuildStackList(const std::shared_ptr<IVmStackFrame>& frame)
{
    m_stackList->clear();
    m_frameEntries.clear();
    for (std::shared_ptr<IVmStackFrame> walk = frame; walk; walk = walk->CallingFrame()) {
        // The walk starts at the innermost frame, so row 0 is the current one. A frame without a
        // text is left out of both the list and the vector, which keeps their indices equal.
        if (const std::optional<QString> text = FrameText(*walk)) {
            m_stackList->addItem(*text);
            m_frameEntries.push_back(walk);
        }
    }
}

// Lets go of every thread, group and frame the window holds. As no current thread is left, the
// next ShowEvent starts as if it were the first.
void CMSJDebuggerDialog::ResetState()
{
    m_variables->ResetTypeCache();
    m_stackList->clear();
    m_frameEntries.clear();
    m_groupList->clear();
    m_groupEntries.clear();
    m_threadList->clear();
    m_threadEntries.clear();
    m_variables->DeleteAllItems();
    m_currentFrame.reset();
    m_currentGroup.reset();
    m_currentThread.reset();
}

void CMSJDebuggerDialog::CloseWindow()
{
    ResetState();
    hide();
    // Deletion waits until control is back in the event loop, so code further up the call chain
    // that still uses the window does not lose it in mid-call.
    deleteLater();
}

// QDialog comes here for Escape and for the title bar's close button. The base method is not
// called, so the window stays up until the session closes it.
void CMSJDebuggerDialog::reject()
{
    OnKill();
}

void CMSJDebuggerDialog::SetRunningButtons(bool breakOn, bool stepsOn)
{
    // Kill is not among these buttons, so it stays usable while the program runs.
    m_breakButton->setEnabled(breakOn);
    for (QPushButton* button : { m_goButton, m_stepButton, m_stepOutButton, m_stepInButton })
        button->setEnabled(stepsOn);
}

bool CMSJDebuggerDialog::BeepWhileRunning()
{
    if (m_running)
        CSoundPlayer::Instance().Beep();
    return m_running;
}

void CMSJDebuggerDialog::OnStep(bool into)
{
    if (BeepWhileRunning() || !m_currentThread)
        return;
    SetStatus(into ? u"Step In"_s : u"Step"_s);
    // Set before the thread is let go, because ShowEvent clears it at the stop that follows.
    m_running = true;
    StepOverLine(into);
}

// Asks the thread to run through the code range of its present source line, so that one click
// moves by a line and not by a single instruction. The frame is asked for anew, so the step starts
// where the thread stands even if the user is looking at a caller.
void CMSJDebuggerDialog::StepOverLine(bool into)
{
    const std::shared_ptr<IVmStackFrame> frame = m_currentThread->CurrentFrame();
    const std::shared_ptr<IVmContainerObject> methodObject = frame ? frame->MethodObject() : nullptr;
    const auto method
        = std::dynamic_pointer_cast<IVmMethodField>(methodObject ? methodObject->Type() : nullptr);
    const std::optional<std::uint16_t> position = frame ? frame->CodePosition() : std::nullopt;
    if (!method || !position)
        return;
    const auto range = LineStepRange(SortedLineTable(*method), *position);
    if (!range)
        return;
    if (into)
        m_currentThread->RangeStepIn(range->first, range->second);
    else
        m_currentThread->RangeStep(range->first, range->second);
}

void CMSJDebuggerDialog::OnStepOut()
{
    if (BeepWhileRunning() || !m_currentThread)
        return;
    SetStatus(u"Step Out"_s);
    m_running = true;
    m_currentThread->StepOut();
}

void CMSJDebuggerDialog::OnGo()
{
    if (!m_currentThread)
        return;
    SetStatus(u"Executing"_s);
    m_running = true;
    // A running program can be broken into but not stepped; ShowEvent switches the buttons back at
    // the next stop.
    SetRunningButtons(true, false);
    m_currentThread->Go();
}

void CMSJDebuggerDialog::OnBreak()
{
    const std::shared_ptr<CXMSJDebugProcess> session = m_session.lock();
    IVmProcess* process = session ? session->Process() : nullptr;
    SetStatus(u"Stopping all threads"_s);
    if (process)
        process->Break();
    // The running program has its break request, so the button goes off until the next stop and
    // the request is not repeated by hand.
    if (m_running) {
        m_breakButton->setEnabled(false);
        return;
    }
    // The thread is stopped, so it is let go to let the break take effect; m_running keeps the
    // steps off meanwhile.
    if (m_currentThread) {
        m_running = true;
        m_currentThread->Go();
    }
    m_killButton->setEnabled(true);
    SetRunningButtons(false, false);
}

void CMSJDebuggerDialog::OnKill()
{
    SetStatus(u"Killing process"_s);
    const std::shared_ptr<CXMSJDebugProcess> session = m_session.lock();
    // The kill is asked for once. Another click, or an attempt to close the window meanwhile,
    // changes only the status text.
    if (m_killing || !session)
        return;
    m_killing = true;
    // Set before the thread runs on, because the session reads it at its next event and would
    // otherwise show that event as an ordinary stop.
    session->RequestKill();
    // A stopped thread reaches no further event, so it has to be let go first.
    if (!m_running && m_currentThread) {
        m_running = true;
        m_currentThread->Go();
    }
    // The session ends at its next event; a program blocked in native code
    // (asleep, waiting for input) sends none of its own, so a break brings
    // one at once.
    if (IVmProcess* process = session->Process())
        process->Break();
}

void CMSJDebuggerDialog::OnThreadListDropDown()
{
    // The event's thread stays first; the entries of an earlier drop-down go.
    while (m_threadList->count() > 1) {
        // Row and entry go in pairs, which keeps the list and its vector the same length.
        m_threadList->removeItem(m_threadList->count() - 1);
        m_threadEntries.pop_back();
    }
    // A group chosen in the group list comes first; without one the current thread's own group is
    // listed.
    VmGroupPtr group = m_currentGroup;
    if (!group && m_currentThread)
        group = m_currentThread->Group();
    if (!group)
        return;
    int number = 0;
    // The numbers start at 1 for each opening. A null thread still takes a number and a row, but
    // choosing that row does nothing. The event's own thread can appear again here below its first
    // row.
    for (const VmThreadPtr& thread : AllOf(group->Threads())) {
        m_threadList->addItem(NumberedName(u"Thread"_s, ++number, thread ? thread->Name() : std::nullopt));
        m_threadEntries.push_back(thread);
    }
}

void CMSJDebuggerDialog::OnThreadChosen(int index)
{
    if (index < 0 || std::size_t(index) >= m_threadEntries.size() || !m_threadEntries[std::size_t(index)])
        return;
    // The choice also redirects the buttons: Step, Step Out and Go act on this thread from now on.
    m_currentThread = m_threadEntries[std::size_t(index)];
    RefreshFrame();
}

void CMSJDebuggerDialog::OnGroupListDropDown()
{
    m_groupList->clear();
    m_groupEntries.clear();
    const std::shared_ptr<CXMSJDebugProcess> session = m_session.lock();
    IVmProcess* process = session ? session->Process() : nullptr;
    int number = 0;
    // A std::function, because the lambda calls itself for the child groups. Each group comes just
    // before its children, with one dash per level and numbers running through the whole tree: a
    // group system with a child main gives "Group 1 - system" and "-Group 2 - main".
    std::function<void(const VmGroupPtr&, int)> addGroup = [&](const VmGroupPtr& group, int depth) {
        m_groupList->addItem(QString(depth, u'-') + NumberedName(u"Group"_s, ++number, group->Name()));
        m_groupEntries.push_back(group);
        for (const VmGroupPtr& child : AllOf(group->ChildGroups())) {
            if (child)
                addGroup(child, depth + 1);
        }
    };
    if (process) {
        for (const VmGroupPtr& group : AllOf(process->ThreadGroups())) {
            if (group)
                addGroup(group, 0);
        }
    }
    // Keeps the popup from opening empty when there is no process or it has no groups; the null
    // entry means no choice.
    if (m_groupList->count() == 0) {
        m_groupList->addItem(u"No groups defined"_s);
        m_groupEntries.push_back(nullptr);
    }
}

void CMSJDebuggerDialog::OnGroupChosen(int index)
{
    // The thread list is not refilled here; it reads the chosen group when it is next opened. A
    // null entry or an index out of range takes the choice back.
    m_currentGroup = index >= 0 && std::size_t(index) < m_groupEntries.size()
        ? m_groupEntries[std::size_t(index)]
        : nullptr;
}

// Shows the variables of another frame of the stack without moving the thread; the next
// RefreshFrame goes back to row 0.
void CMSJDebuggerDialog::OnFrameChosen(int index)
{
    if (index < 0 || std::size_t(index) >= m_frameEntries.size())
        return;
    // The variables of the frame shown before go with it.
    m_currentFrame = m_frameEntries[std::size_t(index)];
    m_variables->DeleteAllItems();
    m_variables->FillFromFrame(*m_currentFrame);
}
