#pragma once

#include "debuggers/jdwp/JdwpIds.h"
#include "debuggers/jdwp/JdwpValue.h"

#include <QString>
#include <optional>
#include <vector>

class CJPDAClassReference;
class CJPDASession;
struct CJPDAField;
struct CJPDAVariable;

// The values of a stopped debuggee, read on the session's connection thread
// (RunOnConnectionThread); each call asks the VM and waits nested for its
// answer. None means no answer: the session ended, or the VM refused (its
// "VM error" line is in the session's output). Arrays are read a page at a
// time, so a huge array costs only the page asked for.

// The values of the frame's variables, in the order given.
std::optional<std::vector<CJPDAValue>> FrameValues(CJPDASession& session, const CJPDAObjectID& thread,
    const CJPDAFrameID& frame, const std::vector<const CJPDAVariable*>& variables);
// The frame's "this"; a null object in a static method.
std::optional<CJPDAValue> FrameThisObject(
    CJPDASession& session, const CJPDAObjectID& thread, const CJPDAFrameID& frame);

// The values of the class's static fields, in field order; read once per
// stop of the VM.
const std::vector<CJPDAValue>& StaticValues(CJPDASession& session, CJPDAClassReference& classReference);
std::optional<std::vector<CJPDAValue>> ObjectValues(
    CJPDASession& session, const CJPDAObjectID& object, const std::vector<const CJPDAField*>& fields);
// The class of the object as the VM has it (a subclass of the declared type).
CJPDAClassReference* ObjectClass(CJPDASession& session, const CJPDAObjectID& object);

std::optional<int> ArrayLength(CJPDASession& session, const CJPDAObjectID& array);
// The elements first to first + count - 1.
std::optional<std::vector<CJPDAValue>> ArrayValues(
    CJPDASession& session, const CJPDAObjectID& array, int first, int count);
std::optional<QString> StringValue(CJPDASession& session, const CJPDAObjectID& string);

std::optional<QString> ThreadName(CJPDASession& session, const CJPDAObjectID& thread);
std::optional<CJPDAObjectID> ThreadGroupOf(CJPDASession& session, const CJPDAObjectID& thread);
std::optional<QString> ThreadGroupName(CJPDASession& session, const CJPDAObjectID& group);

// The object's toString() text, run on the thread of the stop while every
// other thread stays suspended. None (with a line in the session's output)
// while the VM runs, when toString() throws, or when the VM refuses.
std::optional<QString> InvokeToString(
    CJPDASession& session, const CJPDAObjectID& object, const CJPDAObjectID& thread);
