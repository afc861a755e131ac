#include "engines/vbscript/ErrObject.h"

#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/Errors.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace engines::vbscript {

namespace {

enum Member { IdNumber = 1, IdDescription, IdSource, IdHelpFile, IdHelpContext, IdRaise, IdClear };

} // namespace

QString ErrObject::TypeName() const
{
    return u"ErrObject"_s;
}

int ErrObject::MemberId(const QString& name) const
{
    static const QHash<QString, int> ids = {
        {u"number"_s, IdNumber}, {u"description"_s, IdDescription}, {u"source"_s, IdSource},
        {u"helpfile"_s, IdHelpFile}, {u"helpcontext"_s, IdHelpContext}, {u"raise"_s, IdRaise},
        {u"clear"_s, IdClear},
    };
    return ids.value(name.toLower(), UnknownMemberId);
}

void ErrObject::Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result)
{
    if (memberId == DefaultMemberId)
        memberId = IdNumber;
    const bool put = kind == InvokeKind::Let;
    if (kind == InvokeKind::Set)
        Throw(ErrNoSuchMember);
    switch (memberId) {
    case IdNumber:
        if (put)
            m_number = ToLong(args.back());
        else
            result = Value::Long(m_number);
        return;
    case IdDescription:
        if (put)
            m_description = ToString(args.back());
        else
            result = Value::String(m_description);
        return;
    case IdSource:
        if (put)
            m_source = ToString(args.back());
        else
            result = Value::String(m_source);
        return;
    case IdHelpFile:
        if (put)
            m_helpFile = ToString(args.back());
        else
            result = Value::String(m_helpFile);
        return;
    case IdHelpContext:
        if (put)
            m_helpContext = ToLong(args.back());
        else
            result = Value::Long(m_helpContext);
        return;
    case IdRaise: {
        if (args.empty() || args.size() > 5 || put)
            Throw(ErrWrongArgCount, u"Raise"_s);
        const int number = ToLong(args[0]);
        // A number that is a full error code (0x800A…) is the language's own.
        const int own = (static_cast<std::uint32_t>(number) & 0xFFFF0000u) == 0x800A0000u ? (number & 0xFFFF) : number;
        QString source = args.size() > 1 && !args[1].deref().isMissing() ? ToString(args[1]) : u"VBScript runtime error"_s;
        QString text = args.size() > 2 && !args[2].deref().isMissing() ? ToString(args[2]) : ErrorText(own);
        if (text.isEmpty())
            text = u"Unknown runtime error"_s;
        ScriptException e(own, text, source);
        throw e;
    }
    case IdClear:
        Clear();
        return;
    default:
        Throw(ErrNoSuchMember);
    }
}

void ErrObject::Set(const ScriptException& e)
{
    m_number = e.number;
    m_description = e.description;
    m_source = e.source.isEmpty() ? u"VBScript runtime error"_s : e.source;
}

void ErrObject::Clear()
{
    m_number = 0;
    m_description.clear();
    m_source.clear();
    m_helpFile.clear();
    m_helpContext = 0;
}

} // namespace engines::vbscript
