/*
 * Puts a new viewer into a dialog, runs it modally and then asks the page for one value. The
 * viewer lives as long as the dialog, which is still there after exec() unless its owner went, so
 * the page can be asked once it has been closed.
 */
#include "browser/HtmlDialog.h"

#include "base/MainFrameRequests.h"
#include "browser/BrowserControlSite.h"
#include "browser/BrowserView.h"
#include "browser/LumenView.h"
#include "platform/ModalDialog.h"

#include <QDialog>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using platform::Variant;

namespace {

constexpr std::chrono::milliseconds ReturnValueTimeout { 5000 };

// A size of the options text ("dialogWidth: 300px; dialogHeight: 200px").
int OptionPixels(const QString& options, QStringView name, int otherwise)
{
    // The name must stand at the start or behind a ';'. In "dialogWidth: 300px; dialogHeight:
    // 200px" the height gives 200. A 0, or a number too large for an int, becomes 1.
    const QRegularExpression pattern(
        u"(?:^|;)\\s*%1\\s*[:=]\\s*(\\d+)"_s.arg(name), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(options);
    return match.hasMatch() ? std::max(1, match.captured(1).toInt()) : otherwise;
}

// Whole numbers come back as doubles too; objects, lists and null give an empty value.
Variant ScriptValueOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return Variant(value.toString());
    case QMetaType::Bool:
        return Variant(value.toBool());
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Variant(value.toDouble());
    default:
        return Variant();
    }
}

} // namespace

Variant ShowHtmlDialog(const QString& url, const Variant& argument, const QString& options)
{
    platform::ModalDialog<QDialog> dialog(
        MainFrameRequests().FramePartWidget(CMainFrameRequests::FramePart::Main));
    auto* viewer = new CLumenView;
    auto* layout = new QVBoxLayout(dialog.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewer);
    // Set before the page is loaded, so that its first script already finds the argument.
    viewer->SetParameters(argument);
    dialog->resize(OptionPixels(options, u"dialogWidth", 400), OptionPixels(options, u"dialogHeight", 300));
    QObject::connect(
        &viewer->Browser(), &QWebEngineView::titleChanged, dialog.get(), &QWidget::setWindowTitle);
    QObject::connect(
        viewer->Browser().page(), &QWebEnginePage::windowCloseRequested, dialog.get(), &QDialog::accept);
    viewer->NavigateTo(url, url);
    dialog.exec();
    // The dialog went with the main window: there is no page left to ask.
    if (!dialog)
        return Variant();
    const CBrowserControlSite::PageCallResult returned
        = viewer->Browser().Site()->RunScriptAndWait(u"window.returnValue"_s, ReturnValueTimeout);
    return returned.Succeeded() ? ScriptValueOf(returned.value) : Variant();
}
