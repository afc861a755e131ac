#pragma once

#include "engines/jscript/Object.h"

#include <QString>
#include <QStringView>

namespace engines::jscript {

// A Date object: its time value (milliseconds since 1970 UTC, NaN when
// invalid) is its primitive.
class DateObject final : public JsObject {
public:
    DateObject(Heap& heap, JsObject* prototype, double time);

    double Time() const noexcept { return Primitive().AsNumber(); }
    void SetTime(double time);
};

Value NewDate(Realm& realm, double time);
double CurrentTime();
// Date.parse: JScript's date forms, then ISO 8601; NaN for anything else.
double ParseDate(QStringView text);
// Date.prototype.toString's text for a time value ("NaN" when invalid).
QString DateToText(double time);
// MakeDay and MakeTime of a date given in parts (month from 0), not clipped.
double MakeTimeValue(
    double year, double month, double day, double hour, double minute, double second, double ms);

} // namespace engines::jscript
