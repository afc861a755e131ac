#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>

// The script view of one smart-key definition of a document type: the key
// event of an editor that runs a handler script, with its title and whether
// it is active. It keeps only the type and the event string and finds the
// definition again at every call, so it never outlives what it names; an
// object made by class, or one whose definition went, answers empty values
// and ignores every set. Setting `active` also stores the state in
// "SmartKeysActiveState.map" under the type followed by the event string.
// Any thread: the definitions are reached on the user-interface thread.
class CXSmartKey final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXSmartKey;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXSmartKey; }
    const platform::MemberTable& DispatchMembers() const override;

    CXSmartKey() = default;
    CXSmartKey(QString fileType, QString eventString);

    // Script members.
    QString GetTitle() const;
    void SetTitle(QString title);
    QString GetHandlerPath() const;
    void SetHandlerPath(QString path);
    bool GetActive() const;
    void SetActive(bool active);
    QString GetEventString() const;
    QString GetFileType() const { return m_fileType; }

private:
    const QString m_fileType;
    const QString m_eventString;
};
