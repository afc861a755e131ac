/*
 * Backs the point and rectangle objects of scripts: registers both classes at start-up, maps
 * script names to members and builds new objects from Qt's geometry. The corner members read two
 * edges and pass them to MakePointValue, so a corner is a separate point and moving it leaves the
 * rectangle as it was. Edges are half-open throughout, which the hit test and the conversion from
 * QRect both depend on.
 */
#include "scripting/objects/values/PointRect.h"

#include "base/ScriptArguments.h"

using namespace platform;

const RuntimeClass CXPoint::classCXPoint { "CXPoint", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXPoint> };
static const RegisterRuntimeClass registerPoint(CXPoint::classCXPoint);

const RuntimeClass CXRect::classCXRect { "CXRect", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXRect> };
static const RegisterRuntimeClass registerRect(CXRect::classCXRect);

const MemberTable& CXPoint::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXPoint::GetX, &CXPoint::SetX>(u"x"), // 1
        Property<&CXPoint::GetY, &CXPoint::SetY>(u"y"), // 2
        ReadOnlyProperty<&CXPoint::GetType>(u"type"), // 3
        Method<&CXPoint::GetX>(u"getX"), // 4
        Method<&CXPoint::GetY>(u"getY"), // 5
    };
    return table;
}

const MemberTable& CXRect::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXRect::GetTop, &CXRect::SetTop>(u"top"), // 1
        Property<&CXRect::GetLeft, &CXRect::SetLeft>(u"left"), // 2
        Property<&CXRect::GetBottom, &CXRect::SetBottom>(u"bottom"), // 3
        Property<&CXRect::GetRight, &CXRect::SetRight>(u"right"), // 4
        ReadOnlyProperty<&CXRect::GetType>(u"type"), // 5
        Method<&CXRect::Width>(u"width"), // 6
        Method<&CXRect::Height>(u"height"), // 7
        Method<&CXRect::TopLeft>(u"topLeft"), // 8
        Method<&CXRect::BottomRight>(u"bottomRight"), // 9
        Method<&CXRect::IsPointInRect>(u"isPointInRect"), // 10
    };
    return table;
}

Variant CXRect::TopLeft() const
{
    return MakePointValue({ GetLeft(), GetTop() });
}

Variant CXRect::BottomRight() const
{
    return MakePointValue({ GetRight(), GetBottom() });
}

bool CXRect::IsPointInRect(Variant point) const
{
    const auto* object = VariantToObjectOf<CXPoint>(point, CXPoint::classCXPoint);
    if (!object)
        return false;
    // Each coordinate is read once, so both of its comparisons see the same value even if another
    // thread moves the point.
    const std::int32_t x = object->GetX(), y = object->GetY();
    // With left 0 and right 10, x 9 is inside and x 10 is not; a rectangle whose right is not
    // above its left contains no point.
    return GetLeft() <= x && x < GetRight() && GetTop() <= y && y < GetBottom();
}

Variant MakePointValue(QPoint point)
{
    return Variant(DispatchPtr(new CXPoint(point.x(), point.y())));
}

Variant MakeRectValue(const QRect& rect)
{
    // QRect::right() is left + width - 1: a QRect at 0 with width 10 reports 9, stored here as 10,
    // so that Width() gives 10 again.
    return Variant(DispatchPtr(new CXRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1)));
}
