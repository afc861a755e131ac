/*
 * Creates the button objects scripts place on a toolbar and puts them there.
 * NewToolBarButtonObject picks the class from a kind name, property setters fill it, and the
 * toolbar then calls Place on the user-interface thread. Icon and menu buttons turn the item at a
 * position into a plain action and bind it to a script command. Text buttons and labels instead
 * embed a widget through PlaceControl and carry a control id. Properties are read at placing time,
 * so later changes show only after the object is placed again.
 */
#include "scripting/ui/ToolBarButtons.h"

#include "base/AliasFileCalls.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "controls/PanelColors.h"
#include "scripting/ui/ToolBar.h"
#include "scripting/ui/ToolBarTextControls.h"
#include "scripting/ui/UiThread.h"

#include <QAction>
#include <QBitmap>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QWidgetAction>

using namespace Qt::StringLiterals;
using namespace platform;

// The common base has no creation function and is not registered below, so it serves only as the
// parent in the class chain.
const RuntimeClass CXToolBarButton::classCXToolBarButton { "CXToolBarButton", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, nullptr };
const RuntimeClass CXToolBarIconButton::classCXToolBarIconButton { "CXToolBarIconButton",
    RuntimeClass::NotSerializable, &CXToolBarButton::classCXToolBarButton,
    &CreateRuntimeObject<CXToolBarIconButton> };
const RuntimeClass CXToolBarIconRadioButton::classCXToolBarIconRadioButton { "CXToolBarIconRadioButton",
    RuntimeClass::NotSerializable, &CXToolBarIconButton::classCXToolBarIconButton,
    &CreateRuntimeObject<CXToolBarIconRadioButton> };
const RuntimeClass CXToolBarMenu::classCXToolBarMenu { "CXToolBarMenu", RuntimeClass::NotSerializable,
    &CXToolBarButton::classCXToolBarButton, &CreateRuntimeObject<CXToolBarMenu> };
const RuntimeClass CXToolBarTextButton::classCXToolBarTextButton { "CXToolBarTextButton",
    RuntimeClass::NotSerializable, &CXToolBarButton::classCXToolBarButton,
    &CreateRuntimeObject<CXToolBarTextButton> };
const RuntimeClass CXToolBarLabelButton::classCXToolBarLabelButton { "CXToolBarLabelButton",
    RuntimeClass::NotSerializable, &CXToolBarTextButton::classCXToolBarTextButton,
    &CreateRuntimeObject<CXToolBarLabelButton> };
static const RegisterRuntimeClass registerIconButton(CXToolBarIconButton::classCXToolBarIconButton);
static const RegisterRuntimeClass registerIconRadioButton(
    CXToolBarIconRadioButton::classCXToolBarIconRadioButton);
static const RegisterRuntimeClass registerMenuButton(CXToolBarMenu::classCXToolBarMenu);
static const RegisterRuntimeClass registerTextButton(CXToolBarTextButton::classCXToolBarTextButton);
static const RegisterRuntimeClass registerLabelButton(CXToolBarLabelButton::classCXToolBarLabelButton);

namespace {

// Pictures larger than this are refused: a toolbar shows 16 pixels, and a
// huge file would take the memory of its whole image first.
constexpr int MaxPictureSide = 1024;
constexpr const char* DropDownProperty = "dropDown";
constexpr const char* ControlIdProperty = "controlId";

void WarnInvalidPath(const QString& path)
{
    WriteOutputText(u"Warning: Bitmap path, \""_s + path
            + u"\" is not a valid path for setting ToolBarIconButton.imagePath\r\n"_s,
        OUTPUT_APPEND_TEXT);
}

// The item at a position, placed anew: the old item gives way.
void ReplaceItem(QToolBar& bar, int position, QAction* replacement)
{
    // With 4 items and position 2, the new item goes in at 2 and pushes the old one to 3, where it
    // is removed. The others keep their positions.
    const QList<QAction*> actions = bar.actions();
    QAction* old = position >= 0 && position < actions.size() ? actions[position] : nullptr;
    // With no old item the first argument is null, and Qt then appends the new action at the end.
    bar.insertAction(old, replacement);
    if (old) {
        bar.removeAction(old);
        // Only actions owned by this bar are deleted; one owned elsewhere may still be used there,
        // in a menu for example. Deleting a QWidgetAction also deletes the widget it holds.
        if (old->parent() == &bar)
            delete old;
    }
}

int PlaceAt(QToolBar& bar, int position, bool dropDown)
{
    // Position -1 and any position past the end append a placeholder and return its index: 7 on a
    // bar of 4 items gives 4. Callers thus go on with a position that exists.
    if (position < 0 || position >= bar.actions().size())
        return AppendToolBarItem(bar, dropDown);
    return position;
}

} // namespace

// On success the path is replaced by the one that was loaded; on failure it stays as given. The
// last parameter silences only the warning about an unreadable picture, while a path that names no
// file is always reported.
std::optional<QPixmap> LoadToolBarPicture(QString& path, bool transparent, bool warnWhenUnreadable)
{
    QString resolved = path;
    // The path is tried as it stands first, and only if that fails is it resolved as a script
    // path, which changes the local copy in place.
    if (AliasGetFileAttributes(resolved) == InvalidFileAttributes
        && ResolveScriptPath(resolved) == InvalidFileAttributes) {
        WarnInvalidPath(path);
        return std::nullopt;
    }
    QImageReader reader(resolved);
    QString error;
    // The size comes from the image header, before any pixels are decoded. A format that cannot
    // tell its size gives -1 by -1, which passes the limit and leaves the decision to the read.
    const QSize size = reader.size();
    if (size.width() > MaxPictureSide || size.height() > MaxPictureSide)
        error = u"the picture is %1 x %2 pixels, larger than %3 x %3"_s.arg(size.width())
                    .arg(size.height())
                    .arg(MaxPictureSide);
    QImage image;
    if (error.isEmpty() && !reader.read(&image))
        error = reader.errorString();
    if (!error.isEmpty() || image.isNull()) {
        if (warnWhenUnreadable) {
            WriteOutputText(error.isEmpty()
                    ? u"Warning: Bitmap at, \"%1\" was not loaded"_s.arg(resolved)
                    : u"Warning: Bitmap at, \"%1\" was not loaded due to error: %2"_s.arg(resolved, error),
                OUTPUT_APPEND_LINE);
        }
        return std::nullopt;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // A picture without an alpha channel takes the colour of its top left pixel as background, and
    // pixels of exactly that colour become transparent. Pictures with alpha already say what is
    // transparent.
    if (transparent && !image.hasAlphaChannel())
        pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, 0), Qt::MaskInColor)));
    path = resolved;
    return pixmap;
}

// The new item is only a placeholder. MakeButtonAt replaces a separator with a fresh action but
// reuses a drop-down item, so the mark set here survives.
int AppendToolBarItem(QToolBar& bar, bool dropDown)
{
    auto* action = new QAction(&bar);
    if (dropDown)
        action->setProperty(DropDownProperty, true);
    else
        action->setSeparator(true);
    bar.addAction(action);
    return int(bar.actions().size()) - 1;
}

void AppendTextButton(QToolBar& bar, const QString& text)
{
    bar.addAction(new QAction(text, &bar));
}

QAction* MakeButtonAt(QToolBar& bar, int position)
{
    // QList::value gives null for a position out of range instead of failing. A plain action is
    // reused with its text, icon and command id; separators and widget holders cannot act as
    // buttons and are replaced.
    QAction* action = bar.actions().value(position);
    if (action && !action->isSeparator() && !qobject_cast<QWidgetAction*>(action))
        return action;
    auto* button = new QAction(&bar);
    ReplaceItem(bar, position, button);
    return button;
}

void MakeSeparatorAt(QToolBar& bar, int position, QWidget* control, int width, int controlId)
{
    QAction* item = nullptr;
    if (control) {
        auto* holder = new QWidgetAction(&bar);
        // A width of 0 or less is raised to 1. The holder takes ownership of the control on the
        // next line, so the caller must not delete it separately while the holder lives.
        control->setFixedWidth(std::max(width, 1));
        holder->setDefaultWidget(control);
        item = holder;
    } else {
        item = new QAction(&bar);
        item->setSeparator(true);
    }
    // The id is set on plain separators as well as on holders of a control, so both can be
    // identified by it.
    item->setProperty(ControlIdProperty, controlId);
    ReplaceItem(bar, position, item);
}

DispatchPtr NewToolBarButtonObject(const QString& kind)
{
    // Case does not matter in kind names. An unknown kind ends in a null pointer, which the caller
    // has to expect.
    const auto is = [&](QStringView name) { return kind.compare(name, Qt::CaseInsensitive) == 0; };
    if (is(u"combobox"))
        return DispatchPtr(new CXToolBarComboBoxButton);
    if (is(u"edit"))
        return DispatchPtr(new CXToolBarEditButton);
    if (is(u"separator"))
        return DispatchPtr(new CXToolBarLabelButton(true));
    if (is(u"label"))
        return DispatchPtr(new CXToolBarLabelButton);
    if (is(u"text"))
        return DispatchPtr(new CXToolBarTextButton);
    if (is(u"icon"))
        return DispatchPtr(new CXToolBarIconButton);
    if (is(u"menu"))
        return DispatchPtr(new CXToolBarMenu);
    // Two names lead to the same class, so an object made as "icon-push" is a radio button object
    // in every respect.
    if (is(u"icon-radio") || is(u"icon-push"))
        return DispatchPtr(new CXToolBarIconRadioButton);
    return {};
}

void CXToolBarButton::FinalRelease() noexcept
{
    // The window is a widget and must be destroyed on the user-interface thread, whichever thread
    // drops the last reference. The object deletes itself in the same call, after its window.
    if (!MessageHub::Instance().RunOnUiThread([this] {
            DestroyWindow();
            delete this;
        }))
        qWarning("A toolbar button outlived the user-interface thread");
}

void CXToolBarButton::DestroyWindow()
{
    // Deleting null does nothing, so this may be called for an object that was never placed.
    delete m_window.data();
}

int CXToolBarButton::PlaceControl(CXToolBar& toolbar, int position, int width, int& controlId,
    const std::function<QWidget*(QToolBar& bar)>& make)
{
    QToolBar* bar = toolbar.Bar();
    if (!bar)
        return 0;
    // An object has one window at most, so placing it a second time removes the first window
    // before another is made.
    DestroyWindow();
    position = PlaceAt(*bar, position, false);
    // Ids come from the toolbar object's counter, which starts at 256. The result is therefore
    // above 0, and the toolbar keeps a reference to the button object.
    controlId = toolbar.TakeControlId();
    QWidget* window = make(*bar);
    // The widget can be found by its object name, which is the control id as text, such as "256".
    window->setObjectName(QString::number(controlId));
    MakeSeparatorAt(*bar, position, window, width, controlId);
    m_window = window;
    return controlId;
}

// ---- icon and icon radio buttons ----

const MemberTable& CXToolBarIconButton::DispatchMembers() const
{
    using B = CXToolBarIconButton;
    static const MemberTable table {
        ReadOnlyProperty<&B::GetType>(u"type"),
        Property<&B::GetImagePath, &B::SetImagePath>(u"imagePath"),
        Property<&B::GetScriptPath, &B::SetScriptPath>(u"scriptPath"),
        Property<&B::GetDescription, &B::SetDescription>(u"description"),
        Property<&B::GetToolTipText, &B::SetToolTipText>(u"toolTipText"),
        Property<&B::GetRunAsync, &B::SetRunAsync>(u"runAsync"),
        Property<&B::GetWidth, &B::SetWidth>(u"width"),
    };
    return table;
}

const MemberTable& CXToolBarIconRadioButton::DispatchMembers() const
{
    using B = CXToolBarIconButton;
    // The accessors are those of the icon button, listed again so that "type" comes from this
    // class. Unlike the icon button's table, this one has no "width".
    static const MemberTable table {
        ReadOnlyProperty<&CXToolBarIconRadioButton::GetType>(u"type"),
        Property<&B::GetImagePath, &B::SetImagePath>(u"imagePath"),
        Property<&B::GetScriptPath, &B::SetScriptPath>(u"scriptPath"),
        Property<&B::GetDescription, &B::SetDescription>(u"description"),
        Property<&B::GetToolTipText, &B::SetToolTipText>(u"toolTipText"),
        Property<&B::GetRunAsync, &B::SetRunAsync>(u"runAsync"),
    };
    return table;
}

QString CXToolBarIconButton::GetImagePath() const
{
    return ReadOnUi(m_imagePath);
}

void CXToolBarIconButton::SetImagePath(QString path)
{
    OnUi([&] {
        // Loading happens inside the call because a QPixmap belongs on the user-interface thread.
        // Picture and path change together, and a failed load leaves both as they were.
        if (std::optional<QPixmap> picture = LoadToolBarPicture(path, true, true)) {
            m_bitmap = std::move(picture);
            m_imagePath = path;
        }
    });
}

QString CXToolBarIconButton::GetScriptPath() const
{
    return ReadOnUi(m_scriptPath);
}

void CXToolBarIconButton::SetScriptPath(QString path)
{
    // Resolving touches no member and so runs on the caller's thread; only the assignment moves to
    // the user-interface thread. The result is not checked, so a path that names no file is stored
    // too.
    ResolveScriptPath(path);
    OnUi([&] { m_scriptPath = path; });
}

QString CXToolBarIconButton::GetDescription() const
{
    return ReadOnUi(m_description);
}

void CXToolBarIconButton::SetDescription(QString text)
{
    WriteOnUi(m_description, std::move(text));
}

QString CXToolBarIconButton::GetToolTipText() const
{
    return ReadOnUi(m_toolTipText);
}

void CXToolBarIconButton::SetToolTipText(QString text)
{
    WriteOnUi(m_toolTipText, std::move(text));
}

bool CXToolBarIconButton::GetRunAsync() const
{
    return ReadOnUi(m_runAsync);
}

void CXToolBarIconButton::SetRunAsync(bool runAsync)
{
    WriteOnUi(m_runAsync, runAsync);
}

int CXToolBarIconButton::Place(CXToolBar& toolbar, int position)
{
    QToolBar* bar = toolbar.Bar();
    if (!bar)
        return 0;
    DestroyWindow();
    // From here on the position refers to an existing item, either the one already there or a
    // placeholder just appended.
    position = PlaceAt(*bar, position, false);
    QAction* button = MakeButtonAt(*bar, position);
    if (m_bitmap)
        button->setIcon(QIcon(*m_bitmap));
    // The flag is set in both directions, so a reused action that was checkable becomes an
    // ordinary button again when a plain icon button takes it over.
    button->setCheckable(IsCheckButton());
    // A reused action keeps its text. Otherwise the tool tip is used, or the script's file name
    // without its last extension: "/s/open.file.js" gives "open.file".
    if (button->text().isEmpty())
        button->setText(m_toolTipText.isEmpty() ? QFileInfo(m_scriptPath).completeBaseName() : m_toolTipText);
    // Binding comes last because it looks up the action by position and falls back on its text for
    // the tool tip. If it fails, the result is -1 and the toolbar does not keep this object.
    m_commandId = toolbar.BindButtonCommand(
        position, m_scriptPath, m_description, m_toolTipText, m_runAsync, nullptr);
    return m_commandId;
}

// ---- the drop-down menu button ----

const MemberTable& CXToolBarMenu::DispatchMembers() const
{
    using B = CXToolBarMenu;
    static const MemberTable table {
        ReadOnlyProperty<&B::GetMenuType>(u"type"),
        Property<&B::GetImagePath, &B::SetImagePath>(u"imagePath"),
        Property<&B::GetScriptPath, &B::SetScriptPath>(u"scriptPath"),
        Property<&B::GetDescription, &B::SetDescription>(u"description"),
        Property<&B::GetToolTipText, &B::SetToolTipText>(u"toolTipText"),
    };
    return table;
}

QString CXToolBarMenu::GetImagePath() const
{
    return ReadOnUi(m_imagePath);
}

void CXToolBarMenu::SetImagePath(QString path)
{
    OnUi([&] {
        const QString given = path;
        // Corner colours are not made transparent here, and an unreadable file gives no warning,
        // unlike the icon button's picture.
        std::optional<QPixmap> picture = LoadToolBarPicture(path, false, false);
        // A path that names a file is taken even when the file is no picture.
        if (picture || path != given || AliasGetFileAttributes(path) != InvalidFileAttributes)
            m_imagePath = path;
        // For a file that is no picture, only the path changes, and a picture loaded earlier is
        // still used when the button is placed.
        if (picture)
            m_bitmap = std::move(picture);
    });
}

QString CXToolBarMenu::GetScriptPath() const
{
    return ReadOnUi(m_scriptPath);
}

void CXToolBarMenu::SetScriptPath(QString path)
{
    ResolveScriptPath(path);
    OnUi([&] { m_scriptPath = path; });
}

QString CXToolBarMenu::GetDescription() const
{
    return ReadOnUi(m_description);
}

void CXToolBarMenu::SetDescription(QString text)
{
    WriteOnUi(m_description, std::move(text));
}

QString CXToolBarMenu::GetToolTipText() const
{
    return ReadOnUi(m_toolTipText);
}

void CXToolBarMenu::SetToolTipText(QString text)
{
    WriteOnUi(m_toolTipText, std::move(text));
}

int CXToolBarMenu::Place(CXToolBar& toolbar, int position)
{
    QToolBar* bar = toolbar.Bar();
    if (!bar)
        return 0;
    position = PlaceAt(*bar, position, true);
    QAction* button = MakeButtonAt(*bar, position);
    // Set again because MakeButtonAt may return an action that was on the bar before and has no
    // such mark.
    button->setProperty(DropDownProperty, true);
    if (m_bitmap)
        button->setIcon(QIcon(*m_bitmap));
    if (button->text().isEmpty())
        button->setText(m_toolTipText.isEmpty() ? QFileInfo(m_scriptPath).completeBaseName() : m_toolTipText);
    // Menu scripts are bound as not asynchronous and without data, since this class offers no
    // property for either.
    toolbar.BindButtonCommand(position, m_scriptPath, m_description, m_toolTipText, false, nullptr);
    // The id is read back from the button instead of taken from the binding, so a button that
    // carries no command gives 0.
    return ItemCommandId(bar->actions().value(position));
}

// ---- text buttons, labels and separators ----

const MemberTable& CXToolBarTextButton::DispatchMembers() const
{
    using B = CXToolBarTextButton;
    static const MemberTable table {
        Property<&B::GetWidth, &B::SetWidth>(u"width"),
        Property<&B::GetText, &B::SetText>(u"text"),
        ReadOnlyProperty<&B::GetType>(u"type"),
    };
    return table;
}

QWidget* CXToolBarTextButton::MakeWindow(QWidget* parent) const
{
    return new QPushButton(m_text, parent);
}

int CXToolBarTextButton::Place(CXToolBar& toolbar, int position)
{
    // The lambda calls the virtual MakeWindow, so a label goes through the same steps but gets a
    // QLabel in place of a push button. The control id is written straight into m_controlId.
    return PlaceControl(
        toolbar, position, m_width, m_controlId, [this](QToolBar& bar) { return MakeWindow(&bar); });
}

CXToolBarLabelButton::CXToolBarLabelButton(bool separator)
    : m_isSeparator(separator)
{
    // The width belongs to the base class, so it cannot go in the initialiser list and is set
    // here.
    if (separator)
        m_width = 0;
}

const MemberTable& CXToolBarLabelButton::DispatchMembers() const
{
    using B = CXToolBarTextButton;
    static const MemberTable table {
        Property<&B::GetWidth, &B::SetWidth>(u"width"),
        Property<&B::GetText, &B::SetText>(u"text"),
        ReadOnlyProperty<&CXToolBarLabelButton::GetType>(u"type"),
    };
    return table;
}

QWidget* CXToolBarLabelButton::MakeWindow(QWidget* parent) const
{
    // Centred text on the bar's background, in the bar's colours.
    auto* label = new QLabel(m_text, parent);
    label->setAlignment(Qt::AlignCenter);
    // The label paints its own background from its palette, so whatever lies beneath it does not
    // show through.
    label->setAutoFillBackground(true);
    return label;
}

int CXToolBarLabelButton::Place(CXToolBar& toolbar, int position)
{
    // Only a separator needs its own path, because it has no widget. An ordinary label is placed
    // just like a text button.
    if (!m_isSeparator)
        return CXToolBarTextButton::Place(toolbar, position);
    QToolBar* bar = toolbar.Bar();
    if (!bar)
        return 0;
    // This has to be known before PlaceAt, which may append an item and always returns a position
    // inside the bar. Afterwards both cases would look the same.
    const bool atEnd = position < 0 || position >= bar->actions().size();
    position = PlaceAt(*bar, position, false);
    m_controlId = toolbar.TakeControlId();
    // The null control asks for a real separator action. The width is passed along but has no
    // effect without a control.
    MakeSeparatorAt(*bar, position, nullptr, m_width, m_controlId);
    // The toolbar object does not keep a separator.
    return atEnd ? 0 : -1;
}
