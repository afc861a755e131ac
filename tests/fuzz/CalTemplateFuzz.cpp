// CAL templates: the bytes are a template (UTF-8) that the CAL compiler
// turns into its generator program. Whatever a template holds, the comments
// the compiler writes stay comments: a line of the program that begins a
// comment holds no character that ends a line in JavaScript. Script blocks
// are the author's own JavaScript, copied as they stand, so a template with
// the word "script" is only compiled.

#include "FuzzTarget.h"
#include "scripthost/cal/CalCompiler.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

bool IsJavaScriptLineEnd(QChar c) noexcept
{
    return c == QChar(0x2028) || c == QChar(0x2029);
}

bool CommentsStayOnTheirLines(const QString& program)
{
    for (const QStringView line : QStringView(program).split(u'\n')) {
        if (line.trimmed().startsWith(u"//") && std::any_of(line.begin(), line.end(), IsJavaScriptLineEnd))
            return false;
    }
    return true;
}

} // namespace

TAVELIN_FUZZ_TARGET(cal_template)
{
    const QString path = FuzzScratchFolder().filePath(QStringLiteral("fuzz.html-template"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    CCALCompiler compiler(0, nullptr);
    const QString program = compiler.CompileTemplateText(path, QString());
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!text.contains(QStringLiteral("script"), Qt::CaseInsensitive))
        FuzzCheck(CommentsStayOnTheirLines(program), "a comment of the program ends before its line does");
}
