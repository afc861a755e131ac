/*
 * Shows the dialogs and message boxes that scripts ask for, and carries work from other threads to
 * the user-interface thread. For the latter, start-up creates a message target and publishes its
 * handle under a guard; a caller elsewhere sends it the address of a function and waits until that
 * has run. When the application object goes, the handle is cleared and the target destroyed. The
 * dialog functions create widgets directly, so they must already be on the user-interface thread.
 */
#include "scripting/objects/links/HostWindowMessages.h"

#include "base/FileChoosers.h"
#include "base/MessagePumps.h"
#include "base/PromptRequest.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "scripting/objects/links/ObjectFactories.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr MessageId RunWorkMessage = 1;

// Threads other than the user-interface thread read this handle, hence the guard. A null handle
// means that there is no target yet, or no longer.
Guarded<TargetHandle>& UiTarget()
{
    static Guarded<TargetHandle> target;
    return target;
}

// The target lives as long as the application object: its anchor is a child
// of it, and the target goes with the anchor, before the hub does.
std::unique_ptr<MessageTarget>& UiTargetOwner()
{
    static std::unique_ptr<MessageTarget> owner;
    return owner;
}

} // namespace

Dispatch* ChooseScriptFile(QWidget* owner, const CChooseFileRequest& request)
{
    QString folder;
    // Works out the folder to start in from the initial path and the request's key; the dialog
    // needs it when it is constructed.
    GetDialogInitialFolder(request.initialPath, folder, request.key);
    platform::ModalDialog<QFileDialog> dialog(
        owner, request.title, folder, SingleFilter(request.filterName, request.filter));
    dialog->setObjectName(u"ChooseFile"_s);
    PrepareFileDialog(*dialog);
    dialog->setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Only an existing file is preselected; a folder or a new name sets no selection.
    if (const QFileInfo initial(request.initialPath); initial.isFile())
        dialog->selectFile(initial.fileName());
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    Dispatch* result = nullptr;
    if (chosen) {
        const QString path = dialog->selectedFiles().constFirst();
        FireOnDefaultDirectory(path);
        // Detach gives up the reference without releasing it, so the caller owns the returned
        // object and has to release it. A cancelled dialog returns null.
        result = MakeFileObject(path).Detach();
    }
    PumpMessages(false);
    return result;
}

// Qt separates patterns by spaces inside brackets, not by semicolons: "Java" with "*.java;*.jav"
// becomes "Java (*.java *.jav)". Without a name the raw pattern stands in for it, and without a
// pattern there is no filter at all.
QString SingleFilter(const QString& name, const QString& pattern)
{
    if (pattern.isEmpty())
        return QString();
    QString patterns = pattern;
    patterns.replace(u';', u' ');
    return (name.isEmpty() ? pattern : name) + u" ("_s + patterns + u')';
}

void ShowScriptAlert(const QString& text)
{
    DoMessageBox(text, MB_OK);
    PumpMessages(false);
}

bool ShowScriptConfirm(const QString& text)
{
    // Only Yes confirms; every other way to end the box counts as no.
    const bool confirmed = DoMessageBox(text, MB_YESNO) == IDYES;
    PumpMessages(false);
    return confirmed;
}

bool ShowScriptPrompt(QWidget* owner, CPromptRequest& request)
{
    // A request without a label shows an empty one. The request's text is both the preset and the
    // answer, and changes only when the user confirms.
    const bool confirmed = RunPromptDialog(owner, request.label ? *request.label : QString(), request.text);
    PumpMessages(false);
    return confirmed;
}

// Qt keeps override cursors on a stack, so two calls with true need two with false before the
// normal cursor is back. A false without a cursor set is ignored.
void ShowScriptWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void InitScriptObjectsUiThread()
{
    QCoreApplication* application = QCoreApplication::instance();
    // A second call changes nothing. Before the application object exists there is nothing to hang
    // the anchor on, so the call does nothing and can be repeated later.
    if (UiTargetOwner() || !application)
        return;
    auto* anchor = new QObject(application);
    UiTargetOwner()
        = std::make_unique<MessageTarget>(anchor, [](MessageId id, WParam, LParam lParam, RecordPtr) {
              // The number carries the address of the sender's function, which is still alive
              // because the sender waits. The answer 1 is what RunOnUiThread takes as proof that
              // the message arrived.
              if (id == RunWorkMessage && lParam)
                  (*reinterpret_cast<const std::function<void()>*>(lParam))();
              return MessageResult(1);
          });
    UiTarget().Set(UiTargetOwner()->Handle());
    QObject::connect(anchor, &QObject::destroyed, [] {
        // The handle is cleared before the target goes, so that a thread which asks from now on
        // finds null instead of a handle to a destroyed target.
        UiTarget().Set(TargetHandle());
        UiTargetOwner().reset();
    });
}

// Returns true once the work has run and false when it could not be delivered, in which case
// results the work was to fill keep their old values. On the user-interface thread the work runs
// directly, without a message.
bool RunOnUiThread(const std::function<void()>& work)
{
    if (MessageHub::Instance().IsUiThread()) {
        work();
        return true;
    }
    const TargetHandle target = UiTarget().Get();
    if (target.IsNull())
        return false;
    // The message holds only a pointer to the caller's function, so it must be sent and waited
    // for; a posted message could outlive the function.
    return SendMessage(target, RunWorkMessage, 0, reinterpret_cast<LParam>(&work)) == 1;
}

QRect MainWindowScreenRect()
{
    // Stays a null rectangle if the work can't be delivered or there is no screen.
    QRect rect;
    RunOnUiThread([&rect] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // The first visible main window wins, with its frame included. The return leaves only
            // the lambda, and skips the fallback to the primary screen's usable area.
            if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) {
                rect = widget->frameGeometry();
                return;
            }
        }
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            rect = screen->availableGeometry();
    });
    return rect;
}

// The dialog's widgets belong to the dialog and go with it, so the text has to be read before this
// function ends. On Cancel the caller's text is left untouched.
bool RunPromptDialog(QWidget* owner, const QString& label, QString& text)
{
    platform::ModalDialog<QDialog> dialog(owner);
    dialog->setObjectName(u"Prompt"_s);
    dialog->setWindowTitle(u"Prompt"_s);
    auto* layout = new QVBoxLayout(dialog.get());
    auto* labelControl = new QLabel(label, dialog.get());
    labelControl->setObjectName(u"1105"_s);
    auto* edit = new QLineEdit(text, dialog.get());
    edit->setObjectName(u"1164"_s);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(labelControl);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    edit->setFocus();
    // The preset is selected, so typing replaces it and Enter keeps it.
    edit->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = edit->text();
    return true;
}

// One dialog serves several requests: the label and the two browse buttons appear only if their
// texts are given. The text field is the single source of the answer, so the buttons just write
// into it and the user can still edit the path.
bool RunPathDialog(QWidget* owner, const CPathDialogOptions& options, QString& text)
{
    platform::ModalDialog<QDialog> dialog(owner);
    dialog->setObjectName(options.caption);
    dialog->setWindowTitle(options.caption);
    auto* layout = new QVBoxLayout(dialog.get());
    if (!options.label.isEmpty())
        layout->addWidget(new QLabel(options.label, dialog.get()));
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(options.text, dialog.get());
    edit->setObjectName(options.editName);
    row->addWidget(edit);
    if (!options.folderButtonText.isEmpty()) {
        auto* button = new QPushButton(options.folderButtonText, dialog.get());
        // The handler refers to local variables, which is sound because the dialog runs and ends
        // within this function.
        QObject::connect(button, &QPushButton::clicked, dialog.get(), [&] {
            QString folder;
            // The field's current text is the starting folder; a cancelled choice leaves the field
            // as it was.
            if (BrowseForFolder(dialog.get(), options.folderTitle, folder, edit->text()))
                edit->setText(folder);
        });
        row->addWidget(button);
    }
    if (!options.filesButtonText.isEmpty()) {
        auto* button = new QPushButton(options.filesButtonText, dialog.get());
        QObject::connect(button, &QPushButton::clicked, dialog.get(), [&] {
            platform::ModalDialog<QFileDialog> files(
                dialog.get(), options.filesTitle, QFileInfo(edit->text()).path(), options.filter);
            PrepareFileDialog(*files);
            files->setFileMode(options.severalFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
            // Several files become one text, joined by semicolons: x.jar and y.jar in /lib give
            // "/lib/x.jar;/lib/y.jar". The caller has to split it again.
            if (files.Accepted() && !files->selectedFiles().isEmpty())
                edit->setText(files->selectedFiles().join(u';'));
        });
        row->addWidget(button);
    }
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
    if (!options.acceptText.isEmpty())
        buttons->button(QDialogButtonBox::Ok)->setText(options.acceptText);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);
    edit->setFocus();
    // On Cancel the caller's text keeps its value, even if a browse button has changed the field.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = edit->text();
    return true;
}
