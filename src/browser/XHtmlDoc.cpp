/*
 * Registers the document class with a factory, so it can be created at run time.
 */
#include "browser/XHtmlDoc.h"

const platform::RuntimeClass CXHtmlDoc::classCXHtmlDoc { "CXHtmlDoc", platform::RuntimeClass::NotSerializable,
    &CSourceDoc::classCSourceDoc, platform::CreateRuntimeObject<CXHtmlDoc> };
static const platform::RegisterRuntimeClass registerXHtmlDoc(CXHtmlDoc::classCXHtmlDoc);
