/*
 * Implements an item delegate, two list boxes, an edit, a static text and a combo box on top of
 * Qt's widgets. The delegate paints and measures items for the combo box and for one of the list
 * boxes. Most of the rest decides what Enter or a double click does: run a script, or raise a
 * signal at once or from the event loop.
 */
#include "controls/SmallControls.h"

#include "scripthost/EventScripts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

CPanelItemDelegate::CPanelItemDelegate(QObject* parent, PanelFont font)
    : QStyledItemDelegate(parent)
    , m_font(font)
{
}

// Both paint and sizeHint take their font from here, so an item is measured in the font it is
// drawn in.
QFont CPanelItemDelegate::FontFor(const QStyleOptionViewItem& option) const
{
    switch (m_font) {
    case PanelFont::Controls:
        return ControlsFont();
    case PanelFont::Workspace:
        return WorkspaceFont();
    case PanelFont::Editor:
        return EditorFont();
    case PanelFont::Keep:
        break;
    }
    return option.font;
}

// The colours are read anew at each paint, so changed settings show at the next repaint. The base
// class is not called: the item's text is drawn, but no icon or check mark.
void CPanelItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CPanelColors colors = PanelColors();
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? colors.selection : colors.background);
    painter->setPen(selected ? colors.selectedText : colors.text);
    painter->setFont(FontFor(option));
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize CPanelItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        text = QStringLiteral(" ");
    const QFontMetrics metrics(FontFor(option));
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

CChoiceListBox::CChoiceListBox(QWidget* parent)
    : QListWidget(parent)
{
}

// The base class goes first, so the view has dealt with the clicked row before the owner hears.
// The timer is tied to this box and is dropped if the box is destroyed meanwhile.
void CChoiceListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    // Posted, as the owner ends on it: the double click is over first.
    QTimer::singleShot(0, this, &CChoiceListBox::accepted);
}

CColorEdit::CColorEdit(QWidget* parent)
    : QLineEdit(parent)
{
    UsePanelColors(*this);
}

void CColorEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Auto-repeat presses are skipped by their own flag; m_enterDown also stops a second Enter
    // key, such as the keypad's, from running the script while the first is held.
    if (enter && !m_enterDown && !event->isAutoRepeat() && !m_scriptFile.isEmpty()
        && !m_returnHandler.isEmpty()) {
        setUpdatesEnabled(false);
        RunScriptFunction(m_returnHandler, m_scriptFile, nullptr);
        setUpdatesEnabled(true);
        setFocus();
    }
    if (enter)
        m_enterDown = true;
    QLineEdit::keyPressEvent(event);
}

void CColorEdit::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can produce auto-repeat releases too; ignoring them keeps m_enterDown set until
    // the real release.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat())
        m_enterDown = false;
    QLineEdit::keyReleaseEvent(event);
}

CFontStatic::CFontStatic(QWidget* parent)
    : QWidget(parent)
    , m_font(QApplication::font())
{
}

void CFontStatic::SetFont(const QFont& font)
{
    m_font = font;
    update();
}

void CFontStatic::SetText(const QString& text)
{
    m_text = text;
    update();
}

void CFontStatic::SetColors(const QColor& text, const QColor& background)
{
    m_textColor = text;
    m_background = background;
    update();
}

void CFontStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    const QFontMetrics metrics(m_font);
    const int x = (width() - metrics.horizontalAdvance(m_text)) / 2;
    const int y = (height() - metrics.height()) / 2;
    // drawText takes the baseline, hence the added ascent. In a 100 by 30 widget, a text 40 wide
    // and 16 high with ascent 12 starts at x 30 with its baseline at 7 + 12 = 19.
    painter.drawText(QPoint(x, y + metrics.ascent()), m_text);
}

COwnerDrawComboBox::COwnerDrawComboBox(QWidget* parent, bool editable)
    : QComboBox(parent)
    , m_delegate(new CPanelItemDelegate(this, PanelFont::Controls))
{
    setItemDelegate(m_delegate);
    UsePanelColors(*this);
    if (editable) {
        m_edit = new CColorEdit(this);
        setLineEdit(m_edit);
        // Enter must not add the typed text to the list.
        setInsertPolicy(QComboBox::NoInsert);
        m_edit->installEventFilter(this);
    }
    // `activated` comes from the user's choice only, so setting the index in code does not notify
    // the owner.
    connect(this, &QComboBox::activated, this, [this] { emit selectionChanged(ControlId()); });
}

void COwnerDrawComboBox::SetWorkspaceFont(bool on)
{
    m_delegate->SetFont(on ? PanelFont::Workspace : PanelFont::Controls);
}

int COwnerDrawComboBox::ControlId() const
{
    // An object name that is no number gives 0.
    return objectName().toInt();
}

// The filter sees the key before the edit does. Returning true ends it there, so for Enter neither
// CColorEdit's key handler nor the combo box's own runs.
bool COwnerDrawComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit enterPressed(ControlId());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void COwnerDrawComboBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed(ControlId());
        // The event stays accepted, so Enter does not travel on to the parent window.
        return;
    }
    QComboBox::keyPressEvent(event);
}

COwnerDrawListBox::COwnerDrawListBox(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new CPanelItemDelegate(this));
    UsePanelColors(*this, PanelFont::Keep);
}

void COwnerDrawListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QTimer::singleShot(0, this, &COwnerDrawListBox::enterPressed);
        return;
    }
    QListWidget::keyPressEvent(event);
}
