#pragma once

#include "languages/ColorClass.h"
#include "text/ClassicRegex.h"

#include <QString>
#include <memory>
#include <optional>

class CColorClassTable;

// One colouring rule a template or script adds: an expression of the
// program's classic engine and the colour class its matches take. The
// template that holds the rule owns it. UI thread only.
class CColorRegexRule {
public:
    CColorRegexRule(QString className, QStringView expression, bool lineAnchored, QString secondName);

    bool IsCompiled() const noexcept { return m_program != nullptr; }
    // The compile error ("regerror" text); empty when it compiled.
    const QString& Error() const noexcept { return m_error; }
    const CRegexProgram* Program() const noexcept { return m_program.get(); }
    bool IsLineAnchored() const noexcept { return m_lineAnchored; }
    const QString& ClassName() const noexcept { return m_className; }
    const QString& SecondName() const noexcept { return m_secondName; }
    // The rule's class in the table, once it exists (classes never go away,
    // so a class found once is kept).
    CColorClass* ColorClass(const CColorClassTable& table) const;
    // A rule whose matching ran out of time on a line is not tried again in
    // this session: it would hold up the painting of every line.
    bool IsSuspended() const noexcept { return m_suspended; }
    void Suspend() const noexcept { m_suspended = true; }

private:
    QString m_className;
    std::unique_ptr<CRegexProgram> m_program;
    QString m_error;
    bool m_lineAnchored;
    QString m_secondName; // stored, not used for colouring
    mutable CColorClass* m_colorClass = nullptr;
    mutable bool m_suspended = false;
};

// A template's addSyntaxColorExpression: the rule, and when its expression
// compiled, its class and second class made (colour given, kind 1, active)
// unless they exist. The second class takes `secondColor` when given, else
// the first colour.
std::unique_ptr<CColorRegexRule> AddSyntaxColorExpression(const QString& className, QStringView expression,
    ColorRef color, bool lineAnchored, const QString& secondName, CColorClassTable& table,
    std::optional<ColorRef> secondColor = std::nullopt);

// Every match a colouring rule or keyword expression tries goes through here,
// on the budget of the line scan. A match that ran out of time answers
// `timedOut` (and reports "regerror: timeout"); the caller suspends the
// expression.
struct CColorMatch {
    CRegexMatchResult result;
    bool timedOut = false;
};
CColorMatch MatchColorExpression(const CRegexProgram& program, QStringView subject, CRegexBudget& budget);
