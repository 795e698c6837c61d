// The one unit that defines 7-Zip's interface identifiers (IID_IInArchive,
// IID_IArchiveExtractCallback, ...); every other unit refers to them.
#include "Common/MyInitGuid.h"

#include "archive/seven_zip_headers.h"
