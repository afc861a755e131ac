#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <mutex>
#include <optional>

// One mail message held as a single text in the Internet message format,
// which scripts read (headers, bodies and multipart parts) and build by
// adding lines at either end. The SMTP object sends its text; the POP3
// object wraps each fetched message in one. A message made empty has no
// text at all (its string form is ""). Any thread: one lock guards the text.
class CXMailMessage final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXMailMessage;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXMailMessage; }
    const platform::MemberTable& DispatchMembers() const override;

    CXMailMessage() = default;
    explicit CXMailMessage(const QString& text);

    // Script members.
    QString ToString() const;
    QString GetHeader(QString name) const;
    QString GetBody(QString contentType) const;
    void Append(QString text);
    void InsertHeader(QString text);

    // Adds "<name><value>" and CR LF at the end (the SMTP object's headers).
    void AddHeader(const QString& name, const QString& value);
    // The text, or nothing for a message that never had one.
    std::optional<QString> Text() const;

private:
    mutable std::mutex m_mutex;
    std::optional<QString> m_text; // guarded by m_mutex
};
