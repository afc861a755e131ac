#pragma once

#include "documents/SourceDoc.h"

#include <QPointer>

class CMultiDocTemplate;
class CWebEdit;

// The text of a popup editor: a piece of a web edit page's content, edited in
// a mini editor over the page. It has no file: the text comes from the page
// and goes back to it through the mini editor's callbacks, so nothing is
// read or written here and closing never asks to save. While reporting is
// on, every change also marks the page's own document modified. It stays out
// of the lists of the user's documents. UI thread only.
class CPopupTextDocument final : public CSourceDoc {
public:
    static const platform::RuntimeClass classCPopupTextDocument;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCPopupTextDocument; }

    CPopupTextDocument(CMultiDocTemplate* docTemplate, bool readOnly, CWebEdit* owner);

    void SetReportToOwner(bool report) noexcept { m_reportToOwner = report; }
    bool ReportsToOwner() const noexcept { return m_reportToOwner; }

    void SetModifiedFlag(bool modified) override;
    bool SaveModified() override { return true; }
    bool Save(SaveKind, const QString& = QString()) override { return false; }

private:
    QPointer<CWebEdit> m_owner;
    bool m_reportToOwner = false;
};
