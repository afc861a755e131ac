// Java class files from class paths and archives: the reader, then every
// question the Java services ask of a class.

#include "FuzzTarget.h"
#include "java/classes/JavaClassFile.h"
#include "java/classes/ModifiedUtf8.h"

// Every query below runs whether or not the read succeeded, so a rejected file must answer them
// too. Only the loaded flag and the empty name are checked; for the rest, returning at all is the
// test.
TAVELIN_FUZZ_TARGET(java_class_file)
{
    CJavaClassFile classFile;
    const bool loaded = classFile.Read(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    FuzzCheck(loaded == classFile.IsLoaded(), "the read's answer is the loaded flag");
    const QString name = classFile.GetClassName();
    FuzzCheck(loaded || name.isEmpty(), "an unloaded class has no name");
    classFile.GetPackageName();
    classFile.GetSuperClassName();
    classFile.GetInterfaceNames();
    classFile.GetSourceFileName();
    classFile.GetMemberType(QStringLiteral("x"));
    for (int line = 0; line < 4; ++line)
        classFile.FindClassForLine(line);
    classFile.ListMembers(QStringLiteral("a.B"), { 0x3f, 0x10 });
    // Descriptors come from the input, so both readers may be given text that is no valid
    // descriptor.
    for (const CClassMember& method : classFile.Methods()) {
        JavaSignatureText(ToModifiedUtf8(classFile.Utf8(method.m_descriptorIndex)), false);
        JavaTypeName(ToModifiedUtf8(classFile.Utf8(method.m_descriptorIndex)));
    }
}
