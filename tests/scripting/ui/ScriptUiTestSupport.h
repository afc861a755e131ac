#pragma once

#include "mainframe/MainFrame.h"
#include "platform/Profile.h"
#include "platform/automation/DispatchRef.h"
#include "scripthost/ScriptSite.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The program as scripts meet it: the script engines, the program's Host and
// Application and the script-built user interface, and a real main window
// over a scratch profile, data folder and output folder. Scripts come from
// tests/fixtures/scripting/ui (the Tools folder) and write what they saw into
// the global "log" (TakeLog). Message boxes are answered and recorded.
class ScriptUiFixture : public ::testing::Test {
protected:
    ScriptUiFixture();
    ~ScriptUiFixture() override;

    // Runs a fixture script on this thread; the site stays with the caller.
    platform::DispatchRef<CScriptSite> Run(const QString& name);
    static QString TakeLog();
    static QString Fixture(const QString& name);
    QStringList MessageBoxes() const { return m_boxes; }

    QTemporaryDir m_dir;
    platform::Profile m_profile;
    CFramePreferences m_preferences;
    std::unique_ptr<CMainFrame> m_frame;

private:
    QString m_previousData;
    QString m_previousTools;
    QStringList m_boxes;
};

// Answers the modal dialogs as they come, in order: each answer gets the
// dialog and ends it (accepts or rejects it, or clicks a button that does).
using DialogAnswer = std::function<void(QDialog&)>;
void AnswerDialogs(std::vector<DialogAnswer> answers);
// The answers not given yet (0 when every dialog came).
int PendingAnswers();

// Does what opens a dialog over the one being answered (a click on its
// button, say) and answers that dialog; true when it came.
bool AnswerNestedDialog(const DialogAnswer& answer, const std::function<void()>& opening);

// A user's double click on a point of a widget: a click, then the double click.
void DoubleClick(QWidget* widget, const QPoint& point);

// The dialog's child of that name and class (a failed expectation when missing).
template <class Widget> Widget* Control(QDialog& dialog, const QString& name)
{
    Widget* widget = dialog.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
}

// A user's click on the dialog's button of that name.
void ClickButton(QDialog& dialog, const QString& name);
// The dialog's OK button, and a user's click on it.
QPushButton* OkButton(QDialog& dialog);
void ClickOk(QDialog& dialog);

// The texts of a list's rows, top down.
QStringList RowTexts(const QListWidget* list);
// A user's double click on a row of a list.
void DoubleClickRow(QListWidget* list, int row);
