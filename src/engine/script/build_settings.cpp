/*
 * Keeps build settings as alternating name/value texts with a hashed name list, and expands #NAME#
 * references by repeated replacement passes.
 */
#include "engine/script/build_settings.h"

#include "engine/value_helpers.h"

namespace quorvex {

BuildSettings::BuildSettings(std::vector<Text> pairs) : pairs_(std::move(pairs)) {
  // Padding keeps every name at an even index with a value after it.
  if (pairs_.size() % 2 != 0) pairs_.emplace_back();
  std::vector<Text> names;
  names.reserve(pairs_.size() / 2);
  for (size_t i = 0; i < pairs_.size(); i += 2) names.push_back(pairs_[i]);
  names_ = HashedTextList(std::move(names));
}

Text BuildSettings::GetBuildSetting(TextView name) const {
  const int index = names_.IndexOf(name);
  // The value of setting k sits at 2k+1: index 2 reads item 5.
  return index < 0 ? Text() : pairs_[2 * static_cast<size_t>(index) + 1];
}

bool BuildSettings::BuildSettingIsTrue(TextView name) const { return IsTrue(GetBuildSetting(name)); }

Text BuildSettings::ExpandSettings(TextView text) const {
  Text current(text);
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    if (current.find(u'#') == Text::npos) break;
    Text next = current;
    // Stops replacing within a pass once the text passes kMaxLength.
    for (size_t i = 0; i < pairs_.size() && next.size() <= kMaxLength; i += 2) {
      const Text reference = u"#" + pairs_[i] + u"#";
      if (FindIgnoreCase(next, reference) != Text::npos) next = ReplaceAllIgnoreCase(next, reference, pairs_[i + 1]);
    }
    // No change means only undefined references remain.
    if (next == current) break;
    current = std::move(next);
    if (current.size() > kMaxLength) break;
  }
  return current;
}

}  // namespace quorvex
