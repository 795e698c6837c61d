/*
 * Forwards the runner's two initialisation steps to the process-wide model from Components().
 */
#include "components/component_steps.h"

#include "components/component_model.h"

namespace quorvex {

void ProcessComponentSteps::ResetComponents() { Components().ResetComponents(); }

void ProcessComponentSteps::DefinePredefinedComponent() { Components().DefineComponent(kPredefinedComponent, u"", true); }

}  // namespace quorvex
