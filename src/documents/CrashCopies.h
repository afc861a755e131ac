#pragma once

#include <QString>
#include <vector>

class CMultiDocTemplate;

// The copies of unsaved text that the crash handler writes (see
// platform::InstallCrashHandler): every changed source document's text goes
// into a new session folder under the session backups' root, beside the
// index that CSessionBackups reads, so that the next start offers the copies
// as it offers those of a session that was ended.
//
// Inside the handler nothing may allocate or lock, so the copies are written
// from memory that is there already: the live-document list, each document's
// path and title, its line store read in place (line records and the text
// they point to, with no gathering of pieces), and what Prepare computed
// beforehand (the root's path and each kind's extension). The text goes out
// as UTF-8 with write(2), whatever the document's own encoding, since that
// holds every text and the offer reads it back as such; a text starting with
// U+FEFF gets the mark that keeps that character. Each document is one
// crash step, so a document whose store a fault left damaged costs only its
// own copy.
class CCrashCopies {
public:
    // Makes WriteAll the crash handler's rescue, writing under `root`; the
    // kinds are those of new documents, whose names get their extension. UI thread.
    static void Prepare(const QString& root, const std::vector<CMultiDocTemplate*>& kinds);
    // The rescue: async-signal-safe.
    static void WriteAll(int signal) noexcept;
    // The index of the copies the running session keeps (CSwapCopies), which
    // a rescue that wrote every copy removes, since its own copies are newer
    // and the next start should offer each text once; empty for none. It
    // stays when a view held words its document's text lacked, as only those
    // copies hold them. UI thread.
    static void SetSupersededIndex(const QString& path);
};
