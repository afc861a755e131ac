#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class QSizeGrip;
class QWidget;

// Makes a dialog whose controls sit at fixed places resizable: every control
// registered with AddControl keeps its rectangle in floating point and four
// factors saying how far its left, top, right and bottom edges follow a
// change of the dialog's width (left, right) and height (top, bottom), so
// (0, 0, 1, 1) grows a list with the dialog and (1, 1, 1, 1) keeps OK in the
// bottom-right corner. Only the window positions are truncated to whole
// pixels, so resizing back and forth never drifts. The dialog cannot be made
// smaller than its designed size, gets a size gripper in the bottom-right
// corner, and can keep its placement in the settings profile under a section
// of its own ("Dialog:ChooseList" and so on), value "WindowPlacement".
//
// The dialog owns one as a member (or child); call, in this order:
// Initialize once the controls are placed at their designed rectangles,
// AddControl for each control, LoadPlacement at the end of the set-up, and
// SavePlacement before the dialog ends where it keeps its placement. The
// resizer lays the controls out whenever the dialog's size changes (it
// watches the dialog's resize events). It never destroys a control it did not
// create. User-interface thread.
class CDialogResizer : public QObject {
public:
    enum Option : int {
        NoGripper = 0x01,
        FixedWidth = 0x02, // the width cannot change
        FixedHeight = 0x04, // the height cannot change
        NoMinimumSize = 0x08, // the designed size is not the smallest size
    };

    // The control id of the size gripper.
    static constexpr int GripperId = 32767;

    explicit CDialogResizer(QWidget& dialog, int options = 0);
    ~CDialogResizer() override;
    CDialogResizer(const CDialogResizer&) = delete;
    CDialogResizer& operator=(const CDialogResizer&) = delete;

    // Records the designed size (the smallest one unless NoMinimumSize) and
    // adds the gripper (unless NoGripper), anchored to the corner.
    void Initialize();
    // Registers the dialog's child whose object name is the id (nothing when
    // there is none). Registering an id again adds the factors to its record.
    void AddControl(int id, float left, float top, float right, float bottom);
    void AddControl(QWidget* control, float left, float top, float right, float bottom);
    // Moves the registered controls by the change of size since the last
    // layout; a control destroyed meanwhile is skipped but its record still
    // follows. Nothing happens while no control is registered.
    void Relayout();

    // Applies the stored placement of the section when it is exactly one
    // placement record; a missing or damaged value changes nothing. The
    // window is kept on a screen.
    void LoadPlacement(const QString& section);
    void SavePlacement(const QString& section) const;

    // The record's rectangle (dialog coordinates) of a registered id; for tests.
    std::optional<QRectF> AnchorRect(int id) const;
    QSize MinimumSize() const noexcept { return m_minimum; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchor {
        QPointer<QWidget> window;
        int id = 0;
        std::array<float, 4> factors {}; // left, top, right, bottom
        QRectF rect;
    };

    Anchor* FindAnchor(int id);

    QWidget& m_dialog;
    int m_options;
    std::vector<Anchor> m_anchors; // in registration order
    QSize m_last; // the dialog's size at the last layout; empty until Initialize
    QSize m_minimum;
    QSizeGrip* m_gripper = nullptr; // a child of the dialog once made
};

// The stored form of a window placement: one 44-byte record of eleven
// little-endian 32-bit integers (length 44, flags, show command, minimised
// x and y, maximised x and y, the normal rectangle's left, top, right and
// bottom), the normal rectangle being the window's client area on the screen.
QByteArray EncodeWindowPlacement(const QRect& normal);
std::optional<QRect> DecodeWindowPlacement(const QByteArray& bytes);

// A rectangle in dialog units (a quarter of the font's average character
// width across, an eighth of its height down) in pixels of the widget's font:
// how the dialogs describe where their controls sit.
QRect DialogUnitsToPixels(const QWidget& dialog, int x, int y, int width, int height);
