#include "browser/LumenDoc.h"

const platform::RuntimeClass CLumenDoc::classCLumenDoc { "CLumenDoc", platform::RuntimeClass::NotSerializable,
    &CDocument::classCDocument, platform::CreateRuntimeObject<CLumenDoc> };
static const platform::RegisterRuntimeClass registerLumenDoc(CLumenDoc::classCLumenDoc);
