// Host.showPopupList: a popup choice list at a place of an editor (what
// completion scripts show under the caret). The rows are the texts of a
// script list's entries, tokens with a picture of their kind; the chosen
// entry goes back to the script's OnNotify with the editor, once the popup
// has gone.

#include "base/FolderLayout.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "controls/Popup.h"
#include "controls/PopupListCtrl.h"
#include "editor/EditorRequests.h"
#include "editor/EditorTyping.h"
#include "editor/SourceEdit.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/PointRect.h"
#include "scripting/objects/values/Range.h"
#include "scripting/objects/values/Token.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "scripting/ui/UiThread.h"
#include "text/TextLine.h"
#include "text/TextPos.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <array>
#include <memory>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr QSize StartSize(100, 200);
constexpr int LargestSide = 1200;
constexpr int OwnImageSize = 16;
constexpr int FileImageWidth = 21;

struct PopupRow {
    QString text;
    int image = -1;
    Variant value;
};

// The picture of a token of a kind: package 0; class and super 3 public, 4
// other, 5 private; field 6, 8, 10 and method or constructor 12, 14, 16 in
// the same order, one more when static. Another kind keeps the picture of
// the row before it.
int TokenImage(const QString& kind, int flags, int previous)
{
    struct KindImages {
        QStringView kind;
        int publicImage, otherImage, privateImage, staticAdds;
    };
    static constexpr std::array<KindImages, 6> Kinds { {
        { u"field", 6, 8, 10, 1 },
        { u"method", 12, 14, 16, 1 },
        { u"constructor", 12, 14, 16, 1 },
        { u"super", 3, 4, 5, 0 },
        { u"class", 3, 4, 5, 0 },
        { u"package", 0, 0, 0, 0 },
    } };
    constexpr int Public = 0x4, Private = 0x10, Static = 0x20;
    for (const KindImages& images : Kinds) {
        if (kind.compare(images.kind, Qt::CaseInsensitive) != 0)
            continue;
        const int image = (flags & Public) ? images.publicImage
            : (flags & Private)            ? images.privateImage
                                           : images.otherImage;
        return image + ((flags & Static) ? images.staticAdds : 0);
    }
    return previous;
}

std::vector<PopupRow> RowsOf(const CXList& list)
{
    std::vector<PopupRow> rows;
    int image = -1;
    for (const Variant& entry : list.Values()) {
        PopupRow row { VariantToText(QString(), entry), -1, entry };
        if (auto* token = VariantToObjectOf<CXToken>(entry, CXToken::classCXToken)) {
            image = TokenImage(token->GetTokenType(), token->GetTokenClass(), image);
            row.text = token->GetString();
            row.image = image;
        } else if (auto* association
            = VariantToObjectOf<CXAssociation>(entry, CXAssociation::classCXAssociation)) {
            row.text = VariantToText(QString(), association->GetKey());
        }
        if (!row.text.isEmpty())
            rows.push_back(std::move(row));
    }
    return rows;
}

// The program's own pictures of the member kinds, drawn: a box for a
// package, a rounded square for a class, a diamond for a field, a disc for
// a method; green for public, yellow for other, red for private; a dot in
// the corner for static.
QPixmap OwnImage(int index)
{
    QPixmap picture(OwnImageSize, OwnImageSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool isStatic = index >= 6 && index % 2 == 1;
    const int base = isStatic ? index - 1 : index;
    static const std::array<QColor, 3> Colours { QColor(0x2e, 0x9e, 0x3e), QColor(0xd9, 0xa4, 0x1a),
        QColor(0xc8, 0x32, 0x32) };
    const QColor colour
        = base == 0 ? QColor(0x8a, 0x6d, 0x3b) : Colours[size_t(base <= 5 ? base - 3 : (base - 6) % 6 / 2)];
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    const QRectF box(3, 3, 10, 10);
    if (base == 0) {
        painter.drawRect(box);
    } else if (base <= 5) {
        painter.drawRoundedRect(box, 3, 3);
    } else if (base <= 10) {
        painter.drawPolygon(QPolygonF({ { 8, 2 }, { 14, 8 }, { 8, 14 }, { 2, 8 } }));
    } else {
        painter.drawEllipse(box);
    }
    if (isStatic) {
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(11, 1, 4, 4));
    }
    return picture;
}

// The pictures of an image strip in the Tools folder's Data folder: 21
// pixels wide each. Empty when the file is missing or no picture.
std::vector<QPixmap> FileImages(const QString& name)
{
    std::vector<QPixmap> pictures;
    const QString path = GetToolsFolder() + u"/Data/"_s + name;
    QImage strip;
    if (name.isEmpty() || !QFileInfo(path).isFile() || !strip.load(path))
        return pictures;
    for (int x = 0; x + FileImageWidth <= strip.width(); x += FileImageWidth)
        pictures.push_back(QPixmap::fromImage(strip.copy(x, 0, FileImageWidth, strip.height())));
    return pictures;
}

QIcon ImageOf(const std::vector<QPixmap>& strip, int index)
{
    if (index < 0)
        return {};
    if (!strip.empty())
        return size_t(index) < strip.size() ? QIcon(strip[size_t(index)]) : QIcon();
    return QIcon(OwnImage(index));
}

// What the caret's line holds from the list's place to the caret: the
// beginning of an entry the user typed before the list opened (Ctrl+Space
// inside a name), which the list takes as typed into it. Empty when the
// caret is not after that place on its line.
QString TypedBeforeList(const CSourceEdit& view, CTextPos place)
{
    const CTextPos caret = view.GetSelStartLinePos();
    const CTextLine* line = view.GetLine(caret.m_line);
    if (!line || view.HasSelection() || caret.m_line != place.m_line || caret.m_char <= place.m_char)
        return {};
    return line->Mid(place.m_char, caret.m_char - place.m_char);
}

// The chosen entry reaches the script once the popup has gone: the editor
// holds typed characters back until the script has put the entry in, so
// that they follow it. The character that chose the entry ("(") goes over
// the same character the script put in last (a method put in with its "(").
void NotifyChosen(
    const QString& scriptPath, const DispatchRef<CXEditor>& editor, const Variant& value, QChar chosenBy)
{
    if (IsMainFrameShuttingDown())
        return;
    editor->RunOnView([](CSourceEdit& view) { CEditorRequests(view).DeferTyping(true); });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [scriptPath, editor, value, chosenBy] {
            const Variant owner { DispatchPtr(editor) };
            NotifyScriptFileArgs(scriptPath, &owner, &value);
            editor->RunOnView([chosenBy](CSourceEdit& view) {
                if (!chosenBy.isNull())
                    CEditorTyping(view).TypeOverHeld(chosenBy);
                CEditorRequests(view).DeferTyping(false);
            });
        },
        Qt::QueuedConnection);
}

} // namespace

void CScriptUiMembers::ShowPopupList(const Variant& editorArgument, const Variant& position,
    const Variant& size, const Variant& list, const Variant& scriptPath, const Variant& name,
    const Variant& images)
{
    auto* editor = static_cast<CXEditor*>(
        RequireObjectParameter(u"1"_s, editorArgument, CXEditor::classCXEditor, u"showPopupList()"_s));
    auto* entries = static_cast<CXList*>(
        RequireObjectParameter(u"4"_s, list, CXList::classCXList, u"showPopupList()"_s));
    std::vector<PopupRow> rows = RowsOf(*entries);
    if (rows.empty())
        return;
    auto* sizePoint = VariantToObjectOf<CXPoint>(size, CXPoint::classCXPoint);
    const auto* range = VariantToObjectOf<CXRange>(position, CXRange::classCXRange);
    const auto* point = VariantToObjectOf<CXPoint>(position, CXPoint::classCXPoint);
    const QString path = VariantToText(QString(), scriptPath);
    const QString listName = VariantToText(QString(), name);
    const bool imageFile = images.Resolved().Type() == VT_BSTR;
    const QString imageName = imageFile ? VariantToText(QString(), images) : QString();
    const DispatchRef<CXEditor> owner(editor);
    OnUi([&] {
        QPoint at;
        QWidget* focus = nullptr;
        QString typedBefore;
        const bool bound = editor->RunOnView([&](CSourceEdit& view) {
            focus = &view;
            if (range) {
                CEditorRequests(view).CharScreenPos(at, range->Start());
                typedBefore = TypedBeforeList(view, range->Start());
            }
        });
        if (!bound && point)
            at = point->ToPoint();
        auto values = std::make_shared<std::vector<Variant>>();
        auto shown = std::make_shared<QPointer<CPopupListCtrl>>();
        auto* popupList = new CPopupListCtrl(listName, [path, owner, values, shown](int row) {
            if (row >= 0 && size_t(row) < values->size())
                NotifyChosen(path, owner, (*values)[size_t(row)], *shown ? (*shown)->ChosenBy() : QChar());
        });
        *shown = popupList;
        const std::vector<QPixmap> strip = FileImages(imageName);
        popupList->setIconSize(strip.empty() ? QSize(OwnImageSize, OwnImageSize) : strip.front().size());
        for (PopupRow& row : rows) {
            new QListWidgetItem(ImageOf(strip, row.image), row.text, popupList);
            values->push_back(std::move(row.value));
        }
        popupList->setCurrentRow(0);
        popupList->StartPrefix(typedBefore);
        // A size of at least one pixel each way is taken as it is; any other
        // lets the list fit its rows, a negative side giving its largest.
        if (sizePoint && sizePoint->GetX() >= 1 && sizePoint->GetY() >= 1) {
            popupList->resize(sizePoint->GetX(), sizePoint->GetY());
        } else {
            QSize largest(LargestSide, LargestSide);
            if (sizePoint && sizePoint->GetX() < 0)
                largest.setWidth(-sizePoint->GetX());
            if (sizePoint && sizePoint->GetY() < 0)
                largest.setHeight(-sizePoint->GetY());
            popupList->resize(StartSize);
            const QSize fitted = popupList->FitToRows(largest);
            if (sizePoint) {
                sizePoint->SetX(fitted.width());
                sizePoint->SetY(fitted.height());
            }
        }
        CPopup::CreatePopup(popupList, popupList, focus, QRect(at, QSize(1, 1)));
    });
}
