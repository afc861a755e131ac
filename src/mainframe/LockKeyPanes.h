#pragma once

#include "platform/LockKeys.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

class QLabel;

// The status bar's CAP, NUM and SCRL panes: each is enabled while its lock
// key is on, and greyed while it is off or the platform does not say. The
// state is read when the panes are made, after every key the program gets
// and whenever the program comes forward (a lock key pressed in another
// program); reads asked for in one pass of the event loop make one read.
// UI thread only.
class CLockKeyPanes final : public QObject {
public:
    using Source = std::function<std::optional<platform::LockKeyStates>()>;

    // The panes in the order caps, num, scroll; they read `source`, the
    // platform's reader unless given another.
    CLockKeyPanes(std::array<QLabel*, 3> panes, QObject* parent, Source source = platform::ReadLockKeyStates);
    ~CLockKeyPanes() override;

    // Reads from another source from now on, starting at once.
    void SetSource(Source source);
    // Reads the state and sets the panes now.
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateSoon();

    std::array<QPointer<QLabel>, 3> m_panes;
    Source m_source;
    bool m_updatePending = false; // an Update is queued for the event loop
};
