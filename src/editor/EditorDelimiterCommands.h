#pragma once

class CSourceEdit;

// Go to Delimiter and Select to Delimiter: with exactly one bracket
// character of the view's language selected within a row, the selection
// moves to its partner, or grows up to it; a partner inside a folded block
// is shown. Made for one command over a view; UI thread only.
class CEditorDelimiterCommands {
public:
    explicit CEditorDelimiterCommands(CSourceEdit& view) noexcept
        : m_view(view)
    {
    }

    bool CanGoToDelimiter() const;
    void GoToDelimiter();
    void SelectToDelimiter();

private:
    CSourceEdit& m_view;
};
