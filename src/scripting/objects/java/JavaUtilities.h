#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>

// The script object `Java` through which scripts reach the Java services:
// class names, packages and class-path roots of files, the source of a
// class, new packages and Java files, the completion lookups, and the Java
// VM inside the program. It holds no state: one shared object serves every
// script, and `Host.createObject("CXJavaUtilities")` makes more. Members run
// on the calling script's thread and reach windows through the
// user-interface thread.
class CXJavaUtilities final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXJavaUtilities;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXJavaUtilities; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive&) override { } // nothing to store

    // Script members, in the order of the member table (`type` is the base's).
    platform::Variant GetClassName(platform::Variant file);
    platform::Variant CreateJavaPackage();
    bool SetMSJDebugMode();
    bool ClearMSJDebugMode();
    platform::Variant CreateJavaFile(platform::Variant function, platform::Variant templateName);
    platform::Variant GetClassPath(platform::Variant file);
    platform::Variant OpenClassSource(
        QString className, QString path, platform::Variant sourcePaths, platform::Variant activate);
    platform::Variant GetClassSourcePath(QString className, QString path, platform::Variant sourcePaths);
    QString GetPackageName(platform::Variant file);
    void LoadClass(QString className, platform::Variant resultScript, platform::Variant resultFunction);
    void UnloadClass(QString className, platform::Variant resultScript, platform::Variant resultFunction);
    void RunJDKStaticObjectMethod(QString className, QString methodName, platform::Variant arguments,
        platform::Variant resultScript, platform::Variant resultFunction, platform::Variant last);
    void RunJDKStaticMainMethod(QString className, platform::Variant arguments, platform::Variant last);
    platform::Variant Parse(
        platform::Variant editor, platform::Variant reportErrors, platform::Variant fields);
    platform::Variant GetClassMembers(platform::Variant editor, QString className, std::int32_t masks,
        std::int32_t options, platform::Variant sourceFile, platform::Variant sourcePaths,
        platform::Variant classPath, platform::Variant classPaths);
    platform::Variant GetVariableType(platform::Variant editor, platform::Variant nameOrRange,
        platform::Variant sourcePaths, platform::Variant sourcePath, platform::Variant classPaths);
    platform::Variant GetClassnameForSource(
        std::int32_t line, QString sourceFile, QString package, platform::Variant classPaths);
    QString GetSourcefileName(QString className, platform::Variant classPaths);
    platform::Variant NewJDKDebugger(QString toolPath, QString commandLine, platform::Variant cleanupPath,
        platform::Variant mode, platform::Variant output, platform::Variant options);
    platform::Variant GetFactors(
        platform::Variant editor, platform::Variant sourcePaths, platform::Variant classPaths);
};

// The texts of a List argument (every non-empty value), none for any other value.
QStringList ListArgumentTexts(const platform::Variant& value);
// A path argument: a File object's path or a text; raises the call's error
// for anything else.
QString FileArgumentPath(const platform::Variant& value, const QString& call);
