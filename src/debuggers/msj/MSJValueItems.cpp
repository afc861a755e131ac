/*
 * Turns the VM objects behind the variable tree's entries into texts, control states and child
 * entries. Show fills the value box and its controls, Expand inserts entries below an entry, and
 * Update gives an item a new object. An array item holds one index per dimension, outermost first,
 * and works through a child item built for the element at those indices. Show and Expand build
 * that child only when there is none, so code that changes the indices or the object has to drop
 * or rebuild it.
 */
#include "debuggers/msj/MSJValueItems.h"

#include "debuggers/msj/MSJVariableTree.h"

#include <QStringList>
#include <QTreeWidgetItem>

using namespace Qt::StringLiterals;

namespace {

const QString NoData = u"No data to display"_s;

// Indexed by the number of the VmPrimitiveType, so the order here must be that of the enum.
constexpr std::array<QStringView, VmPrimitiveTypeCount + 1> TypeNames
    = { u"none", u"boolean", u"byte", u"char", u"double", u"float", u"int", u"long", u"short" };

// The mode buttons a primitive type offers, with the mode checked.
void ShowModes(CMSJVariableTree& tree, VmPrimitiveType type, MSJDisplayMode mode)
{
    tree.SetModeButtons(OffersChr(type), true, true, mode);
}

// The array type a variable describes: the field itself when it is one,
// else its type.
std::shared_ptr<IVmArrayField> ArrayTypeOf(const VmFieldPtr& field)
{
    if (auto arrayType = std::dynamic_pointer_cast<IVmArrayField>(field))
        return arrayType;
    return std::dynamic_pointer_cast<IVmArrayField>(field ? field->Type() : nullptr);
}

void ShowNoIndex(CMSJVariableTree& tree)
{
    tree.SetIndexControls(false, QString(), 0);
}

} // namespace

VmObjectPtr ArrayElement(IVmArrayObject& array, int index)
{
    const std::shared_ptr<IVmEnumerator<VmObjectPtr>> elements = array.ElementObjects();
    // The sign is tested before the cast, since -1 as a size_t would be a huge count to skip.
    if (!elements || index < 0 || !elements->Skip(std::size_t(index)))
        return nullptr;
    std::vector<VmObjectPtr> element = elements->Next(1);
    return element.empty() ? nullptr : element.front();
}

// ---- primitive variables ----

CMSJPrimitiveItem::CMSJPrimitiveItem(int itemSerial, VmObjectPtr object, VmFieldPtr field)
    : m_field(std::move(field))
    , m_object(std::move(object))
{
    serial = itemSerial;
}

void CMSJPrimitiveItem::Show(CMSJVariableTree& tree)
{
    tree.SetMultipleBox(multipleAllowed, multipleAllowed && multiple);
    ShowNoIndex(tree);
    if (!m_field || !m_object || !(m_field->Kind() & VmFieldKind::Primitive))
        return;
    const VmPrimitiveType type = tree.PrimitiveTypeCode(m_field->Type());
    if (type == VmPrimitiveType::None)
        return;
    // The default is taken only while no mode is set, so a mode set before survives later Show and
    // Update calls.
    if (m_mode == MSJDisplayMode::NotChosen)
        m_mode = DefaultMSJDisplayMode(type, false);
    ShowModes(tree, type, m_mode);
    tree.SetValueText(QString());
    const auto value = std::dynamic_pointer_cast<IVmValueObject>(m_object);
    const VmPrimitive primitive = value ? value->Value() : VmPrimitive();
    // The box was emptied above, so a missing value, or one of another type than the field
    // declares, leaves no stale text.
    if (TypeOf(primitive) == type)
        tree.SetValueText(FormatMSJValue(primitive, m_mode));
}

void CMSJPrimitiveItem::Update(int itemSerial, const VmObjectPtr& object, CMSJVariableTree&, QTreeWidgetItem*)
{
    serial = itemSerial;
    m_object = object;
}

// ---- object variables and elements ----

CMSJObjectItem::CMSJObjectItem(int itemSerial, VmObjectPtr object, VmFieldPtr field)
    : m_field(std::move(field))
    , m_object(std::move(object))
{
    serial = itemSerial;
}

// Finds the class and its field list, and is true only with both. With a field, its declared type
// counts and is kept once found. Without one, as for an array element, the object's own type is
// read at each call, because Update may bring an object of another class, which needs another
// list.
bool CMSJObjectItem::PrepareClass()
{
    if (m_field) {
        if (!m_class)
            m_class = std::dynamic_pointer_cast<IVmContainerField>(m_field->Type());
    } else {
        const auto type = std::dynamic_pointer_cast<IVmContainerField>(m_object ? m_object->Type() : nullptr);
        if (type != m_class || !m_fields) {
            m_class = type;
            m_fields.reset();
        }
    }
    if (m_class && !m_fields)
        m_fields = m_class->Fields(VmFieldKind::FrameVariables, 0, QString());
    return m_class && m_fields;
}

QString CMSJObjectItem::TypeName(CMSJVariableTree&)
{
    // The answer is ignored: a class without a field list can still have a name to show.
    PrepareClass();
    return m_class ? m_class->Name().value_or(QString()) : QString();
}

void CMSJObjectItem::Show(CMSJVariableTree& tree)
{
    tree.SetMultipleBox(false, false);
    ShowNoIndex(tree);
    tree.SetModeButtons(false, false, false, MSJDisplayMode::NotChosen);
    const QString name = TypeName(tree);
    tree.SetValueText(name.isEmpty() ? NoData : name + u" object"_s);
}

void CMSJObjectItem::Update(int itemSerial, const VmObjectPtr& object, CMSJVariableTree&, QTreeWidgetItem*)
{
    serial = itemSerial;
    m_object = object;
}

void CMSJObjectItem::Expand(CMSJVariableTree& tree, QTreeWidgetItem* entry)
{
    const auto container = std::dynamic_pointer_cast<IVmContainerObject>(m_object);
    if (!PrepareClass() || !container)
        return;
    // The list is kept between calls, so an earlier Expand may have left it read to its end.
    m_fields->Reset();
    tree.InsertFields(entry, *container, *m_fields);
}

// ---- the values of an array's innermost dimension ----

CMSJArrayValuesItem::CMSJArrayValuesItem(
    std::shared_ptr<IVmEnumerator<VmPrimitive>> values, int start, VmPrimitiveType type)
    : m_values(std::move(values))
    , m_start(start)
    , m_type(type)
{
    multipleAllowed = true;
}

QString CMSJArrayValuesItem::TypeName(CMSJVariableTree&)
{
    return m_type == VmPrimitiveType::None ? QString() : TypeNames[std::size_t(m_type)].toString();
}

// Leaves the index controls alone; the array item that owns this one sets them in its own Show.
void CMSJArrayValuesItem::Show(CMSJVariableTree& tree)
{
    tree.SetMultipleBox(true, multiple);
    if (m_mode == MSJDisplayMode::NotChosen)
        m_mode = DefaultMSJDisplayMode(m_type, true);
    ShowModes(tree, m_type, m_mode);
    tree.SetValueText(QString());
    if (!m_values)
        return;
    m_values->Reset();
    if (!m_values->Skip(std::size_t(m_start)))
        return;
    // With 10 values and start 3, the box gets 7 values when multiple is on, else the one at index
    // 3. The unsigned subtraction relies on Skip having refused a start past the last value.
    const std::size_t available = m_values->Count() - std::size_t(m_start);
    const std::vector<VmPrimitive> values = m_values->Next(multiple ? available : 1);
    if (values.size() > 1)
        tree.SetValueText(FormatMSJValues(values, m_mode));
    else if (values.size() == 1)
        tree.SetValueText(FormatMSJValue(values.front(), m_mode));
}

void CMSJArrayValuesItem::SetMultiple(bool on, CMSJVariableTree& tree)
{
    multiple = on;
    Show(tree);
}

void CMSJArrayValuesItem::Update(
    int itemSerial, const VmObjectPtr& object, CMSJVariableTree&, QTreeWidgetItem*)
{
    serial = itemSerial;
    const auto array = std::dynamic_pointer_cast<IVmArrayObject>(object);
    m_values = array ? array->ElementValues() : nullptr;
}

// ---- arrays ----

CMSJArrayItem::CMSJArrayItem(int itemSerial, VmObjectPtr object, VmFieldPtr field)
    : m_field(std::move(field))
    , m_object(std::move(object))
{
    serial = itemSerial;
    multipleAllowed = true;
}

// Walks down the element types until one has a name, adding a dimension per step: for int[][], the
// unnamed int[] and then int add two. Once a named one is found, m_objectElements is set and later
// calls return at once, so nothing is counted twice.
void CMSJArrayItem::ReadElementType(CMSJVariableTree& tree)
{
    if (m_objectElements)
        return;
    std::shared_ptr<IVmArrayField> arrayType = ArrayTypeOf(m_field);
    while (arrayType) {
        const VmFieldPtr elementType = arrayType->ElementType();
        if (!elementType)
            return;
        ++m_dimensionCount;
        const QString name = elementType->Name().value_or(QString());
        if (!name.isEmpty()) {
            m_elementTypeName = name;
            m_elementType = tree.PrimitiveTypeCode(elementType);
            m_objectElements = m_elementType == VmPrimitiveType::None;
            return;
        }
        arrayType = std::dynamic_pointer_cast<IVmArrayField>(elementType); // an array of arrays
    }
}

bool CMSJArrayItem::HasChildren(CMSJVariableTree& tree)
{
    ReadElementType(tree);
    return m_objectElements.value_or(false);
}

// Pairs each nested array with its index; each array is the element that the index before it
// selects. Known indices are clamped to the new sizes, so 7 in an array of 5 becomes 4 and an
// empty array gives 0. Entries below a missing inner array are dropped, and newly found levels
// start at 0.
void CMSJArrayItem::UpdateDimensions()
{
    auto current = std::dynamic_pointer_cast<IVmArrayObject>(m_object);
    std::size_t kept = 0;
    for (; kept < m_dimensions.size() && current; ++kept) {
        CDimension& dimension = m_dimensions[kept];
        dimension.array = current;
        const int size = current->Size().value_or(0);
        dimension.index = qBound(0, dimension.index, qMax(size - 1, 0));
        current = std::dynamic_pointer_cast<IVmArrayObject>(ArrayElement(*current, dimension.index));
    }
    m_dimensions.resize(kept);
    while (current) {
        m_dimensions.push_back({ 0, current });
        current = std::dynamic_pointer_cast<IVmArrayObject>(ArrayElement(*current, 0));
    }
}

void CMSJArrayItem::Rebuild(CMSJVariableTree& tree)
{
    // Read before the reset, as the setting lives in the child that is about to go; a new values
    // item takes it over.
    if (m_child)
        m_savedMultiple = m_child->multiple;
    m_child.reset();
    if (ArrayTypeOf(m_field) && std::dynamic_pointer_cast<IVmArrayObject>(m_object))
        UpdateDimensions();
    if (m_dimensions.empty())
        return;
    ReadElementType(tree);
    const CDimension& last = m_dimensions.back();
    const VmPrimitiveType type = m_elementType.value_or(VmPrimitiveType::None);
    // Primitive elements get a values item that starts at the innermost index. For others the
    // element's kind decides, and a null element leaves no child, so that Show only names the
    // array type.
    if (type != VmPrimitiveType::None) {
        m_child = std::make_unique<CMSJArrayValuesItem>(last.array->ElementValues(), last.index, type);
        m_child->multiple = m_savedMultiple;
    } else if (const VmObjectPtr element = ArrayElement(*last.array, last.index)) {
        const VmFieldPtr elementType = element->Type();
        const unsigned kind = elementType ? elementType->Kind() : 0;
        if (kind & VmFieldKind::Class)
            m_child = std::make_unique<CMSJObjectItem>(serial, element, nullptr);
        else if (kind & VmFieldKind::Array)
            m_child = std::make_unique<CMSJArrayItem>(serial, element, elementType);
    }
    if (m_child)
        m_child->serial = serial;
}

// Lists the indices outermost first, such as 1,2. Without dimensions read from an object, the
// type's count gives zeros, so an int[][] shows 0,0.
QString CMSJArrayItem::IndexText() const
{
    QStringList indices;
    for (const CDimension& dimension : m_dimensions)
        indices.append(QString::number(dimension.index));
    if (m_dimensions.empty()) {
        for (int i = 0; i < m_dimensionCount; ++i)
            indices.append(u"0"_s);
    }
    return indices.join(u',');
}

void CMSJArrayItem::Show(CMSJVariableTree& tree)
{
    if (!m_child)
        Rebuild(tree);
    if (m_child && m_child->IsValueItem()) {
        m_child->Show(tree);
    } else {
        tree.SetMultipleBox(multipleAllowed, multiple);
        tree.SetValueText(m_elementTypeName.isEmpty() ? NoData : m_elementTypeName + u" array"_s);
    }
    tree.SetIndexControls(true, IndexText(), m_position);
}

void CMSJArrayItem::Label(QTreeWidgetItem* entry)
{
    if (!labelled || !entry)
        return;
    QString text = entry->text(0);
    // Keeps the text up to the last @ and replaces what follows, so an entry "a" becomes "a @0,1"
    // and then "a @0,2" instead of growing.
    const qsizetype at = text.lastIndexOf(u'@');
    text = at >= 0 ? text.left(at + 1) : text + u" @"_s;
    entry->setText(0, text + IndexText());
}

void CMSJArrayItem::SetDisplayMode(MSJDisplayMode mode)
{
    if (m_child)
        m_child->SetDisplayMode(mode);
}

bool CMSJArrayItem::IsValueItem() const
{
    return m_child && m_child->IsValueItem();
}

void CMSJArrayItem::SetMultiple(bool on, CMSJVariableTree& tree)
{
    if (m_child)
        m_child->SetMultiple(on, tree);
}

// Tells whether at least one dimension can take the whole delta within its size. In a 2 by 3 array
// at 0,2, a move by 1 is possible through the outer index; at 1,2 it would give 2 and 3, both out
// of range.
bool CMSJArrayItem::CanMoveIndex(int delta)
{
    for (auto dimension = m_dimensions.rbegin(); dimension != m_dimensions.rend(); ++dimension) {
        const int moved = dimension->index + delta;
        if (moved >= 0 && moved < dimension->array->Size().value_or(0))
            return true;
    }
    return false;
}

// Counts one step at a time with the innermost index fastest. In a 2 by 3 array, one step up from
// 0,2 turns the inner index to 0 and carries, giving 1,0; one step down from there borrows and
// gives 0,2 again.
void CMSJArrayItem::StepIndices(int delta)
{
    const int step = delta > 0 ? 1 : -1;
    for (int done = 0; done < std::abs(delta); ++done) {
        for (auto dimension = m_dimensions.rbegin(); dimension != m_dimensions.rend(); ++dimension) {
            const int size = dimension->array->Size().value_or(0);
            dimension->index += step;
            if (dimension->index >= 0 && dimension->index < size)
                break; // no carry or borrow into the dimension before
            dimension->index = step > 0 ? 0 : qMax(size - 1, 0);
        }
    }
}

bool CMSJArrayItem::MoveIndex(CMSJVariableTree& tree, int delta, QTreeWidgetItem* entry)
{
    if (!CanMoveIndex(delta))
        return false;
    m_position += delta;
    // Kept in 64 bits, since the product of two int sizes can exceed an int.
    qint64 count = 1;
    for (const CDimension& dimension : m_dimensions)
        count *= dimension.array->Size().value_or(0);
    const qint64 highest = count - 1;
    if (m_position > highest) {
        m_position = 0;
        for (CDimension& dimension : m_dimensions)
            dimension.index = 0;
    } else if (m_position < 0) {
        m_position = int(highest);
        for (CDimension& dimension : m_dimensions)
            dimension.index = qMax(dimension.array->Size().value_or(0) - 1, 0);
    } else {
        StepIndices(delta);
    }
    if (m_child)
        m_savedMultiple = m_child->multiple;
    // Without a child, Expand rebuilds, which fetches the inner arrays for the new indices and
    // clamps these; Label and Show print the indices and so come after it.
    m_child.reset();
    Expand(tree, entry);
    Label(entry);
    Show(tree);
    return true;
}

void CMSJArrayItem::Expand(CMSJVariableTree& tree, QTreeWidgetItem* entry)
{
    if (!m_child)
        Rebuild(tree);
    if (m_child)
        m_child->Expand(tree, entry);
}

void CMSJArrayItem::Update(
    int itemSerial, const VmObjectPtr& object, CMSJVariableTree& tree, QTreeWidgetItem*)
{
    serial = itemSerial;
    m_object = object;
    // The child was made from the former object's elements, and Show and Expand would go on using
    // it, so the rebuild is done here at once.
    Rebuild(tree);
}
