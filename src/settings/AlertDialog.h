#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;

// "Notice": a message the user may hide from then on. Whether an alert
// shows is kept by its name in the settings profile (section "Alerts", 1 to
// show, the default, 0 not to). The caller runs the dialog only when
// ShouldShow() holds, which a held Ctrl key makes true for a hidden alert.
// OK stores the box's state; Escape or the close box store nothing. UI
// thread only.
class CAlert final : public QDialog {
public:
    CAlert(const QString& name, const QString& message, QWidget* parent = nullptr);

    virtual bool ShouldShow() const;

    void accept() override;

    // Shows the named alert when it should show (or `force` says so).
    static void Show(const QString& name, const QString& message, bool force);

private:
    QString m_name;
    bool m_show;
    QCheckBox* m_hide;
};
