#pragma once

#include <QLabel>

// The status bar's message pane: it takes the room the fixed panes leave,
// whatever its text, and shows a text too long for that room shortened in
// the middle with an ellipsis, so that the start and the end (a path's file
// name, a "saved" or "done") stay readable and nothing runs into the fixed
// panes. text() stays the whole message. UI thread only.
class CStatusMessagePane final : public QLabel {
public:
    explicit CStatusMessagePane(QWidget* parent);

    // What the pane shows of its text in its present width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
