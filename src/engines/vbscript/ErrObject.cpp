#include "engines/vbscript/ErrObject.h"

#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/Errors.h"

using namespace Qt::StringLiterals;

namespace engines::vbscript {

QString ErrObject::TypeName() const
{
    return u"ErrObject"_s;
}

const BuiltinMemberTable& ErrObject::Members()
{
    static const BuiltinMemberTable table {
        Property<&ErrObject::Number, &ErrObject::SetNumber>(u"Number").Default(),
        Property<&ErrObject::Description, &ErrObject::SetDescription>(u"Description"),
        Property<&ErrObject::Source, &ErrObject::SetSource>(u"Source"),
        Property<&ErrObject::HelpFile, &ErrObject::SetHelpFile>(u"HelpFile"),
        Property<&ErrObject::HelpContext, &ErrObject::SetHelpContext>(u"HelpContext"),
        Method<&ErrObject::Raise>(u"Raise"),
        Method<&ErrObject::Clear>(u"Clear"),
    };
    return table;
}

// Raise number[, source[, description[, helpfile[, helpcontext]]]]. The
// number is one of the language's (1 to 65535), one of its full codes
// (0x800A…), a system code, which becomes the language's number for it when
// there is one (E_OUTOFMEMORY is 7), or any other negative code (vbObjectError
// + n); 0 and larger numbers are an invalid argument. Omitted arguments keep
// what the Err object holds, so a second Raise repeats the first one's source,
// text and help unless Clear ran between.
void ErrObject::Raise(std::span<Value> args)
{
    if (args.empty() || args.size() > 5)
        Throw(ErrWrongArgCount, u"Raise"_s);
    const int given = ToLong(args[0]);
    const int number = LanguageErrorOf(given).value_or(given);
    if (number == 0 || number > 0xFFFF)
        Throw(ErrInvalidCall);
    auto text = [&](std::size_t i, const QString& held) {
        return i < args.size() && !args[i].deref().isMissing() ? ToString(args[i]) : held;
    };
    QString source = text(1, m_source);
    if (source.isEmpty())
        source = RuntimeErrorSource();
    QString description = text(2, m_description);
    if (description.isEmpty())
        description = ErrorText(number).isEmpty() ? u"Unknown runtime error"_s : ErrorText(number);
    ScriptException e(number, description, source);
    e.helpFile = text(3, m_helpFile);
    e.helpContext = args.size() > 4 && !args[4].deref().isMissing() ? ToLong(args[4]) : m_helpContext;
    throw e;
}

void ErrObject::Set(const ScriptException& e)
{
    m_number = e.number;
    m_description = e.description;
    m_source = e.source.isEmpty() ? RuntimeErrorSource() : e.source;
    m_helpFile = e.helpFile;
    m_helpContext = e.helpContext;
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
