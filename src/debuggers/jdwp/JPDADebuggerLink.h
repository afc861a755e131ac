#pragma once

#include <QString>
#include <QStringList>

class CXRootTreeNode;

// What a JDWP session tells the debugger object that started it: the
// handler texts and scripts the debugger's scripts listen for. Called on the
// session's connection thread; the debugger reaches the user-interface
// thread itself.
class CJPDADebuggerLink {
public:
    virtual ~CJPDADebuggerLink() = default;
    // Hands a text to the handlers registered under name ("Version").
    virtual void NotifyHandler(const QString& name, const QString& text) = 0;
    // The VM was resumed, by a step (true) or a continue.
    virtual void FireResume(bool step) = 0;
    // A breakpoint or step stopped the VM in the class at the line.
    virtual void FireBreakpointHit(const QString& className, int line) = 0;
    // Whether the debugger shows a variables tree at a stop (building one
    // asks the VM for the frame's values and fills tree nodes on the
    // user-interface thread).
    virtual bool ShowsVariables() const { return false; }
    // The frames of the stopped thread, innermost first, and the variables
    // tree of the frame shown (none when its method is unknown).
    virtual void FireContext(const QStringList& frames, CXRootTreeNode* variables) = 0;
};
