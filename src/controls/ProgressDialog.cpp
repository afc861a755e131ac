/*
 * Shows a position within a range as a bar and lets the user stop the bound job. The members hold
 * the range, step and position, and the bar mirrors them. Setting, offsetting and stepping end in
 * Move, which stores without checking, so its callers clamp or wrap first. Attach binds the job;
 * reject lets go of it and stops it.
 */
#include "controls/ProgressDialog.h"

#include "base/TrackedJob.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

CProgressDialog::CProgressDialog(QWidget* owner)
    : QDialog(owner)
    , m_text(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(u"Cancel"_s, this))
{
    setObjectName(u"ProgressDialog"_s);
    setWindowTitle(u"Progress"_s);
    setModal(false);
    m_text->setObjectName(u"ProgressText"_s);
    m_bar->setTextVisible(false);
    m_bar->setRange(m_low, m_high);
    m_bar->setValue(m_position);
    m_cancel->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    setMinimumWidth(280);
    connect(m_cancel, &QPushButton::clicked, this, &CProgressDialog::reject);
}

CProgressDialog::~CProgressDialog() = default;

void CProgressDialog::SetRange(int low, int high)
{
    m_low = low;
    m_high = high;
    // The ends may come in reverse order. std::clamp needs the lower one first, so they are sorted
    // here while the members keep them as given.
    m_position = std::clamp(m_position, std::min(m_low, m_high), std::max(m_low, m_high));
    m_bar->setRange(std::min(m_low, m_high), std::max(m_low, m_high));
    m_bar->setValue(m_position);
}

int CProgressDialog::SetStep(int step)
{
    return std::exchange(m_step, step);
}

int CProgressDialog::Move(int position)
{
    const int previous = m_position;
    m_position = position;
    m_bar->setValue(m_position);
    return previous;
}

int CProgressDialog::SetPosition(int position)
{
    return Move(std::clamp(position, std::min(m_low, m_high), std::max(m_low, m_high)));
}

int CProgressDialog::OffsetPosition(int delta)
{
    return SetPosition(m_position + delta);
}

int CProgressDialog::StepIt()
{
    // A step past either end starts over from the other, as the bar shows
    // work that goes round and round.
    long long position = static_cast<long long>(m_position) + m_step;
    const long long span = static_cast<long long>(m_high) - m_low;
    // In 0 to 100 with step 10, 95 becomes 105 and wraps to 5, while 90 reaches 100 and stays
    // there. The span check also avoids a remainder by zero.
    if (span > 0 && position > m_high)
        position = (position - m_low) % span + m_low;
    if (span > 0 && position < m_low)
        position = (position - m_low) % span + m_high;
    return Move(static_cast<int>(position));
}

void CProgressDialog::SetText(const QString& text)
{
    m_text->setText(text);
}

void CProgressDialog::Attach(CTrackedJob* job)
{
    m_job = job;
    std::lock_guard guard(TrackedJobLock());
    m_cancel->setEnabled(m_job && NewestTrackedJob() == m_job);
}

void CProgressDialog::reject()
{
    hide();
    // Taking the pointer out first means a second Cancel finds no job. The lock is held over both
    // the test and Stop, so the answer still holds when the job is used.
    if (CTrackedJob* job = std::exchange(m_job, nullptr)) {
        std::lock_guard guard(TrackedJobLock());
        if (IsTrackedJobAlive(job))
            job->Stop();
    }
    m_cancel->setEnabled(false);
}

void CProgressDialog::closeEvent(QCloseEvent* event)
{
    // QDialog's own handler would call reject and so stop the job.
    event->ignore();
    hide();
}

void CProgressDialog::showEvent(QShowEvent* event)
{
    if (QWidget* owner = parentWidget()) {
        // The size must be settled before centring, as the offset is half of it.
        adjustSize();
        const QRect frame = owner->window()->frameGeometry();
        move(frame.center() - rect().center());
    }
    QDialog::showEvent(event);
}
