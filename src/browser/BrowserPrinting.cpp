/*
 * Runs the print and page setup dialogs on one shared printer, so that settings made in either
 * carry over, and hands that printer to the engine's asynchronous print job.
 */
#include "browser/BrowserPrinting.h"

#include "platform/ModalDialog.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineView>

CBrowserPrinting::CBrowserPrinting(QWebEngineView& browser)
    : m_browser(browser)
{
}

CBrowserPrinting::~CBrowserPrinting() = default;

QPrinter& CBrowserPrinting::Printer()
{
    if (!m_printer)
        m_printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void CBrowserPrinting::Print()
{
    platform::ModalDialog<QPrintDialog> dialog(&Printer(), &m_browser);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The handler needs its own connection to disconnect itself after one job, so both share this
    // pointer. Its copy of the printer pointer keeps the printer alive if this object goes first.
    auto finished = std::make_shared<QMetaObject::Connection>();
    *finished = QObject::connect(&m_browser, &QWebEngineView::printFinished, &m_browser,
        [printer = m_printer, finished](bool) { QObject::disconnect(*finished); });
    m_browser.print(m_printer.get());
}

void CBrowserPrinting::PageSetup()
{
    platform::ModalDialog<QPageSetupDialog> dialog(&Printer(), &m_browser);
    dialog.exec();
}
