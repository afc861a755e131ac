#pragma once

class CJPDAClassReference;
class CJPDAMethod;
class CJPDASession;

// A bound on the superclass chains walked, against a peer that describes a
// chain which loops.
inline constexpr int MaxClassDepth = 4096;

// What a class reference learns on demand: each loader asks the VM the
// first time and waits nested on the connection thread. When the session
// ends first, or the VM has no such information, the data stays empty and
// callers treat it as absent.

// The method's local variables; a method compiled without them gets "this"
// and its parameters by number.
void LoadVariableTable(CJPDASession& session, CJPDAMethod& method);
void LoadFields(CJPDASession& session, CJPDAClassReference& classReference);
// The superclass, known to the session's caches; none for java.lang.Object
// and interfaces.
CJPDAClassReference* GetSuperclass(CJPDASession& session, CJPDAClassReference& classReference);
// True when the class or one of its superclasses declares a field.
bool HasFields(CJPDASession& session, CJPDAClassReference& classReference);
