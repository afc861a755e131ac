/*
 * Runs the syntax checker inside a test and hands back what it wrote as plain text. The capture
 * object registers as the main window, so it has to exist before a check starts and outlive it.
 * Page text goes in with CR LF breaks and comes out of the capture with LF.
 */
#include "CheckerTestSupport.h"

#include "base/OutputWriter.h"
#include "checker/EvaluationBudget.h"
#include "checker/ObjectModelContext.h"
#include "checker/PageModel.h"
#include "checker/SyntaxCheck.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace platform;

CheckerOutputCapture::CheckerOutputCapture()
    : m_registration(&m_window, *this)
{
}

void CheckerOutputCapture::WriteOutput(bool, const COutputTextRecord& record)
{
    QString text = record.text;
    if (record.appendMode == OUTPUT_APPEND_LINE)
        text += u'\n';
    // Replacing after the line break is added also folds a piece that ends in a bare CR: "a\r"
    // becomes "a\r\n", then "a\n".
    text.replace(u"\r\n"_s, u"\n"_s);
    m_text += text;
}

QString DocumentText(const QString& text)
{
    // The pair comes first in the pattern, so "a\r\nb\rc" splits into three lines, not four.
    static const QRegularExpression lineBreak(u"\r\n|\n|\r"_s);
    return text.split(lineBreak).join(u"\r\n"_s);
}

QString CheckPage(const QString& text, const QString& path, const CSyntaxCheckOptions& options)
{
    CheckerOutputCapture capture;
    RunSyntaxCheck(DocumentText(text), path, options);
    return capture.Text();
}

CSyntaxCheckOptions ReadOptionsFile(const QString& path)
{
    CSyntaxCheckOptions options;
    const QString text = QString::fromUtf8(testsupport::ReadFile(path));
    const std::pair<QStringView, bool CSyntaxCheckOptions::*> keys[] = {
        { u"FunctionCalls", &CSyntaxCheckOptions::functionCalls },
        { u"ObjectModel", &CSyntaxCheckOptions::objectModel },
        { u"ExplicitVariableCreation", &CSyntaxCheckOptions::explicitVariableCreation },
        { u"ImplicitVariableCreation", &CSyntaxCheckOptions::implicitVariableCreation },
        { u"VariableRedefinition", &CSyntaxCheckOptions::variableRedefinition },
        { u"PropertyCreation", &CSyntaxCheckOptions::propertyCreation },
    };
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.trimmed().split(u'=');
        if (parts.size() != 2)
            continue;
        for (const auto& [key, member] : keys) {
            // Values other than "1" turn the option off; options the file doesn't name keep their
            // defaults.
            if (parts[0] == key)
                options.*member = parts[1] == u"1";
        }
    }
    return options;
}

PageModelFixture::PageModelFixture(const CSyntaxCheckOptions& options)
{
    FreeObjectModel();
    SetCheckOptions(options);
    ResetEvaluationBudget();
    m_page = NewNode<CHtmlPageOM>(u"page.html"_s);
    SetCurrentPage(m_page);
    PushContext(m_page);
    PushContext(TopWindow());
}

PageModelFixture::~PageModelFixture()
{
    // Runs before the members are destroyed, so the capture is still registered here.
    FreeObjectModel();
}
