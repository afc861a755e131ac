#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QWidget>

// A note balloon: bold text in a yellow rounded box with a pointer whose tip
// sits on a point of the screen. It holds the mouse while it shows, so the
// next left click anywhere closes it; it deletes itself when closed. Scripts
// show one with the Application object's showNoteWindow. UI thread only.
class CShapedTipWindow final : public QWidget {
    Q_OBJECT

public:
    // Builds and shows the note over `owner`; the text may hold several lines.
    static CShapedTipWindow* Create(QWidget* owner, const QString& text, const QPoint& point);

    // Where the text is drawn, in the window's coordinates.
    const QRect& TextRect() const noexcept { return m_textRect; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CShapedTipWindow(QWidget* owner, const QString& text);
    void Shape(const QPoint& point);
    void CloseNote();

    QFont m_font;
    QString m_text;
    QRect m_textRect;
    QPainterPath m_outline; // the body and the pointer, as the window is shaped
};
