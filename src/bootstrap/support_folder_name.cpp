/*
 * Finds the first unused numbered support folder name by trying candidates in order.
 */
#include "bootstrap/support_folder_name.h"

namespace quorvex {

Text ChooseSupportFolder(TextView temporaryFolder, const PathExistsQuery& exists, uint32_t firstNumber) {
  // A firstNumber of 0 counts as 1: with qvx1 present and qvx2 free, qvx2 is returned.
  for (uint32_t number = firstNumber == 0 ? 1 : firstNumber; number <= kMaximumSupportFolderNumber; ++number) {
    const Text candidate = Text(temporaryFolder) + u"qvx" + IntToText(number);
    if (!exists(candidate)) return candidate + u'\\';
  }
  return Text();
}

}  // namespace quorvex
