#pragma once

#include "tools/OutputEdit.h"

#include <QFont>
#include <QString>
#include <memory>

class COutputPanelDoc;

// The view of one tab of the output panel over its own output document,
// bound to the tab's ".output" file: no line-number margin (a blank band of
// 10 pixels instead), the output font, out of the editor lists that scripts
// walk. "New Window" opens an ordinary editor window on the tab's text; the
// commands of ordinary output windows (Copy, Default, Mirror) and Close,
// Save and Save As are off here. UI thread only.
class COutputEditPanel : public COutputEdit {
    Q_OBJECT

public:
    explicit COutputEditPanel(QWidget* parent = nullptr);
    ~COutputEditPanel() override;

    // The ".output" file of the tab (see COutputDoc).
    void BindFile(const QString& path);
    QString LoadFile();
    QString SaveIfAutoSaved() const;

    // The output font; a default font keeps the editor's.
    void SetOutputFont(const QFont& font);
    QFont ViewFont() const override;

    // True while an ordinary editor window shows the tab's text.
    bool HasEditorWindows() const;
    // Opens an ordinary editor window on the tab's text; false without the
    // output template or a document area.
    bool OpenEditorWindow();

    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;

    static constexpr int LeftMargin = 10;

protected:
    int BlankMarginWidth() const override { return LeftMargin; }
    // A tab shows a tool's output, not a source's columns: "Show Ruler" leaves it alone.
    void UpdateRulerBars() override { }
    // The panel keeps a position in view by a rule of its own: only a row
    // outside the whole rows moves the view (above: it becomes the second row;
    // below: the last whole row but one), and sideways the view moves by the
    // distance plus 15 columns, never back to column 0 at once.
    void EnsurePosVisible(CRowPos pos) override;
    void AddOutputCommands(QMenu& menu) override;
    // The tab's text is output, cleared as the Clear output command does.
    void ClearByUser() override;
    // A page that showed its last row still does after a resize, also the
    // first one it gets when it comes forward after a tool wrote to it in
    // the back.
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<COutputPanelDoc> m_document;
    QFont m_outputFont;
    bool m_hasOutputFont = false;
};
