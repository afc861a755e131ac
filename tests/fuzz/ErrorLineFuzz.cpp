// Error lines of compilers and tools: each line of the input is read as an
// output line, with its relative names read in a folder that holds the files
// "A.java", "x.c" and "Foo.cpp". Whatever a line says, a position it leads to
// is one an editor can show: no line or column below zero, and a range of
// columns ends after it starts on its line.

#include "FuzzTarget.h"
#include "tools/ErrorLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

const QString& ErrorFolder()
{
    static const QString folder = [] {
        const QString path = FuzzScratchFolder().filePath(u"error_line"_s);
        QDir().mkpath(path);
        for (const QString& name : { u"A.java"_s, u"x.c"_s, u"Foo.cpp"_s }) {
            QFile file(QDir(path).filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write("x\n");
        }
        return path;
    }();
    return folder;
}

} // namespace

TAVELIN_FUZZ_TARGET(error_line)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& line : text.split(u'\n').mid(0, 64)) {
        const std::optional<CErrorLineTarget> target = ParseErrorLine(line, ErrorFolder());
        if (!target)
            continue;
        FuzzCheck(target->line >= 0, "an error line leads to a line below zero");
        if (target->show == CErrorLineTarget::Show::Line)
            continue;
        FuzzCheck(target->from.m_line >= 0 && target->from.m_char >= 0 && target->to.m_line >= 0
                && target->to.m_char >= 0,
            "an error line leads to a range outside the text");
        if (target->show == CErrorLineTarget::Show::Columns)
            FuzzCheck(target->to.m_char >= 1, "a range of columns ends before its first column");
    }
}
