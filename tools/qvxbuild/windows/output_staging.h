// A setup's outputs are made in a staging folder inside the output folder
// and moved into place together at the end: a failed build leaves neither a
// partial file nor a mix of old and new outputs behind.
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex::builder {

class OutputStaging {
 public:
  // Creates the staging folder in outputFolder (which is created when
  // missing); Valid() tells whether that worked, error why not.
  OutputStaging(const Text& outputFolder, Text& error);
  // Removes the staging folder with whatever is still in it, and the output
  // folder too when this made it and nothing was committed.
  ~OutputStaging();
  OutputStaging(const OutputStaging&) = delete;
  OutputStaging& operator=(const OutputStaging&) = delete;

  bool Valid() const { return !folder_.empty(); }
  // Where the output called name is made: staging folder + name.
  Text PathOf(const Text& name) const { return folder_ + name; }
  // Scratch space that is never moved out.
  Text ScratchFolder() const { return folder_ + u"~scratch\\"; }

  // Moves the named outputs (files or folders) into the output folder,
  // replacing earlier ones. When one move fails, the moves done so far are
  // undone and the earlier outputs restored.
  bool Commit(const std::vector<Text>& names, Text& error);

 private:
  Text outputFolder_;  // with a trailing backslash
  Text folder_;        // with a trailing backslash
  bool madeOutputFolder_ = false;
  bool committed_ = false;
};

}  // namespace quorvex::builder
