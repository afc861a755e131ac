/*
 * Puts script-driven text fields on a toolbar: an edit box and a drop-down box with an editable
 * text. Each script object keeps its settings in members and makes a Qt window when it is placed;
 * from then on m_window leads to that window, and an empty m_window means there is nothing to read
 * or change yet. User actions travel from the window's signals to the object, which calls the
 * named script function with the current text or index. Script calls travel the other way through
 * OnUi, which moves the work to the user-interface thread. While focused, the windows also
 * register as target for the edit commands.
 */
#include "scripting/ui/ToolBarTextControls.h"

#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "controls/SmallControls.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/ui/FocusedCommands.h"
#include "scripting/ui/ToolBar.h"
#include "scripting/ui/UiThread.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QToolBar>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXToolBarEditButton::classCXToolBarEditButton { "CXToolBarEditButton",
    RuntimeClass::NotSerializable, &CXToolBarButton::classCXToolBarButton,
    &CreateRuntimeObject<CXToolBarEditButton> };
const RuntimeClass CXToolBarComboBoxButton::classCXToolBarComboBoxButton { "CXToolBarComboBoxButton",
    RuntimeClass::NotSerializable, &CXToolBarButton::classCXToolBarButton,
    &CreateRuntimeObject<CXToolBarComboBoxButton> };
// These registrations refer to the class objects defined above. Static objects of one source file
// are initialised from top to bottom, so they have to stay below those definitions.
static const RegisterRuntimeClass registerEditButton(CXToolBarEditButton::classCXToolBarEditButton);
static const RegisterRuntimeClass registerComboBoxButton(
    CXToolBarComboBoxButton::classCXToolBarComboBoxButton);

namespace {

bool ClipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// True for the ids in editcmd::Disabled. The controls claim such a command without doing anything:
// RunCommand answers true for it and CommandEnabled answers false, while an id unknown to both
// gives false and no value.
bool IsDisabledHere(int id)
{
    return std::find(std::begin(editcmd::Disabled), std::end(editcmd::Disabled), id)
        != std::end(editcmd::Disabled);
}

// Calls a handler of the script with one argument (none when null); asks for
// the result when `result` is given. Nothing when the name or script is empty.
bool CallHandler(
    const QString& name, const QString& script, const Variant* argument, Variant* result = nullptr)
{
    if (name.isEmpty() || script.isEmpty())
        return false;
    return RunScriptFunction(name, script, result, argument);
}

// The toolbar edit box's window: it reports its text changes and takes the
// edit commands while it has the focus.
class CToolBarEdit final : public QLineEdit, public IFocusedCommandTarget {
public:
    // The owner is held by plain reference and used from the signal handler, so the window must
    // not outlive it.
    CToolBarEdit(CXToolBarEditButton& owner, QWidget* parent)
        : QLineEdit(parent)
        , m_owner(owner)
    {
        connect(this, &QLineEdit::textChanged, this, [this] { m_owner.TextChanged(); });
    }
    // The command target is a bare pointer. Without this call it would still point here after the
    // window is destroyed while it has the focus.
    ~CToolBarEdit() override { ClearFocusedCommandTarget(this); }

    bool RunCommand(int id) override
    {
        switch (id) {
        case editcmd::Clear:
            // With no selection, del() removes the character to the right of the cursor.
            del();
            return true;
        case editcmd::Copy:
            copy();
            return true;
        case editcmd::Cut:
            cut();
            return true;
        case editcmd::Paste:
            // The clipboard's text takes the place of all that was typed.
            setText(QApplication::clipboard()->text());
            return true;
        case editcmd::SelectAll:
            selectAll();
            end(true);
            home(true);
            return true;
        default:
            return IsDisabledHere(id);
        }
    }
    std::optional<bool> CommandEnabled(int id) override
    {
        switch (id) {
        case editcmd::Clear:
        case editcmd::Copy:
        case editcmd::Cut:
            return hasSelectedText();
        case editcmd::Paste:
            return ClipboardHasText();
        case editcmd::SelectAll:
            return true;
        default:
            return IsDisabledHere(id) ? std::optional<bool>(false) : std::nullopt;
        }
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        SetFocusedCommandTarget(this);
        QLineEdit::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        ClearFocusedCommandTarget(this);
        QLineEdit::focusOutEvent(event);
    }

private:
    CXToolBarEditButton& m_owner;
};

// The toolbar combo box's window: its list fills as it drops down, and its
// edit part (a CColorEdit, which runs the Return handler) takes the edit
// commands while it has the focus.
class CToolBarCombo final : public QComboBox, public IFocusedCommandTarget {
public:
    CToolBarCombo(CXToolBarComboBoxButton& owner, QWidget* parent)
        : QComboBox(parent)
        , m_owner(owner)
        , m_edit(new CColorEdit(this))
    {
        // setEditable creates a default line edit, which setLineEdit then deletes and replaces
        // with m_edit; the combo box owns m_edit from there on.
        setEditable(true);
        setLineEdit(m_edit);
        // Otherwise Return would add the typed text to the list, which is meant to hold what the
        // drop-down handler supplied.
        setInsertPolicy(QComboBox::NoInsert);
        setItemDelegate(new CPanelItemDelegate(this, PanelFont::Controls));
        UsePanelColors(*this);
        m_edit->installEventFilter(this);
        connect(this, &QComboBox::activated, this, [this] { m_owner.SelectionChanged(); });
        // textEdited, unlike textChanged, is not emitted by setText. So a text set by a script, or
        // put back after a refill, does not run the change handlers.
        connect(m_edit, &QLineEdit::textEdited, this, [this] { m_owner.RunChangeHandlers(); });
    }
    ~CToolBarCombo() override { ClearFocusedCommandTarget(this); }

    CColorEdit* Edit() const noexcept { return m_edit; }

    void showPopup() override
    {
        // The refill comes first so that the popup is laid out and shown with the new rows.
        m_owner.DroppingDown();
        QComboBox::showPopup();
    }
    bool RunCommand(int id) override
    {
        switch (id) {
        case editcmd::Clear:
            m_edit->del();
            m_owner.RunChangeHandlers();
            return true;
        case editcmd::Copy:
            // The whole text, whatever part is selected.
            QApplication::clipboard()->setText(currentText());
            return true;
        case editcmd::Cut:
            m_edit->cut();
            m_owner.RunChangeHandlers();
            return true;
        case editcmd::Paste:
            m_edit->paste();
            m_owner.RunChangeHandlers();
            return true;
        case editcmd::SelectAll:
            m_edit->selectAll();
            return true;
        default:
            return IsDisabledHere(id);
        }
    }
    std::optional<bool> CommandEnabled(int id) override
    {
        switch (id) {
        case editcmd::Clear:
        case editcmd::Copy:
        case editcmd::Cut:
            // Copy needs a selection to be enabled, even though RunCommand then copies the whole
            // text.
            return m_edit->hasSelectedText();
        case editcmd::Paste:
            return ClipboardHasText();
        case editcmd::SelectAll:
            return true;
        default:
            return IsDisabledHere(id) ? std::optional<bool>(false) : std::nullopt;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_edit) {
            if (event->type() == QEvent::FocusIn)
                SetFocusedCommandTarget(this);
            else if (event->type() == QEvent::FocusOut)
                ClearFocusedCommandTarget(this);
        }
        return QComboBox::eventFilter(watched, event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        SetFocusedCommandTarget(this);
        QComboBox::focusInEvent(event);
    }

private:
    CXToolBarComboBoxButton& m_owner;
    CColorEdit* m_edit;
};

} // namespace

// ---- the edit box ----

const MemberTable& CXToolBarEditButton::DispatchMembers() const
{
    using B = CXToolBarEditButton;
    // Built once, on the first call, and shared by all objects of the class. The strings are the
    // names scripts use, so changing one breaks scripts that rely on it.
    static const MemberTable table {
        Property<&B::GetOnTextChangeHandler, &B::SetOnTextChangeHandler>(u"onTextChangeHandler"),
        Property<&B::GetScriptHandler, &B::SetScriptHandler>(u"scriptHandler"),
        Property<&B::GetWidth, &B::SetWidth>(u"width"),
        Property<&B::GetText, &B::SetText>(u"text"),
        ReadOnlyProperty<&B::GetType>(u"type"),
    };
    return table;
}

// Null before the first placing and also after Qt has destroyed the window, since m_window is a
// QPointer that clears itself. Callers test the result each time instead of keeping it.
QLineEdit* CXToolBarEditButton::Edit() const
{
    return qobject_cast<QLineEdit*>(m_window.data());
}

QString CXToolBarEditButton::GetOnTextChangeHandler() const
{
    return ReadOnUi(m_onTextChangeHandler);
}

void CXToolBarEditButton::SetOnTextChangeHandler(QString name)
{
    WriteOnUi(m_onTextChangeHandler, std::move(name));
}

QString CXToolBarEditButton::GetScriptHandler() const
{
    return ReadOnUi(m_scriptHandler);
}

void CXToolBarEditButton::SetScriptHandler(QString path)
{
    WriteOnUi(m_scriptHandler, std::move(path));
}

std::int32_t CXToolBarEditButton::GetWidth() const
{
    return ReadOnUi(m_width);
}

void CXToolBarEditButton::SetWidth(std::int32_t width)
{
    WriteOnUi(m_width, int(width));
}

// Reads the live window, so an object without one answers an empty text even if SetText has stored
// one for the next placing. The local is filled by reference, which relies on OnUi having finished
// when it returns.
QString CXToolBarEditButton::GetText() const
{
    QString text;
    OnUi([&] {
        if (QLineEdit* edit = Edit())
            text = edit->text();
    });
    return text;
}

// The stored copy is what the next placing starts with; typing does not update it. On a placed
// box, setText emits textChanged when the text differs, so a script that sets the text also
// triggers its own onTextChangeHandler. The combo box does not do this.
void CXToolBarEditButton::SetText(QString text)
{
    OnUi([&] {
        m_text = text;
        if (QLineEdit* edit = Edit())
            edit->setText(text);
    });
}

void CXToolBarEditButton::TextChanged()
{
    QLineEdit* edit = Edit();
    if (!edit)
        return;
    const Variant text(edit->text());
    CallHandler(m_onTextChangeHandler, m_scriptHandler, &text);
}

// The lambda runs inside PlaceControl, which supplies the bar as parent and writes the new control
// id to m_controlId. A changed width or stored text therefore reaches the bar with the next
// placing.
int CXToolBarEditButton::Place(CXToolBar& toolbar, int position)
{
    return PlaceControl(toolbar, position, m_width, m_controlId, [this](QToolBar& bar) {
        auto* edit = new CToolBarEdit(*this, &bar);
        edit->setFont(ControlsFont());
        // The first text is the object's own, not a change by the user.
        const QSignalBlocker blocker(edit);
        edit->setText(m_text);
        return edit;
    });
}

// ---- the combo box ----

const MemberTable& CXToolBarComboBoxButton::DispatchMembers() const
{
    using B = CXToolBarComboBoxButton;
    static const MemberTable table {
        Property<&B::GetOnDropDownHandler, &B::SetOnDropDownHandler>(u"onDropDownHandler"),
        Property<&B::GetOnTextChangeHandler, &B::SetOnTextChangeHandler>(u"onTextChangeHandler"),
        Property<&B::GetOnItemChangeHandler, &B::SetOnItemChangeHandler>(u"onItemChangeHandler"),
        Property<&B::GetScriptHandler, &B::SetScriptHandler>(u"scriptHandler"),
        Property<&B::GetOnReturnHandler, &B::SetOnReturnHandler>(u"onReturnHandler"),
        Property<&B::GetText, &B::SetText>(u"text"),
        Property<&B::GetWidth, &B::SetWidth>(u"width"),
        Property<&B::GetDropDownHeight, &B::SetDropDownHeight>(u"dropDownHeight"),
        ReadOnlyProperty<&B::GetType>(u"type"),
        Property<&B::GetIndex, &B::SetIndex>(u"index"),
        Property<&B::GetEnable, &B::SetEnable>(u"enable"),
        Property<&B::GetEditable, &B::SetEditable>(u"editable"),
        Method<&B::SetActive>(u"setActive"),
        Method<&B::Insert>(u"insert"),
    };
    return table;
}

QComboBox* CXToolBarComboBoxButton::Combo() const
{
    return qobject_cast<QComboBox*>(m_window.data());
}

// Serves as the null check for the members that need a window: it writes the message and answers
// true when there is none. After false, callers use Combo() directly, which holds because test and
// use run in the same OnUi call.
bool CXToolBarComboBoxButton::NotPlaced(const QString& what) const
{
    if (Combo())
        return false;
    WriteOutputText(
        u"Method combobox button "_s + what + u" until the combobox has been added to a toolbar\r\n"_s,
        OUTPUT_APPEND_TEXT);
    return true;
}

QString CXToolBarComboBoxButton::GetOnDropDownHandler() const
{
    return ReadOnUi(m_onDropDownHandler);
}

void CXToolBarComboBoxButton::SetOnDropDownHandler(QString name)
{
    WriteOnUi(m_onDropDownHandler, std::move(name));
}

QString CXToolBarComboBoxButton::GetOnTextChangeHandler() const
{
    return ReadOnUi(m_onTextChangeHandler);
}

void CXToolBarComboBoxButton::SetOnTextChangeHandler(QString name)
{
    WriteOnUi(m_onTextChangeHandler, std::move(name));
}

QString CXToolBarComboBoxButton::GetOnItemChangeHandler() const
{
    return ReadOnUi(m_onItemChangeHandler);
}

void CXToolBarComboBoxButton::SetOnItemChangeHandler(QString name)
{
    WriteOnUi(m_onItemChangeHandler, std::move(name));
}

QString CXToolBarComboBoxButton::GetScriptHandler() const
{
    return ReadOnUi(m_scriptHandler);
}

// The edit part keeps its own copy of the script path and the Return handler, so both setters pass
// a change on to a placed window. The other handler names are read from the members at each call
// and need no such step.
void CXToolBarComboBoxButton::SetScriptHandler(QString path)
{
    OnUi([&] {
        m_scriptHandler = path;
        // The static cast holds because m_window is filled with what MakeWindow builds, a
        // CToolBarCombo. That class has no Q_OBJECT macro, so qobject_cast cannot target it. A
        // null Combo() stays null through the cast.
        if (auto* combo = static_cast<CToolBarCombo*>(Combo()))
            combo->Edit()->SetScriptFile(path);
    });
}

QString CXToolBarComboBoxButton::GetOnReturnHandler() const
{
    return ReadOnUi(m_onReturnHandler);
}

void CXToolBarComboBoxButton::SetOnReturnHandler(QString name)
{
    OnUi([&] {
        m_onReturnHandler = name;
        if (auto* combo = static_cast<CToolBarCombo*>(Combo()))
            combo->Edit()->SetReturnHandler(name);
    });
}

QString CXToolBarComboBoxButton::GetText() const
{
    QString text;
    OnUi([&] {
        if (QComboBox* combo = Combo())
            text = combo->currentText();
    });
    return text;
}

void CXToolBarComboBoxButton::SetText(QString text)
{
    OnUi([&] {
        m_text = text;
        if (QComboBox* combo = Combo())
            combo->setEditText(text);
    });
}

std::int32_t CXToolBarComboBoxButton::GetWidth() const
{
    return ReadOnUi(m_width);
}

void CXToolBarComboBoxButton::SetWidth(std::int32_t width)
{
    OnUi([&] {
        m_width = width;
        // The window follows; the place on the bar keeps its width.
        if (QComboBox* combo = Combo())
            combo->resize(width, combo->height());
    });
}

std::int32_t CXToolBarComboBoxButton::GetDropDownHeight() const
{
    return ReadOnUi(m_dropDownHeight);
}

// Only stored: MakeWindow turns it into a row count, so a window already on the bar keeps its
// former one.
void CXToolBarComboBoxButton::SetDropDownHeight(std::int32_t height)
{
    WriteOnUi(m_dropDownHeight, int(height));
}

std::int32_t CXToolBarComboBoxButton::GetIndex() const
{
    std::int32_t index = -1;
    OnUi([&] {
        if (QComboBox* combo = Combo())
            index = combo->currentIndex();
    });
    return index;
}

// With 3 rows, -1 to 2 are accepted and anything else is ignored; -1 leaves no row current.
// setCurrentIndex does not emit activated, so the change handlers do not run.
void CXToolBarComboBoxButton::SetIndex(std::int32_t index)
{
    OnUi([&] {
        QComboBox* combo = Combo();
        if (combo && index >= -1 && index < combo->count())
            combo->setCurrentIndex(index);
    });
}

bool CXToolBarComboBoxButton::GetEnable() const
{
    bool enabled = false;
    OnUi([&] {
        if (!NotPlaced(u"enable property cannot be set"_s))
            enabled = Combo()->isEnabled();
    });
    return enabled;
}

void CXToolBarComboBoxButton::SetEnable(bool enable)
{
    OnUi([&] {
        if (!NotPlaced(u"enable property cannot be set"_s))
            Combo()->setEnabled(enable);
    });
}

bool CXToolBarComboBoxButton::GetEditable() const
{
    bool editable = false;
    OnUi([&] {
        if (!NotPlaced(u"editable property cannot be set"_s))
            editable = !Combo()->lineEdit()->isReadOnly();
    });
    return editable;
}

// Switches the edit part to read-only instead of calling setEditable(false), which would delete
// the line edit that CToolBarCombo still points to through m_edit.
void CXToolBarComboBoxButton::SetEditable(bool editable)
{
    OnUi([&] {
        if (!NotPlaced(u"editable property cannot be set"_s))
            Combo()->lineEdit()->setReadOnly(!editable);
    });
}

// Answers whether the combo box had the focus before the call, so the focus is read before it is
// moved. False when there is no window.
bool CXToolBarComboBoxButton::SetActive()
{
    bool hadFocus = false;
    OnUi([&] {
        if (QComboBox* combo = Combo()) {
            // Only the combo box itself counts, not its edit part.
            hadFocus = QApplication::focusWidget() == combo;
            combo->setFocus();
        }
    });
    return hadFocus;
}

// Replaces the selection, or inserts at the cursor when there is none, and leaves the new text
// selected. With "abcdef" and "cd" selected, start is 2 and end is 4, so inserting "XY" gives
// "abXYef" with "XY" selected. The result also goes to m_text for a later placing, and the change
// handlers do not run.
void CXToolBarComboBoxButton::Insert(QString text)
{
    OnUi([&] {
        if (NotPlaced(u"insert method cannot be called"_s))
            return;
        QLineEdit* edit = Combo()->lineEdit();
        const QString old = edit->text();
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
        m_text = old.left(start) + text + old.mid(end);
        edit->setText(m_text);
        edit->setSelection(start, int(text.size()));
    });
}

void CXToolBarComboBoxButton::DroppingDown()
{
    QComboBox* combo = Combo();
    if (!combo)
        return;
    // Second way for the script to answer: the handler returns the list, and can write the index
    // of the row to select into the value of this pair.
    const DispatchRef<CXAssociation> selection(new CXAssociation(Variant(QString()), Variant(true)));
    const Variant argument { DispatchPtr(selection) };
    Variant result;
    // When the call gives false, or the result is not a CXList, the rows of the last opening stay
    // as they are.
    if (!CallHandler(m_onDropDownHandler, m_scriptHandler, &argument, &result))
        return;
    auto* list = VariantToObjectOf<CXList>(result, CXList::classCXList);
    if (!list)
        return;
    const int index = VariantToInt(selection->GetValue(), -1);
    // Clearing and filling the list change the edit text, so it is saved here and put back when no
    // valid index was given.
    const QString kept = combo->currentText();
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const Variant& value : list->Values()) {
        if (const QString text = VariantToString(value); !text.isEmpty())
            combo->addItem(text);
    }
    // The last row is blank and counts as a valid index. Since empty values were skipped, the
    // index refers to the rows actually added: "a", "", "b" become "a", "b" and the blank row, so
    // 1 selects "b", 2 the blank row, and 3 keeps the typed text.
    combo->addItem(QString());
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
    else
        combo->setEditText(kept);
}

void CXToolBarComboBoxButton::SelectionChanged()
{
    QComboBox* combo = Combo();
    if (!combo)
        return;
    if (combo->currentIndex() >= 0)
        combo->setEditText(combo->itemText(combo->currentIndex()));
    RunChangeHandlers();
}

// Typing, picking a row and the edit commands that change text all end here, and both handlers run
// for each of them, text first. Typing alone does not move the current index, so the item handler
// can receive the row picked earlier, or -1 when there is none.
void CXToolBarComboBoxButton::RunChangeHandlers()
{
    QComboBox* combo = Combo();
    if (!combo)
        return;
    const Variant text(combo->currentText());
    CallHandler(m_onTextChangeHandler, m_scriptHandler, &text);
    const Variant index(combo->currentIndex());
    CallHandler(m_onItemChangeHandler, m_scriptHandler, &index);
}

// Shared by Place and CreateFormWindow. It does not set m_window, so until the caller has stored
// the result, Combo() does not find the new window.
QComboBox* CXToolBarComboBoxButton::MakeWindow(QWidget* parent)
{
    auto* combo = new CToolBarCombo(*this, parent);
    combo->Edit()->SetScriptFile(m_scriptHandler);
    combo->Edit()->SetReturnHandler(m_onReturnHandler);
    // Turns a pixel height into rows: 200 with a font 16 high gives 12, and 10 gives 0, raised to
    // 1. The inner max prevents a division by zero. A height of 0 or less keeps Qt's default row
    // count.
    if (m_dropDownHeight > 0)
        combo->setMaxVisibleItems(std::max(1, m_dropDownHeight / std::max(1, combo->fontMetrics().height())));
    combo->setEditText(m_text);
    return combo;
}

int CXToolBarComboBoxButton::Place(CXToolBar& toolbar, int position)
{
    return PlaceControl(
        toolbar, position, m_width, m_controlId, [this](QToolBar& bar) { return MakeWindow(&bar); });
}

// Makes the same window for a parent other than a toolbar, under an id the caller chooses. The
// former window is destroyed first, as the object tracks one window at a time. Storing the new one
// in m_window makes the script members work on it as on a placed one. m_width is not applied here.
QWidget* CXToolBarComboBoxButton::CreateFormWindow(QWidget* parent, int controlId)
{
    DestroyWindow();
    m_controlId = controlId;
    QComboBox* combo = MakeWindow(parent);
    combo->setObjectName(QString::number(controlId));
    m_window = combo;
    return combo;
}
