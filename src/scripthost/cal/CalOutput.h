#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// Where an editor destination's finished lines go; implemented over the
// editor script object by the generator context.
class ICalEditorTarget {
public:
    virtual ~ICalEditorTarget() = default;
    // Appends at the end of the document as one undoable step.
    virtual void AppendText(const QString& text) = 0;
};

// The flags of gContext.openOutput.
namespace CalOutputFlag {
inline constexpr int Append = 1;
inline constexpr int Text = 4;
inline constexpr int Variable = 8;
inline constexpr int CrLf = 16;
inline constexpr int Lf = 32;
inline constexpr int Cr = 64;
} // namespace CalOutputFlag

// One open output destination of a generator context: collects the pieces a
// generated program writes with their codes, drops the lines that held only
// commands, applies the indentation of calls and #indent, and renders lines
// with the destination's line end. An editor destination receives each line
// as it is finished; file and variable destinations keep their text until
// they close. Used on the thread of the generating script.
class CCALOutput {
public:
    // The most blanks an indentation may put before a line, or take from it:
    // far more than any page needs, and a bound on the text one number makes.
    static constexpr int MaxIndentation = 10000;

    CCALOutput(QString name, int flags, std::unique_ptr<ICalEditorTarget> editor = {});
    ~CCALOutput();
    CCALOutput(const CCALOutput&) = delete;
    CCALOutput& operator=(const CCALOutput&) = delete;

    // The error text when the piece would indent lines further than a line
    // may be indented (MaxIndentation); nothing changes then.
    std::optional<QString> Append(const QString& text, int code);
    // Everything collected and not yet sent, rendered with this line end.
    QString Render(const QString& lineEnd) const;
    // Writes a file destination's text; the error text when it cannot, or
    // when a run failed while it was open (the file then stays as it was).
    std::optional<QString> WriteFile() const;
    // A template run into this destination failed: what it holds may be a
    // part of the text, which must not replace a file's.
    void MarkFailed() noexcept { m_failed = true; }
    bool Failed() const noexcept { return m_failed; }

    const QString& Name() const noexcept { return m_name; }
    bool IsVariable() const noexcept { return m_flags & CalOutputFlag::Variable; }
    bool IsEditor() const noexcept { return m_editor != nullptr; }
    QString LineEnd() const;

private:
    // A piece's text lies in m_text, after the texts of the pieces before
    // it: the last piece's text ends m_text, and a line's pieces have their
    // texts side by side.
    struct Piece {
        qsizetype start;
        qsizetype length;
        int amount; // within MaxIndentation
        int code;
    };
    static_assert(sizeof(Piece) == 24);
    struct Indentation {
        qint64 amount; // within MaxIndentation when set by #indent
        bool relative;
    };
    // Lines rendered, each followed by the destination's own line end, and
    // where each of those line ends begins: a file's text is ready to write.
    struct Lines {
        QString text;
        std::vector<qsizetype> ends;
        // The text with `lineEnd` after each line instead of the own one.
        void AppendTo(QString& out, qsizetype ownLineEndSize, const QString& lineEnd) const;
    };
    std::optional<QString> AddPiece(const QString& text, int code);
    void TrimLastPiece(const QString& text);
    void RemoveLastPiece();
    void RenderPieces(std::size_t count, Lines& lines) const;
    void SettleEarlierLines();
    // The sum of the entries' amounts, which may go beyond MaxIndentation
    // (calls add the length of the text before them).
    qint64 CurrentIndentation() const;
    void SendToEditor();

    QString m_name;
    int m_flags;
    QString m_lineEnd; // LineEnd(), which rendered lines end with
    std::unique_ptr<ICalEditorTarget> m_editor;
    std::vector<Indentation> m_indentation;
    // The lines no piece can change any more: a trim or a vanishing line
    // reaches back to the last line end only.
    Lines m_settled;
    std::vector<Piece> m_pieces; // from the line before the last line end on
    QString m_text; // the pieces' texts, one after another
    bool m_lineBlank = true;
    bool m_lineHasCommand = false;
    bool m_afterLineEnd = false;
    bool m_failed = false;
};
