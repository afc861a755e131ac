#pragma once

#include <QDialog>

class CTrackedJob;
class QLabel;
class QProgressBar;
class QPushButton;

// "Progress": the small modeless window through which a running script
// shows how far it got: a line of text, a bar and Cancel. The bar keeps the
// position rules of the classic progress control: a set or moved position
// stays within the range, a step past the end wraps around. Bounds are
// whole 32-bit numbers, so a count of 100,000 files shows as it is. Cancel (or Esc) hides the window and
// stops the bound script; closing the window only hides it. User-interface thread only.
class CProgressDialog final : public QDialog {
public:
    explicit CProgressDialog(QWidget* owner);
    ~CProgressDialog() override;

    void SetRange(int low, int high);
    // Each returns the position (or step) before the call.
    int SetStep(int step);
    int SetPosition(int position);
    int StepIt();
    int OffsetPosition(int delta);
    void SetText(const QString& text);
    // Binds the job (a script on its worker thread) that Cancel stops, or
    // none. Cancel is enabled only while that job is the newest one.
    void Attach(CTrackedJob* job);

    int Position() const noexcept { return m_position; }
    int Low() const noexcept { return m_low; }
    int High() const noexcept { return m_high; }
    int Step() const noexcept { return m_step; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int Move(int position);

    QLabel* m_text;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    CTrackedJob* m_job = nullptr; // tested for life before each use
    int m_low = 0;
    int m_high = 100;
    int m_step = 10;
    int m_position = 0;
};
