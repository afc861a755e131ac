#pragma once

class CEditorMultiDocTemplate;
struct CSmartKeyHandlerRecord;

// Enters a smart-key handler in the editor kinds that the record names:
// every editor kind for an empty file type or one containing "*", else the
// kind of that file type. Each kind takes the switch the user last gave the
// handler there ("SmartKeysActiveState.map", keyed by the kind's extension
// without its dot followed by the event string) over the record's. 1 when
// registered, 0 when a named file type has no kind. UI thread.
int RegisterSmartKeyHandler(const CSmartKeyHandlerRecord& record);

// Enters the handler in that one kind (the record's file type is not
// read), taking the switch the user last gave it there over the record's,
// as above. For the keys an editor registers for its own kind. UI thread.
void RegisterSmartKeyHandlerWith(CEditorMultiDocTemplate& kind, const CSmartKeyHandlerRecord& record);
