#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <QStringList>
#include <vector>

// One piece of work for the Java VM inside the program: load or unload a
// class, or call a class's static main or a static method taking and
// returning objects. A result, when a result script is named, goes to that
// script's function (empty: "OnResult") on the user-interface thread.
struct CJavaVmRequest {
    enum class Kind { LoadClass, UnloadClass, RunMainMethod, RunObjectMethod };
    Kind kind = Kind::LoadClass;
    QString className; // with '.' or '/'
    QString methodName;
    QString resultScript; // empty: no result is delivered
    QString resultFunction; // empty: "OnResult"
    QStringList stringArguments; // of a main-method request
    std::vector<platform::Variant> valueArguments; // of an object-method request
};

// Where the VM comes from and what it sees: whether scripts may use it
// ([Java] AllowJavaScripts), the program folder (its Ide/Classes folder is
// the class path, Ide/Lib the library path) and the Java home a setting
// names ([Java] JavaHome; tried after JAVA_HOME and the system's default).
struct CJavaVmSettings {
    bool allowed = true;
    QString programFolder;
    QString configuredHome;
};

// Set once at start-up, before any request. User-interface thread.
void ConfigureJavaVm(const CJavaVmSettings& settings);

// Hands a request to the VM and returns without waiting for it. The first
// request starts the VM (the runtime library is opened then, on the VM's own
// thread); each request then starts at once on a worker thread, one that
// waits for work or else a new one, so several run at once and results come
// back in the order they finish. False when the VM
// does not run: not allowed, no Java runtime found, or it failed to start,
// which the output panel was told once. Any thread.
bool QueueJavaVmRequest(CJavaVmRequest request);

// At exit: no request is taken any more, results are dropped and the
// helper natives do nothing. The VM is left to end with the process, since
// ending it would wait for every Java thread the scripts left running.
// Waits at most a second for the VM's thread. User-interface thread.
void StopJavaVm();

// The Java home whose server runtime library (lib/server/libjvm.so) exists:
// JAVA_HOME, else the home of the system's default `java`, else the
// configured one; empty when there is none.
QString FindJvmHome(const QString& configuredHome);

// The script error of a request the VM does not take.
const QString& JavaVmNotStartedText();
