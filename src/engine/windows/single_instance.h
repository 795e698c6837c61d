// The single-instance marker: the file <temporary folder><revision code>.qvx
// that exists while a setup of that revision runs. A second start of the
// same revision finds it and ends quietly.
//
// The marker is held open for the length of the run and is deleted when it
// is released, also when the process ends without releasing it (the system
// closes the handle), so a crashed run does not lock the product out.
#pragma once

#include <windows.h>

#include "platform/text.h"

namespace quorvex {

Text SingleInstanceMarkerPath(TextView temporaryFolder, TextView revisionCode);

class SingleInstanceMarker {
 public:
  enum class Outcome {
    Acquired,        // this run owns the marker now
    AlreadyRunning,  // the marker exists: another run of the revision
    Unavailable,     // the marker could not be created (no such folder, no access)
  };

  SingleInstanceMarker() = default;
  ~SingleInstanceMarker() { Release(); }
  SingleInstanceMarker(const SingleInstanceMarker&) = delete;
  SingleInstanceMarker& operator=(const SingleInstanceMarker&) = delete;

  // Creates the marker as an empty file unless it exists. A marker already
  // held by this object is released first.
  Outcome Acquire(TextView path);
  // Deletes the marker when this object holds it.
  void Release();
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace quorvex
