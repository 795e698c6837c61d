// Helpers for the tests that use the real machine under Wine: wide-text
// conversion and the shared temporary folder.
#pragma once

#include <windows.h>

#include "platform/text.h"
#include "platform/wide_text.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {

using test_support::TemporaryFolder;

}  // namespace quorvex::testing
