#pragma once

#include <QPointer>
#include <QString>

class COutputEdit;

// The default output destination: everything written without a target lands
// in the "Results" tab through this sink, which keeps its own write and insert
// counts (the number the output-count message reports). Created by the output
// panel right after the "Results" tab; UI thread only.
class COutputSink {
public:
    explicit COutputSink(COutputEdit* edit);
    ~COutputSink();
    COutputSink(const COutputSink&) = delete;
    COutputSink& operator=(const COutputSink&) = delete;

    // The sink of the output panel (the newest one made); null without a panel.
    static COutputSink* Default();

    // Appends with an append mode; false for an unknown mode or a gone edit.
    // A command's output comes with the folder it ran in (see COutputEdit).
    bool Write(const QString& text, int mode, const QString& commandFolder = {});
    // "File \"<path>\" Line <n>: <text>" without any length limit.
    bool WriteFileLine(const QString& path, int line, const QString& text, int mode);
    void Clear();
    int GetWriteCount() const noexcept { return m_writeCount; }
    int GetInsertCount() const noexcept { return m_insertCount; }
    void SetClickHandler(const QString& path);
    COutputEdit* GetEdit() const;
    bool GetAutoActivate() const;
    bool GetAutoShow() const;

private:
    QPointer<COutputEdit> m_edit;
    int m_writeCount = 0;
    int m_insertCount = 0;
};
