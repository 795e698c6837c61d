// Build settings: name/value pairs fixed when the setup was built, referenced
// in script texts as #NAME#.
#pragma once

#include <vector>

#include "engine/hashed_text_list.h"
#include "platform/text.h"

namespace quorvex {

class BuildSettings {
 public:
  BuildSettings() = default;
  // Alternating name and value; an odd last name gets "".
  explicit BuildSettings(std::vector<Text> pairs);

  // The value of the first setting named name (ignoring case), or "".
  Text GetBuildSetting(TextView name) const;
  bool BuildSettingIsTrue(TextView name) const;
  // Replaces every #NAME# of a defined setting by its value, pass after pass
  // while a pass changes the text and "#" remains. An undefined reference
  // stays as written. Settings that refer to themselves stop at kMaxPasses
  // passes (or once the text reaches kMaxLength), returning the text as the
  // last pass left it.
  Text ExpandSettings(TextView text) const;

  const std::vector<Text>& Pairs() const { return pairs_; }

  static constexpr int kMaxPasses = 16;
  static constexpr size_t kMaxLength = size_t{1} << 22;

 private:
  std::vector<Text> pairs_;
  HashedTextList names_;  // the names of pairs_, in order
};

}  // namespace quorvex
