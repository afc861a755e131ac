// Fold-shape blobs (side files, the clipboard's fold-shape format): a
// document is loaded with the blob's shape, some rows are folded and
// unfolded, and the blob is applied again to a range, as a paste does. The
// line index must stay consistent and keep document order throughout.

#include "FuzzTarget.h"
#include "text/TextStoreTestSupport.h"

namespace {

constexpr int MaxLines = 400;

bool KeepsOrder(const CLineIndex& index, int count)
{
    if (index.LastLine() != count - 1)
        return false;
    for (int n = 0; n < count; ++n) {
        const CTextLine* line = index.GetLine(n);
        if (!line || line->Text() != QString::number(n))
            return false;
    }
    return true;
}

} // namespace

TAVELIN_FUZZ_TARGET(fold_stream)
{
    const QByteArrayView blob(reinterpret_cast<const char*>(data), qsizetype(size));
    CLineFoldStream reader;
    reader.FromBlob(blob);
    const int count = std::clamp(reader.Count() + 1, 1, MaxLines);
    CLineIndex index;
    CRecordingSite site;
    CTextLine* previous = nullptr;
    for (int n = 0; n < count; ++n) {
        CTextLine* line = CTextLinePool::Instance().Alloc(&reader);
        line->SetText(QString::number(n), 4, site, Recolor::Later);
        index.AppendLine(line, previous);
        previous = line;
    }
    FuzzCheck(!index.Check().has_value(), "loading with the shape breaks the line index");
    FuzzCheck(KeepsOrder(index, count), "loading with the shape changes document order");

    // The blob's last bytes choose rows to fold and unfold.
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 8); ++i) {
        const std::uint8_t choice = data[size - 1 - i];
        const int row = choice % (index.LastRow() + 1);
        if (choice & 0x80)
            index.CollapseRow(row);
        else
            index.ExpandRow(row);
    }
    FuzzCheck(!index.Check().has_value(), "folding breaks the line index");

    CLineFoldStream shape;
    shape.FromBlob(blob);
    const int first = size > 0 ? data[0] % count : 0;
    index.ApplyFoldStream(index.GetLine(first), index.GetLine(count - 1), shape);
    index.RebuildRows();
    FuzzCheck(!index.Check().has_value(), "relinking a range with the shape breaks the line index");
    FuzzCheck(KeepsOrder(index, count), "relinking a range with the shape changes document order");
}
