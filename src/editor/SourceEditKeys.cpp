#include "base/HelperPreferences.h"
#include "documents/EditorMultiDocTemplate.h"
#include "editor/EditorKeys.h"
#include "editor/EditorMouse.h"
#include "editor/EditorTyping.h"
#include "editor/SourceEdit.h"
#include "editor/TextMetrics.h"
#include "editor/TypedChars.h"
#include "platform/VirtualKeys.h"
#include "text/TextLine.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

// The view's input: a key goes to the keys that move, select and delete
// (CEditorKeys), then as a typed character to CEditorTyping; Ctrl chords
// for the smart keys are collected while Ctrl is held, and characters
// entered with Alt and the numeric keypad arrive when Alt is released.

namespace {

// Each character of the text once; a surrogate pair is one character.
void TypeText(CSourceEdit& view, const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        CEditorTyping(view).OnChar(QStringView(text).mid(i, length));
        i += length;
    }
}

// A key pressed with Alt for a character entered with the numeric keypad; true when taken.
bool OfferKeypadKey(CKeyState& keys, const QKeyEvent& event)
{
    if (!(event.modifiers() & Qt::AltModifier) || event.key() == Qt::Key_Alt
        || !(event.modifiers() & Qt::KeypadModifier)
        || !GetNamedPreference(CKeypadEntry::Preference(), false))
        return false;
    return keys.keypad.OfferKey(platform::VirtualKeyFromQtKey(event.key(), true));
}

} // namespace

void CSourceEdit::keyPressEvent(QKeyEvent* event)
{
    if (CEditorMouse(*this).EndAutoScroll() || OfferKeypadKey(*m_keys, *event)) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const int key = event->key();
    CEditorKeys keys(*this);
    if (keys.HandleEditChord(key, modifiers) || (!alt && keys.HandleEditKey(key, shift, ctrl))) {
        // Escape is also a typed character (word completion).
        if (key == Qt::Key_Escape && !ctrl)
            CEditorTyping(*this).OnChar(TypedChar::Text(TypedChar::Escape));
        event->accept();
        return;
    }
    if (ctrl && !alt && key == Qt::Key_Space) {
        // A blank typed with Ctrl held, whatever text the platform gives the
        // key (a blank or none): the kind's smart keys see it under its Ctrl
        // key text (a member list, say) before it is typed. Holding the keys
        // down runs that smart key once.
        if (!event->isAutoRepeat() || !CtrlSpaceIsSmartKey(modifiers))
            CEditorTyping(*this).OnChar(u" ");
        event->accept();
        return;
    }
    if (ctrl && !alt && !event->isAutoRepeat()
        && ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))) {
        if (m_typing->ctrlChord.isEmpty())
            m_typing->ctrlChord = TypedChar::Text(TypedChar::CtrlMark);
        m_typing->ctrlChord += QChar(key);
    }
    if (ctrl || alt) {
        CEditorsView::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CEditorTyping(*this).OnChar(TypedChar::Text(TypedChar::Return));
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        CEditorTyping(*this).OnChar(TypedChar::Text(TypedChar::Tab));
        break;
    case Qt::Key_Backspace:
        CEditorTyping(*this).OnChar(TypedChar::Text(TypedChar::Backspace));
        break;
    default: {
        const QString text = event->text();
        if (text.isEmpty()) {
            CEditorsView::keyPressEvent(event);
            return;
        }
        TypeText(*this, text);
        break;
    }
    }
    event->accept();
}

bool CSourceEdit::CtrlSpaceIsSmartKey(Qt::KeyboardModifiers modifiers) const
{
    if (!(modifiers & Qt::ControlModifier) || (modifiers & Qt::AltModifier)
        || !GetNamedPreference(u"Smart Keys Active"_s, true))
        return false;
    const CEditorMultiDocTemplate* editorTemplate = EditorTemplate();
    if (!editorTemplate)
        return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    const CKeyHandler* handler
        = editorTemplate->FindKeyHandler(TypedChar::ModifiedKeyText(u' ', shift, true));
    return handler && handler->enabled;
}

void CSourceEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt && m_keys->keypad.IsActive()) {
        if (const std::optional<QString> character = m_keys->keypad.Finish())
            CEditorTyping(*this).OnChar(*character);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Control && !event->isAutoRepeat())
        CEditorTyping(*this).OfferCtrlChord();
    CEditorsView::keyReleaseEvent(event);
}

void CSourceEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed text is typed text: smart keys, typing records, overwrite.
    TypeText(*this, event->commitString());
    event->accept();
}

QVariant CSourceEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImCursorRectangle:
        return QRect(RowCharToPoint(m_sel.start), QSize(2, m_geometry.lineHeight));
    case Qt::ImFont:
        return m_metrics->Font();
    case Qt::ImCursorPosition:
        return m_sel.start.m_char;
    case Qt::ImSurroundingText: {
        const CTextLine* line = GetVisibleLine(m_sel.start.m_row);
        return line ? line->Text() : QString();
    }
    case Qt::ImEnabled:
        return !IsEditingDisabledForUpdate();
    default:
        return CEditorsView::inputMethodQuery(query);
    }
}

bool CSourceEdit::focusNextPrevChild(bool)
{
    // Tab belongs to the text, not to focus traversal.
    return false;
}
