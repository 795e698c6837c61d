// The identity file reader on arbitrary bytes: an accepted file holds two
// braced GUIDs and a title that names one key, and writes back to itself; a
// refused one says why.
#include "fuzz_input.h"
#include "native/instance_identity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  const InstanceIdentityParse parse = ParseInstanceIdentity(fuzz::Bytes(data, size));
  if (!parse.identity) {
    if (parse.error.empty()) __builtin_trap();
    return 0;
  }
  const InstanceIdentity& identity = *parse.identity;
  if (!IsBracedGuid(identity.productCode) || !IsBracedGuid(identity.revisionCode) ||
      !IsSingleEntryName(identity.title)) {
    __builtin_trap();
  }
  const InstanceIdentityParse again = ParseInstanceIdentity(ComposeInstanceIdentity(identity));
  if (!again.identity || !(*again.identity == identity)) __builtin_trap();
  return 0;
}
