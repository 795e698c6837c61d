// The identity file "instance.dat" of an engine cache folder: product code,
// revision code and title, one per line, UTF-8. A setup started from a
// folder that holds one takes its identity from it, and the uninstall of
// that identity deletes the cache folder and the registry entries it names:
// so a file is accepted only when both codes are braced GUIDs and the title
// is a single, non-empty registry key name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace quorvex {

inline constexpr TextView kInstanceFileName = u"instance.dat";

struct InstanceIdentity {
  Text productCode;
  Text revisionCode;
  Text title;
  bool operator==(const InstanceIdentity&) const = default;
};

struct InstanceIdentityParse {
  std::optional<InstanceIdentity> identity;  // nothing when the bytes were refused
  std::string error;                         // why they were refused
};

// Reads the file's bytes. A leading byte-order mark is skipped; lines may end
// in CR LF, LF or CR; empty lines after the third are allowed, any other
// further line is refused.
InstanceIdentityParse ParseInstanceIdentity(std::string_view bytes);

// The file's bytes: three lines, each ended by CR LF, no byte-order mark.
std::string ComposeInstanceIdentity(const InstanceIdentity& identity);

// "{" + 8-4-4-4-12 hexadecimal digits + "}".
bool IsBracedGuid(TextView text);

// A name that stands for exactly one entry below a folder or a registry key:
// not empty, not "." or "..", no backslash, slash or colon, no control
// character, at most 255 characters. Only such a name is ever deleted below
// the engine cache root or the uninstall key.
bool IsSingleEntryName(TextView name);

}  // namespace quorvex
