#include "media/list_result.h"

#include "engine/delimited_text.h"

namespace quorvex {

// A list of one empty item still shows that there is one item.
Text FormatListResult(const std::vector<Text>& paths) {
  if (paths.size() == 1 && paths.front().empty()) return u"\"\"";
  return JoinDelimitedText(paths);
}

Text FormatListError(TextView errorText) { return u"#ERROR\\" + Text(errorText); }

}  // namespace quorvex
