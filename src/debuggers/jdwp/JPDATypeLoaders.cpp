/*
 * Fills in the variables, fields and superclass of a class or method by asking the VM, and keeps
 * the answers in the class and method objects. Each loader first looks at what is already stored,
 * and only then sends a request and waits for the reply. HasFields combines two of them to climb
 * the superclass chain.
 */
#include "debuggers/jdwp/JPDATypeLoaders.h"

#include "debuggers/jdwp/JPDAClassCommands.h"
#include "debuggers/jdwp/JPDAClassReference.h"
#include "debuggers/jdwp/JPDAQuery.h"
#include "debuggers/jdwp/JPDASession.h"

using namespace Qt::StringLiterals;

namespace {

enum : quint8 { ReferenceTypeSet = 2, ClassTypeSet = 3, MethodSet = 6 };
enum : quint8 { FieldsCommand = 4, SuperclassCommand = 1, VariableTableCommand = 2 };

} // namespace

void LoadVariableTable(CJPDASession& session, CJPDAMethod& method)
{
    if (method.variableTableLoaded)
        return;
    CJPDAPacket request = ObjectPacket(MethodSet, VariableTableCommand, method.Owner().classID);
    CJdwpWriter methodID;
    method.methodID.WriteTo(methodID);
    request.data += methodID.Data();
    const auto reply = AskVM(session, request, u"CJPDAGetVariableTableFor"_s, AbsentInformation::IsAnswer);
    // Other work can run during the nested wait and may have loaded the table already; reading it
    // twice is avoided. Without a reply the flag stays unset, so a later call asks again.
    if (method.variableTableLoaded || !reply)
        return;
    // An error reply is a final answer here: the variables are derived from the method's signature
    // instead.
    if (reply->errorCode != 0) {
        method.UseSignatureVariables();
        return;
    }
    CJdwpReader reader(reply->packet);
    method.ReadVariableTable(reader);
}

void LoadFields(CJPDASession& session, CJPDAClassReference& classReference)
{
    if (classReference.fieldsLoaded || classReference.classID.IsNull())
        return;
    const auto reply = AskVM(session, ObjectPacket(ReferenceTypeSet, FieldsCommand, classReference.classID),
        u"CJPDAGetFieldTableFor"_s, AbsentInformation::IsAnswer);
    // The fields may have been loaded during the wait; pointers into them must not be disturbed by
    // a second read.
    if (classReference.fieldsLoaded)
        return;
    if (!reply || reply->errorCode != 0) {
        // Asked once: a class the VM cannot describe counts as without fields.
        classReference.fieldsLoaded = true;
        return;
    }
    CJdwpReader reader(reply->packet);
    classReference.ReadFields(reader);
}

CJPDAClassReference* GetSuperclass(CJPDASession& session, CJPDAClassReference& classReference)
{
    if (classReference.superclass || classReference.superclassKnown)
        return classReference.superclass;
    const auto reply = AskVM(session, ObjectPacket(ClassTypeSet, SuperclassCommand, classReference.classID),
        u"CJPDAGetSuperclassIDFor"_s);
    // A failed request still counts as known: nobody waits for it again.
    classReference.superclassKnown = true;
    if (!reply)
        return nullptr;
    CJdwpReader reader(reply->packet);
    // A null ID is how the VM says there is no superclass. With superclassKnown set above, later
    // calls return null without asking.
    if (!classReference.superclassID.ReadFrom(reader) || classReference.superclassID.IsNull())
        return nullptr;
    classReference.superclass = LoadClassByID(session, classReference.superclassID);
    return classReference.superclass;
}

bool HasFields(CJPDASession& session, CJPDAClassReference& classReference)
{
    CJPDAClassReference* current = &classReference;
    // The walk ends at the first class with fields, so classes above it are not queried. If the
    // class has none but its direct superclass has one, the answer comes at depth 1.
    for (int depth = 0; current && depth < MaxClassDepth; ++depth) {
        LoadFields(session, *current);
        if (!current->fields.empty())
            return true;
        current = GetSuperclass(session, *current);
    }
    return false;
}
