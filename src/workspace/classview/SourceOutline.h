#pragma once

#include "workspace/classview/ClassOutline.h"

#include <QString>

struct COutlineOptions {
    // Fields of classes get a "Fields" group (the "JavaAddClassFields" setting,
    // which the C# outline follows too).
    bool showFields = true;
    // Locals of methods get a "Fields" group of the method (the "JavaAddMethodFields" setting).
    bool showLocals = false;
};

// Reads the declarations of a C# source and reports its classes,
// fields, constructors and methods to the builder under `parent`: classes
// nest as in the source, method and constructor texts carry their parameter
// types (and a method's its return type). Bodies are skipped unread, so the
// cost is one pass over the characters. It is an outline reader, not a
// compiler: text it does not understand is passed over, never an error. It
// stops as soon as the builder answers none. The builder's thread.
void ParseCSharpOutline(const QString& text, IClassOutlineBuilder& builder, TreeItemHandle parent,
    const COutlineOptions& options);
