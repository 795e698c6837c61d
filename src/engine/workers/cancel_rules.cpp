#include "engine/workers/cancel_rules.h"

#include "engine/value_helpers.h"
#include "engine/variables.h"

namespace quorvex {

CancelFollowUp ApplyCancelRules(bool silent, TextView cancelOrigin) {
  CancelFollowUp followUp;
  if (!IsTrue(GetVariable(u"ZARP_IsCancelled"))) return followUp;
  followUp.cancelled = true;
  // Decided before ABORTEDONERROR changes below: a user told once is not
  // told again by the next cancelled command.
  followUp.showCancelledMessage = !silent && !IsTrue(GetVariable(u"ABORTEDONERROR"));
  if (IsTrue(GetVariable(u"ABORTONERROR"))) {
    followUp.endScript = true;
  } else {
    AssignVariable(u"ABORTEDONERROR", u"TRUE", cancelOrigin);
  }
  return followUp;
}

}  // namespace quorvex
