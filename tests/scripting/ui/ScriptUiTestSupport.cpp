/*
 * Builds the program around a script test and plays the user in front of its modal dialogs. The
 * fixture registers the script objects, points the process-wide folders, profile and message box
 * hook at scratch data, shows a main window, and undoes this in its destructor. Dialog answers
 * wait in one shared queue, which a timer works through while a modal dialog runs its own event
 * loop. The remaining functions are small clicks and lookups for use inside such answers.
 */
#include "ScriptUiTestSupport.h"

#include "app/ProgramLinks.h"
#include "base/FolderLayout.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "base/SettingsProfile.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "scripting/ui/ScriptUi.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The timers hold this queue only weakly: replacing or resetting it makes an older timer find
// nothing and delete itself.
std::shared_ptr<std::vector<DialogAnswer>> g_answers;

} // namespace

// The profile's path lies in m_dir, so m_dir has to be declared, and thus constructed, before
// m_profile.
ScriptUiFixture::ScriptUiFixture()
    : m_profile(m_dir.filePath(u"Tavelin Prime.ini"_s))
{
    RegisterScriptEngines();
    RegisterScriptObjects();
    RegisterScriptUi();
    // The current layout is copied and only two folders are changed; their old values are kept so
    // that the destructor can put them back.
    CFolderLayout layout = CFolderLayout::Current();
    m_previousData = layout.data;
    m_previousTools = layout.tools;
    layout.data = m_dir.path();
    layout.tools = testsupport::FixturePath(u"scripting/ui"_s);
    CFolderLayout::Publish(layout);
    SetSettingsProfile(&m_profile);
    // The hook captures this fixture, so it has to be taken out again before the fixture is gone.
    SetMessageBoxAnswerer([this](const QString& text, unsigned, const QString&) {
        m_boxes << text;
        return IDOK;
    });
    SetMainFrameShuttingDown(false);
    m_frame = std::make_unique<CMainFrame>(m_profile, m_preferences, m_dir.filePath(u"Output"_s));
    WireProgramLinks();
    WireMainFrameLinks(*m_frame);
    m_frame->resize(900, 600);
    m_frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
}

// The cached scripts and script tables go while the main window still exists. The profile is unset
// only after the window, which was built over it, has been destroyed and the pending messages have
// been handled.
ScriptUiFixture::~ScriptUiFixture()
{
    DeleteAllScriptCacheEntries();
    FreeScriptUiTables();
    FreeScriptObjectTables();
    m_frame.reset();
    MessageHub::PumpPending();
    SetMainFrameShuttingDown(false);
    SetMessageBoxAnswerer(nullptr);
    SetSettingsProfile(nullptr);
    CFolderLayout layout = CFolderLayout::Current();
    layout.data = m_previousData;
    layout.tools = m_previousTools;
    CFolderLayout::Publish(layout);
    g_answers.reset();
}

DispatchRef<CScriptSite> ScriptUiFixture::Run(const QString& name)
{
    DispatchRef<CScriptSite> site(new CScriptSite);
    // A script that fails to load is recorded as a failure, but the run goes on and the caller
    // still gets a site.
    EXPECT_TRUE(site->LoadScriptFile(Fixture(name))) << name.toStdString();
    site->Run();
    return site;
}

QString ScriptUiFixture::TakeLog()
{
    const QString log = VariantToString(GetScriptGlobal(u"log"_s).value_or(Variant()));
    // Removing the global makes the next call return only what was written since this one.
    RemoveScriptGlobal(u"log"_s);
    return log;
}

QString ScriptUiFixture::Fixture(const QString& name)
{
    return testsupport::FixturePath(u"scripting/ui/"_s + name);
}

void AnswerDialogs(std::vector<DialogAnswer> answers)
{
    g_answers = std::make_shared<std::vector<DialogAnswer>>(std::move(answers));
    auto* timer = new QTimer(qApp);
    const std::weak_ptr<std::vector<DialogAnswer>> queue = g_answers;
    QObject::connect(timer, &QTimer::timeout, timer, [queue, timer] {
        const std::shared_ptr<std::vector<DialogAnswer>> answers = queue.lock();
        // The timer ends itself once the last answer has been given or the queue has been
        // replaced.
        if (!answers || answers->empty()) {
            timer->deleteLater();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // With no visible modal dialog yet, the timer stays on and looks again 5 milliseconds
        // later.
        if (!dialog || !dialog->isVisible())
            return;
        // The answer is copied out and taken off the queue before it runs, so it outlives the
        // erase, and PendingAnswers called from inside it counts only those still to come.
        const DialogAnswer answer = answers->front();
        answers->erase(answers->begin());
        answer(*dialog);
    });
    timer->start(5);
}

int PendingAnswers()
{
    return g_answers ? int(g_answers->size()) : 0;
}

bool AnswerNestedDialog(const DialogAnswer& answer, const std::function<void()>& opening)
{
    // The dialog being answered is already the active modal one; remembering it keeps the timer
    // from answering it in place of the new one.
    QWidget* const outer = QApplication::activeModalWidget();
    bool answered = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (answered || !dialog || dialog == outer || !dialog->isVisible())
            return;
        answered = true;
        answer(*dialog);
    });
    timer.start(5);
    // The timer has to be running before this call, because a modal dialog opened here returns
    // only when it has been ended.
    opening();
    return answered;
}

void DoubleClick(QWidget* widget, const QPoint& point)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
}

void ClickButton(QDialog& dialog, const QString& name)
{
    // Control has already recorded the failure when the button is missing, so nothing more than
    // skipping the click is needed.
    if (auto* button = Control<QAbstractButton>(dialog, name))
        QTest::mouseClick(button, Qt::LeftButton);
}

QPushButton* OkButton(QDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

void ClickOk(QDialog& dialog)
{
    QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
}

QStringList RowTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

void DoubleClickRow(QListWidget* list, int row)
{
    DoubleClick(list->viewport(), list->visualItemRect(list->item(row)).center());
}
