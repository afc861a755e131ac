#pragma once

#include "debuggers/msj/VmDebugInterfaces.h"

#include <QString>
#include <vector>

// The texts of values in the "MSJ Debugger" window's value box, in its
// three display modes. Chr shows booleans as true or false and bytes and
// chars as quoted characters (a run of them as one quoted text); Dec and
// Hex show numbers, Hex with the 0x prefix for values other than zero and
// the bytes and shorts widened with their sign, doubles and floats as their
// bit patterns. A mode a type has no form for gives an empty text.
enum class MSJDisplayMode : int { NotChosen = -1, Chr = 1, Dec = 2, Hex = 4 };

QString FormatMSJValue(const VmPrimitive& value, MSJDisplayMode mode);
// The values in order, each as FormatMSJValue and separated by ", ".
QString FormatMSJValues(const std::vector<VmPrimitive>& values, MSJDisplayMode mode);

// The mode an item of the type starts in and the modes it offers.
MSJDisplayMode DefaultMSJDisplayMode(VmPrimitiveType type, bool arrayElements);
bool OffersChr(VmPrimitiveType type);
