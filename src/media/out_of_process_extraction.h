// Extraction by a fresh engine process, for archives whose decoder needs
// more address space than this process has left. The starting engine writes
// a request file (and the items file beside it), runs its executable with
// "OutOfProcessExtract" and the request path, and reads the error text the
// child wrote back.
#pragma once

#include <vector>

#include "media/extraction_request.h"
#include "platform/text.h"

namespace quorvex {

inline constexpr TextView kOutOfProcessExtractArgument = u"OutOfProcessExtract";

// Exit codes of an engine started to extract.
inline constexpr int kExtractorProcessed = 0;  // the result is in the request file
inline constexpr int kExtractorNoRequest = 1;  // the request file does not exist
inline constexpr int kExtractorNoArchive = 2;  // the archive does not exist

// The parent side: the error text of the extraction, empty on success,
// "#1016" when the child could not be started or did not exit with 0. The
// request and items files are deleted afterwards.
Text ExtractOutOfProcess(TextView executablePath, const ExtractionRequest& request, const std::vector<Text>* entries);

// The child side: carries out the request and returns the process exit
// code. It never starts another extractor.
int RunOutOfProcessExtraction(TextView requestPath);

}  // namespace quorvex
