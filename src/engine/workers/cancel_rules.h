// What a command does after waiting for a worker that the user may have
// cancelled (ZARP_IsCancelled): tell the user, end the script when the
// setup asked for that with ABORTONERROR, or note the accepted cancel in
// ABORTEDONERROR and go on.
#pragma once

#include "platform/text.h"

namespace quorvex {

inline constexpr TextView kSetupCancelledMessage = u"Setup cancelled";

struct CancelFollowUp {
  bool cancelled = false;             // ZARP_IsCancelled was true
  bool showCancelledMessage = false;  // show "Setup cancelled" (interactive, not yet told)
  bool endScript = false;             // ABORTONERROR: roll back when enabled and end the script
};

// RollbackIfEnabled: the install engine's rollback of what the run has
// changed so far, for a command that ends the script after a cancel under
// ABORTONERROR. The native engine provides it in the engine's services;
// without it there is nothing to roll back.
class CancelRollback {
 public:
  virtual ~CancelRollback() = default;
  virtual void RollbackIfEnabled() = 0;
};

// Reads ZARP_IsCancelled, ABORTEDONERROR and ABORTONERROR; when the cancel
// is accepted without ending the script, sets ABORTEDONERROR := "TRUE" with
// cancelOrigin as its origin.
CancelFollowUp ApplyCancelRules(bool silent, TextView cancelOrigin);

}  // namespace quorvex
