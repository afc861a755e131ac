#pragma once

// The settings tests' fixture: a main window, the document manager and real
// editors (the editor-object fixture), with the document, editor and view
// settings back at their defaults in every test, and the dialogs' controls
// found by their ids.

#include "EditorObjectsFixture.h"
#include "base/HelperPreferences.h"
#include "documents/DocumentSettings.h"
#include "documents/ViewSettings.h"
#include "editor/EditorSettings.h"
#include "scripting/objects/settings/Preferences.h"
#include "settings/DialogParts.h"
#include "stores/PreferenceMaps.h"

#include <QDialog>

class SettingsTest : public EditorObjects {
protected:
    SettingsTest()
        : m_editorSettings(EditorSettings())
        , m_documentSettings(DocumentSettings())
        , m_viewSettings(ViewSettings())
    {
        EditorSettings() = CEditorSettings();
        DocumentSettings() = CDocumentSettings();
        ViewSettings() = CViewSettings();
    }
    ~SettingsTest() override
    {
        CPreferenceMaps::Free();
        EditorSettings() = m_editorSettings;
        DocumentSettings() = m_documentSettings;
        ViewSettings() = m_viewSettings;
    }

    template <class Widget> static Widget* Control(const QWidget& dialog, int id)
    {
        auto* widget = dialog.findChild<Widget*>(QString::number(id));
        EXPECT_NE(widget, nullptr) << "control " << id;
        return widget;
    }

    // A runner that plays the user on the dialog and then presses OK or Cancel.
    enum class Ending { Ok, Cancel };
    template <class Play> static DialogRunner Playing(Play play, Ending ending = Ending::Ok)
    {
        return [play, ending](QDialog& dialog) {
            play(dialog);
            if (ending == Ending::Ok)
                dialog.accept();
            else
                dialog.reject();
            return dialog.result() == QDialog::Accepted;
        };
    }

private:
    CEditorSettings m_editorSettings;
    CDocumentSettings m_documentSettings;
    CViewSettings m_viewSettings;
};
