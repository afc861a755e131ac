/*
 * Turns JVM type signatures into readable Java type names with a small one-pass parser.
 * NextTypeName consumes one type and moves the shared position on; the public functions call it in
 * a loop until they meet the closing parenthesis or the end. Every call made before the end
 * advances by at least one character, which is what makes those loops finish on malformed input.
 */
#include "debuggers/jdwp/JdwpSignatureText.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The name of the one type at `position` (moving past it), with a "[]" for
// each array level; empty for a character that names no type.
QString NextTypeName(const QString& signature, qsizetype& position, bool& isReference)
{
    int arrayLevels = 0;
    while (position < signature.size() && signature[position] == u'[') {
        ++arrayLevels;
        ++position;
    }
    // A signature that ends after its brackets names no type.
    if (position >= signature.size())
        return {};
    QString name;
    const char16_t code = signature[position++].unicode();
    switch (code) {
    case u'B':
        name = u"byte"_s;
        break;
    case u'C':
        name = u"char"_s;
        break;
    case u'D':
        name = u"double"_s;
        break;
    case u'F':
        name = u"float"_s;
        break;
    case u'I':
        name = u"int"_s;
        break;
    case u'J':
        name = u"long"_s;
        break;
    case u'S':
        name = u"short"_s;
        break;
    case u'V':
        name = u"void"_s;
        break;
    case u'Z':
        name = u"boolean"_s;
        break;
    case u'c':
        name = u"java.lang.Class"_s;
        break;
    case u'g':
        name = u"java.lang.ThreadGroup"_s;
        break;
    case u'l':
        name = u"java.lang.ClassLoader"_s;
        break;
    case u's':
        name = u"java.lang.String"_s;
        break;
    case u't':
        name = u"java.lang.Thread"_s;
        break;
    case u'L': {
        const qsizetype end = signature.indexOf(u';', position);
        // Without a closing ";" the rest of the signature is taken as the class name.
        const qsizetype stop = end < 0 ? signature.size() : end;
        name = signature.mid(position, stop - position).replace(u'/', u'.');
        position = end < 0 ? stop : end + 1;
        break;
    }
    default:
        return {};
    }
    if (code == u'L' || code == u'c' || code == u'g' || code == u'l' || code == u's' || code == u't')
        isReference = true;
    for (int i = 0; i < arrayLevels; ++i)
        name += u"[]"_s;
    return name;
}

} // namespace

bool TypeNameOfSignature(const QString& signature, QString& out)
{
    bool isReference = false;
    qsizetype position = 0;
    while (position < signature.size() && signature[position] != u')')
        out += NextTypeName(signature, position, isReference);
    return isReference;
}

QString MethodSignatureText(const QString& signature)
{
    QString text;
    bool isReference = false;
    qsizetype position = 0;
    if (position < signature.size() && signature[position] == u'(') {
        text += u'(';
        ++position;
        QStringList parameters;
        while (position < signature.size() && signature[position] != u')') {
            const QString name = NextTypeName(signature, position, isReference);
            // An unknown character yields an empty name, which would otherwise show as a stray
            // comma.
            if (!name.isEmpty())
                parameters << name;
        }
        text += parameters.join(u", "_s);
        if (position < signature.size()) {
            text += u')';
            ++position;
        }
    }
    // For (I)V the position now stands at V. A signature without parameters in parentheses is read
    // from its start as a lone type.
    const QString returnType = NextTypeName(signature, position, isReference);
    if (returnType != u"void"_s)
        text += returnType;
    return text;
}

QString MethodDisplayName(const QString& name, const QString& signature)
{
    return name + MethodSignatureText(signature);
}
