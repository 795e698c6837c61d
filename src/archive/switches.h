// Switch text in 7-Zip's command-line syntax, as CreateArchive takes it:
//   -ssw                 compress files that other programs hold open for
//                        writing (opened with FILE_SHARE_WRITE | FILE_SHARE_DELETE)
//   -m<name>[=<value>]   one handler property, given to the format handler
//                        through ISetProperties exactly as 7-Zip's own command
//                        line does: -mx=9, -mhe=on, -mmt=2, -ms=on, -mhc=off,
//                        -m0=BCJ2, -m1=LZMA2, -m1d=23, -m1mf=bt4, -m1fb=64,
//                        -mb0:1, -mb0s1:2, -mtm- ...
// Anything else is refused; so is any property the handler rejects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/seven_zip_headers.h"

namespace quorvex::archive {

struct SwitchSet {
  bool shareForWriting = false;  // -ssw
  std::vector<std::wstring> names;
  std::vector<std::wstring> values;  // as written after '=', empty when none
};

// False (with the offending token in error) for a token that is not one of
// the switches above.
bool ParseSwitches(std::wstring_view text, SwitchSet& switches, std::wstring& error);

// Hands the -m properties to a handler's ISetProperties (values that are
// decimal numbers as integers, "name+" / "name-" as booleans, others as
// text). S_OK when there are none; E_INVALIDARG when the handler takes no
// properties at all but some were given.
HRESULT ApplySwitches(IUnknown* handler, const SwitchSet& switches);

}  // namespace quorvex::archive
