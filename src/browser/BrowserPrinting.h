#pragma once

#include <memory>

class QPrinter;
class QWebEngineView;
class QWidget;

// The printer of one browser view: what Page Setup chose stays for the
// view's next Print. The engine prints in its own time, so the printer
// lives until the engine is done with it. UI thread only.
class CBrowserPrinting {
public:
    explicit CBrowserPrinting(QWebEngineView& browser);
    ~CBrowserPrinting();
    CBrowserPrinting(const CBrowserPrinting&) = delete;
    CBrowserPrinting& operator=(const CBrowserPrinting&) = delete;

    // Asks for a printer (the dialog over the browser's window) and prints the page on it.
    void Print();
    // Sets the paper and margins the next Print uses.
    void PageSetup();

private:
    QPrinter& Printer();

    QWebEngineView& m_browser;
    std::shared_ptr<QPrinter> m_printer; // made on first use
};
