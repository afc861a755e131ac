/*
 * Keeps a dialog's registered controls in step with its size and stores its geometry between uses.
 * A resize event passes through eventFilter to Relayout, which adds a share of the change since
 * m_last to the floating-point rectangle of each anchor and then places the control. Until
 * Initialize has set m_last, Relayout does nothing. Placements take a separate path: SavePlacement
 * encodes the geometry into the settings profile, and LoadPlacement decodes it, fits it to the
 * dialog's size limits and the screen, and applies it.
 */
#include "controls/DialogResizer.h"

#include "base/SettingsProfile.h"
#include "platform/Profile.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QSizeGrip>
#include <QWidget>
#include <QtEndian>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int PlacementSize = 44;
constexpr QStringView PlacementKey = u"WindowPlacement";

// The rectangle kept on the screen it mostly lies on (the primary one when none).
QRect OnScreen(QRect rect)
{
    const QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return rect;
    const QRect area = screen->availableGeometry();
    // The size is cut first so that the upper bound of each clamp below cannot fall under its
    // lower bound, which std::clamp does not allow. A width of 2000 on an area 1920 wide from 0
    // becomes 1920, and the bound is 1919 - 1920 + 1 = 0. The 1 is there because QRect::right() is
    // left + width - 1.
    rect.setWidth(std::min(rect.width(), area.width()));
    rect.setHeight(std::min(rect.height(), area.height()));
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() - rect.height() + 1));
    return rect;
}

} // namespace

CDialogResizer::CDialogResizer(QWidget& dialog, int options)
    : QObject(&dialog)
    , m_dialog(dialog)
    , m_options(options)
{
    dialog.installEventFilter(this);
}

CDialogResizer::~CDialogResizer()
{
    m_dialog.removeEventFilter(this);
}

void CDialogResizer::Initialize()
{
    m_last = m_dialog.size();
    if (!(m_options & NoMinimumSize)) {
        m_minimum = m_last;
        m_dialog.setMinimumSize(m_minimum);
    }
    if (m_options & FixedWidth)
        m_dialog.setMaximumWidth(m_last.width());
    if (m_options & FixedHeight)
        m_dialog.setMaximumHeight(m_last.height());
    // Testing m_gripper keeps a second call from making another gripper. The object name and
    // geometry are set before AddControl, which finds the child by that name and records its
    // rectangle.
    if (!(m_options & NoGripper) && !m_gripper) {
        m_gripper = new QSizeGrip(&m_dialog);
        m_gripper->setObjectName(QString::number(GripperId));
        const QSize size = m_gripper->sizeHint();
        m_gripper->setGeometry(
            m_last.width() - size.width(), m_last.height() - size.height(), size.width(), size.height());
        m_gripper->raise();
        m_gripper->show();
        AddControl(GripperId, 1, 1, 1, 1);
    }
}

CDialogResizer::Anchor* CDialogResizer::FindAnchor(int id)
{
    for (Anchor& anchor : m_anchors) {
        if (anchor.id == id)
            return &anchor;
    }
    return nullptr;
}

void CDialogResizer::AddControl(int id, float left, float top, float right, float bottom)
{
    // Registering with (0, 0, 1, 0) and later (0, 0, 0, 1) adds up to (0, 0, 1, 1). The rectangle
    // stays the one already on record.
    if (Anchor* anchor = FindAnchor(id)) {
        anchor->factors[0] += left;
        anchor->factors[1] += top;
        anchor->factors[2] += right;
        anchor->factors[3] += bottom;
        return;
    }
    auto* control = m_dialog.findChild<QWidget*>(QString::number(id));
    if (!control)
        return;
    m_anchors.push_back({ control, id, { left, top, right, bottom }, QRectF(control->geometry()) });
}

void CDialogResizer::AddControl(QWidget* control, float left, float top, float right, float bottom)
{
    if (!control)
        return;
    // An object name that is not a number leaves ok false, and the record gets id 0. A numeric
    // name already registered goes to the other overload, so its factors are added up there.
    bool ok = false;
    const int id = control->objectName().toInt(&ok);
    if (ok && FindAnchor(id)) {
        AddControl(id, left, top, right, bottom);
        return;
    }
    m_anchors.push_back({ control, ok ? id : 0, { left, top, right, bottom }, QRectF(control->geometry()) });
}

void CDialogResizer::Relayout()
{
    // Returning here leaves m_last as it was, so the first layout with a record measures from that
    // older size.
    if (m_anchors.empty() || m_last.isEmpty())
        return;
    const QSize now = m_dialog.size();
    const double dx = now.width() - m_last.width();
    const double dy = now.height() - m_last.height();
    m_last = now;
    if (dx == 0 && dy == 0)
        return;
    for (Anchor& anchor : m_anchors) {
        const QRectF& old = anchor.rect;
        // If the dialog grows from 300 to 340, dx is 40. A control at left 10, 100 wide, with
        // factors 0 and 1 keeps its left edge and ends at 150, so it is 140 wide; with 0.5 for
        // both it moves to 30 and stays 100 wide.
        const double left = old.left() + dx * anchor.factors[0];
        const double top = old.top() + dy * anchor.factors[1];
        const double right = old.left() + old.width() + dx * anchor.factors[2];
        const double bottom = old.top() + old.height() + dy * anchor.factors[3];
        const QRectF moved(QPointF(left, top), QSizeF(right - left, bottom - top));
        if (moved == old)
            continue;
        // The exact rectangle is kept for the next change: half a pixel puts 10 at 10.5, shown at
        // 10, and the next half reaches 11.
        anchor.rect = moved;
        if (anchor.window) {
            anchor.window->setGeometry(int(std::trunc(left)), int(std::trunc(top)),
                int(std::trunc(right - left)), int(std::trunc(bottom - top)));
        }
    }
}

void CDialogResizer::LoadPlacement(const QString& section)
{
    platform::Profile* profile = SettingsProfile();
    if (!profile)
        return;
    const std::optional<QByteArray> stored = profile->GetBinary(section, PlacementKey);
    const std::optional<QRect> normal = stored ? DecodeWindowPlacement(*stored) : std::nullopt;
    if (!normal)
        return;
    QRect rect = *normal;
    // The maximum is applied last and wins over the minimum. The size must be settled before
    // OnScreen, which works out the position from it.
    rect.setSize(rect.size().expandedTo(m_dialog.minimumSize()).boundedTo(m_dialog.maximumSize()));
    rect = OnScreen(rect);
    // Relayout is not called here; the new size reaches it as a resize event.
    m_dialog.setGeometry(rect);
}

void CDialogResizer::SavePlacement(const QString& section) const
{
    if (platform::Profile* profile = SettingsProfile())
        profile->WriteBinary(section, PlacementKey, EncodeWindowPlacement(m_dialog.geometry()));
}

std::optional<QRectF> CDialogResizer::AnchorRect(int id) const
{
    for (const Anchor& anchor : m_anchors) {
        if (anchor.id == id)
            return anchor.rect;
    }
    return std::nullopt;
}

bool CDialogResizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_dialog && event->type() == QEvent::Resize)
        Relayout();
    // The base filter returns false, so the dialog still handles its own resize.
    return QObject::eventFilter(watched, event);
}

QByteArray EncodeWindowPlacement(const QRect& normal)
{
    // Right and bottom are stored as left + width and top + height, one more than QRect::right()
    // and bottom(). Left 100 and width 360 store 460, and decoding takes 460 - 100 = 360 again.
    const qint32 fields[11] = { PlacementSize, 0, 1, -1, -1, -1, -1, normal.left(), normal.top(),
        normal.left() + normal.width(), normal.top() + normal.height() };
    QByteArray bytes(PlacementSize, '\0');
    for (int i = 0; i < 11; ++i)
        qToLittleEndian<qint32>(fields[i], bytes.data() + 4 * i);
    return bytes;
}

std::optional<QRect> DecodeWindowPlacement(const QByteArray& bytes)
{
    // Checked before any field is read, since the last read ends at byte 44.
    if (bytes.size() != PlacementSize)
        return std::nullopt;
    const auto field = [&bytes](int i) { return qFromLittleEndian<qint32>(bytes.constData() + 4 * i); };
    const int left = field(7);
    const int top = field(8);
    const int right = field(9);
    const int bottom = field(10);
    // A rectangle of zero or negative width or height is refused.
    if (right <= left || bottom <= top)
        return std::nullopt;
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

// Multiplies before the integer division to lose less: with an average width of 6, 3 units give 18
// / 4 = 4 pixels. The lower limit of 1 keeps a font without usable metrics from reducing every
// rectangle to nothing.
QRect DialogUnitsToPixels(const QWidget& dialog, int x, int y, int width, int height)
{
    const QFontMetrics metrics(dialog.font());
    const int baseX = std::max(1, metrics.averageCharWidth());
    const int baseY = std::max(1, metrics.height());
    return QRect(x * baseX / 4, y * baseY / 8, width * baseX / 4, height * baseY / 8);
}
