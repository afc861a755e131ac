#pragma once

#include "documents/FindReplaceClient.h"
#include "documents/FindSettings.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The editors' modeless Find and Replace dialog: the find text (and for
// Replace the replacement), whole word, match case, regular expression,
// smart replace (Replace only) and, for Find, the direction. Its requests go
// to its owner, which the editors re-target to the active view. Find Next
// stores the texts and options in the program's find settings first. One at
// a time; it deletes itself when closed, telling its owner and forgetting
// itself in the settings. Controls carry their dialog ids as object names.
// UI thread.
class CEditorsFindReplaceDialog : public QDialog {
    Q_OBJECT

public:
    // The option and request bits of the dialog's flags.
    static constexpr int Down = 0x1;
    static constexpr int WholeWordFlag = 0x2;
    static constexpr int MatchCaseFlag = 0x4;
    static constexpr int FindNextRequest = 0x8;
    static constexpr int ReplaceRequest = 0x10;
    static constexpr int ReplaceAllRequest = 0x20;
    static constexpr int DialogTermRequest = 0x40;

    static constexpr int FindTemplateId = 1548;
    static constexpr int ReplaceTemplateId = 1547;

    explicit CEditorsFindReplaceDialog(CFindSettings& settings);
    ~CEditorsFindReplaceDialog() override;

    // Builds the Find (findOnly) or Replace dialog over `parent`'s window,
    // owned by `owner`, with the texts and the option bits of `flags`; the
    // focus goes to the find text, all of it selected. False when it could
    // not be made.
    bool Create(
        bool findOnly, const QString& findWhat, const QString& replaceWith, int flags, QWidget* owner);

    bool FindOnly() const noexcept { return m_findOnly; }
    QWidget* Owner() const { return m_owner.data(); }
    void SetOwner(QWidget* owner) { m_owner = owner; }

    // What the owner reads during a request.
    QString GetFindString() const;
    QString GetReplaceString() const;
    bool SearchDown() const;
    bool MatchCase() const;
    bool MatchWholeWord() const;
    bool RegularExpression() const;
    bool SmartReplaceChecked() const;
    bool FindNext() const noexcept { return m_request == FindNextRequest; }
    bool ReplaceCurrent() const noexcept { return m_request == ReplaceRequest; }
    bool ReplaceAll() const noexcept { return m_request == ReplaceAllRequest; }
    bool IsTerminating() const noexcept { return m_request == DialogTermRequest; }
    // The option bits of the dialog now.
    int Flags() const;

    // Writes the texts and the options into the find settings (done on Find
    // Next; the owners call it before Replace All).
    void SaveFindSettings();
    // Shows the dialog and gives it the focus.
    void Activate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Build();
    void Send(int request);
    void OnFindNextClicked();

    CFindSettings& m_settings;
    bool m_findOnly = true;
    QPointer<QWidget> m_owner;
    int m_request = 0; // the request being sent, 0 between requests
    bool m_terminated = false;
    bool m_closing = false; // inside closeEvent: a reject only hides
    QLineEdit* m_findEdit = nullptr;
    QLineEdit* m_replaceEdit = nullptr; // Replace only
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_regularExpression = nullptr;
    QCheckBox* m_smartReplace = nullptr; // hidden in the Find dialog
    QGroupBox* m_direction = nullptr; // Find only
    QRadioButton* m_up = nullptr;
    QRadioButton* m_down = nullptr;
    QPushButton* m_findNext = nullptr;
};
