/*
 * Draws a one-line tip for the current argument and moves through the comma-separated parameter
 * list by watching keys on their way to the editor. Create puts the tip on the tip stack and then
 * shows it; from then on the application-wide filter hands key presses to OnKey and clicks to
 * OnMouse, which advance, move or close it. Close takes the tip off the stack and leaves deletion
 * to the event loop, because it runs from inside the tip's own event filter.
 */
#include "editor/ParameterTip.h"

#include "base/TipWindowStack.h"
#include "editor/EditorPalette.h"
#include "editor/SourceEdit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QColor TipBackground(255, 255, 128);
const QString MoreFollow = u", ..."_s;

} // namespace

CParameterTip* CParameterTip::Create(CSourceEdit& editor, const QString& prefix, const QString& parameters)
{
    auto* tip = new CParameterTip(editor, prefix, parameters);
    PushTipWindow(tip);
    tip->show();
    return tip;
}

// Splitting an empty string gives one empty item, which is why m_parameters has at least one
// entry.
CParameterTip::CParameterTip(CSourceEdit& editor, const QString& prefix, const QString& parameters)
    : QWidget(&editor, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_editor(&editor)
    , m_prefix(prefix)
    , m_parameters(parameters.split(u','))
{
    setObjectName(u"ParameterTip"_s);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(EditorPalette().EditorFont());
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& parameter : std::as_const(m_parameters))
        widest = std::max(widest, metrics.horizontalAdvance(parameter));
    const int unit = metrics.horizontalAdvance(u'_');
    // Sized once for the widest parameter, so the tip keeps its width as the current one changes.
    // The six underscore widths leave room for the margin, the number and the gaps.
    int width = widest + metrics.horizontalAdvance(MoreFollow) + 6 * unit;
    if (!m_prefix.isEmpty())
        width += metrics.horizontalAdvance(m_prefix);
    resize(width, metrics.height() + 1);
    // The application's filter sees the editor's keys and every click.
    qApp->installEventFilter(this);
}

CParameterTip::~CParameterTip()
{
    // Close has popped the tip already; one destroyed without it, for instance along with its
    // parent editor, is popped here.
    if (!m_closing)
        PopTipWindow();
}

QString CParameterTip::ShownText() const
{
    QString text = m_prefix.isEmpty() ? QString() : m_prefix + u' ';
    // With prefix "f", parameters "a,b" and index 0 this gives "f 1: a, ...".
    text += QString::number(m_current + 1) + u": "_s + m_parameters.value(m_current);
    if (m_current < m_parameters.size() - 1)
        text += MoreFollow;
    return text;
}

void CParameterTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), TipBackground);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFontMetrics metrics(font());
    const int unit = metrics.horizontalAdvance(u'_');
    QRect area = rect();
    area.setLeft(unit);
    auto draw = [&](const QString& piece, bool advance) {
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, piece);
        if (advance)
            area.setLeft(area.left() + metrics.horizontalAdvance(piece));
    };
    if (!m_prefix.isEmpty()) {
        draw(m_prefix, true);
        area.setLeft(area.left() + unit);
    }
    draw(QString::number(m_current + 1) + u": "_s, true);
    const bool more = m_current < m_parameters.size() - 1;
    draw(m_parameters.value(m_current), more);
    if (more)
        draw(MoreFollow, false);
}

void CParameterTip::showEvent(QShowEvent* event)
{
    // Shown first and shown again when a newer tip closes: at the caret.
    PlaceAtCaret();
    QWidget::showEvent(event);
}

void CParameterTip::PlaceAtCaret()
{
    if (!m_editor)
        return;
    QPoint caret = m_editor->viewport()->mapToGlobal(m_editor->RowCharToPoint(m_editor->SelStart()));
    caret.ry() += m_editor->Geometry().lineHeight;
    PlaceAt(caret);
}

// Needs a live m_editor, which PlaceAtCaret has checked.
void CParameterTip::PlaceAt(QPoint screen)
{
    const QWidget* client = m_editor->viewport();
    const QRect bounds(client->mapToGlobal(QPoint(0, 0)), client->size());
    int x = screen.x();
    int y = screen.y();
    // With a width of 200, a right edge of 1000 and x at 850, five steps bring x to 800. A tip too
    // wide to fit stops once x is no longer positive.
    while (x + width() > bounds.right() && x > 0)
        x -= 10;
    if (y + height() > bounds.bottom()) {
        const int lineHeight = m_editor->Geometry().lineHeight;
        // y is one line below the top of the caret's row, so this puts the tip above that row with
        // half a line between. With line height 20, tip height 21 and y 500, it moves to 449 and
        // ends at 470, while the row starts at 480.
        y -= lineHeight + lineHeight / 2 + height();
    }
    move(x, y);
}

bool CParameterTip::eventFilter(QObject* watched, QEvent* event)
{
    // A tip hidden under a newer one must not count the keys typed for the newer one's call.
    if (m_closing || !isVisible())
        return false;
    if (watched == m_editor && event->type() == QEvent::KeyPress)
        return OnKey(static_cast<QKeyEvent&>(*event));
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return OnMouse(watched, static_cast<QMouseEvent&>(*event));
    return false;
}

bool CParameterTip::OnKey(QKeyEvent& key)
{
    if (key.key() == Qt::Key_End || key.key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    const QString text = key.text();
    if (text.size() != 1)
        return false;
    const QChar typed = text.at(0);
    // Commas count only at the call's own level. In f(g(1,2),3) the bracket after g raises the
    // depth to 2, so the first comma is passed over; the second one comes at depth 1 and advances
    // the tip. The last bracket brings the depth to 0 and closes it.
    if (typed == u',' && m_depth == 1) {
        if (m_current + 1 >= m_parameters.size()) {
            Close(); // the comma still reaches the editor
            return false;
        }
        ++m_current;
        update();
        PlaceAtCaret();
        return false;
    }
    if (typed == u'(')
        ++m_depth;
    else if (typed == u')')
        --m_depth;
    if (m_depth <= 0) {
        Close(); // the closing bracket still reaches the editor
        return false;
    }
    if (typed == u'\r' || typed == u'\t') {
        // Once the editor has taken the key, the caret may be on another line.
        QTimer::singleShot(0, this, [this] {
            // The tip may have closed while the timer waited and still be awaiting deletion.
            if (!m_closing)
                PlaceAtCaret();
        });
    }
    return false;
}

bool CParameterTip::OnMouse(QObject* watched, QMouseEvent& mouse)
{
    // The application's filter also sees presses sent to objects that are not widgets, such as
    // window handles; they must be left out before the cast below.
    if (mouse.button() != Qt::LeftButton || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == this) {
        Close();
        return true;
    }
    // A click on the editor leaves the tip open and does not reach the editor.
    if (m_editor && (widget == m_editor || m_editor->isAncestorOf(widget)))
        return true;
    Close();
    return false;
}

void CParameterTip::Close()
{
    if (m_closing)
        return;
    // Set before anything else, so that the filter ignores further events and the destructor does
    // not pop the stack a second time.
    m_closing = true;
    qApp->removeEventFilter(this);
    hide();
    PopTipWindow();
    deleteLater();
}
