// The component model's part in the runner's initialisation: the component
// lists reset with the variables, and the predefined component defined
// before the first line. Provided in the engine's services over the
// process-wide model.
#pragma once

#include "engine/runner_services.h"

namespace quorvex {

class ProcessComponentSteps final : public ComponentSteps {
 public:
  void ResetComponents() override;
  void DefinePredefinedComponent() override;
};

}  // namespace quorvex
