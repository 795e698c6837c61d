// Test plug-in with only the ANSI entry: OUTPUT := INPUT, PARAMETER := its
// parameter text, and one progress report whose text is the parameter.
#include <string>
#include <vector>

#include "quorvex_plugin.h"
#include "quorvex_plugin_comma_text.hpp"

namespace {

// Holds the encoded answer from the sizing call until the copying call. It is thread_local, so
// both calls must arrive on the same thread to find it.
thread_local std::string pendingAnswer;

}  // namespace

extern "C" __declspec(dllexport) int QVX_PLUGIN_API RunTimeExecute(HWND, const char* variables,
                                                                   const char* parameter,
                                                                   QvxProgressCallbackA progress, void* context,
                                                                   char* result, int capacity) {
  // A null result marks the first call of the length protocol: the answer is built and reported in
  // progress, and only its length is returned.
  if (result == nullptr) {
    const auto pairs = quorvex_plugin::DecodeCommaText(std::string_view(variables));
    progress(context, 10, parameter);
    pendingAnswer = quorvex_plugin::EncodeCommaText(std::vector<std::string>{
        "OUTPUT", quorvex_plugin::FindVariable(pairs, std::string_view("INPUT")), "PARAMETER", parameter});
    return static_cast<int>(pendingAnswer.size());
  }
  const int length = static_cast<int>(pendingAnswer.size());
  // The buffer must also hold the terminator, so an answer of 10 characters needs a capacity of 11
  // or more.
  if (capacity <= length) return QVX_PLUGIN_FAILED;
  pendingAnswer.copy(result, pendingAnswer.size());
  result[length] = '\0';
  return length;
}
