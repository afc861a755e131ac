#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>

// The script engines' "Dialog" object: the program's stock dialogs, shown
// modally on the user-interface thread while the script waits, answering
// what the user chose. No state of its own; any thread.
class CXDialog final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXDialog;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXDialog; }
    const platform::MemberTable& DispatchMembers() const override;

    // Script members.
    bool ShowMoveListItemsDialog(QString caption, QString text, QString availableLabel, QString chosenLabel,
        platform::Variant available, platform::Variant chosen, platform::Variant displayFunction);
    bool ShowPropertyTreeDialog(QString caption, QString text, platform::Variant tree,
        platform::Variant keypath, platform::Variant callback);
    // The FTP Sites dialog: the chosen site's name after OK or Open, empty after Cancel.
    platform::Variant ShowManageFtpSites(platform::Variant siteName);
    platform::Variant OpenFtpSite();
};
