#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

// Pages the viewer shows from memory: the text being edited in a source
// document, of any size (the engine's own in-memory pages stop at 2 MB).
// Each page lives at an address of the "tavelin-page" scheme that mirrors
// the local path it stands for, under a number of its own:
// tavelin-page://page<number>/folder/page.html. Relative links and images of the
// page so resolve beside that path; the handler serves them from disk when
// they are regular files in the page's folder or below it, and nothing else;
// it answers only the program and the page itself. UI thread only.
class CPageMemory : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    static constexpr QStringView Scheme = u"tavelin-page";

    // Makes the scheme known to the engine (done as the library loads).
    static void RegisterScheme();
    static CPageMemory& Instance();

    // A new number for a viewer's pages.
    int NewPageNumber();
    // What the page's own scripts may read of the files beside it: a page
    // from an untrusted place shows them (images, style sheets, scripts) but
    // may not read them (no requests, frames or plug-ins of its own), so its
    // scripts cannot take the files the page stands among.
    enum class Reach { ReadFiles, ShowFilesOnly };
    // Keeps the text (sent as UTF-8) for the number and gives its address.
    QUrl Keep(int number, const QString& path, const QString& text, Reach reach);
    void Forget(int number);
    static bool IsPageAddress(const QUrl& address) { return address.scheme() == Scheme; }
    // The local path an address of the scheme stands for; empty for other addresses.
    static QString LocalPathOf(const QUrl& address);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    CPageMemory() = default;

    struct Page {
        QString path;
        QByteArray text;
    };
    QHash<int, Page> m_pages;
    int m_nextNumber = 1;
};
