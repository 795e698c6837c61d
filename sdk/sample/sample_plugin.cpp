// Sample plug-in: builds a file path from the script's TARGETDIR and the
// command's parameter text, and reports its steps on the progress page.
//
// Script line: the plug-in command with parameter 1 = a file name, e.g.
// "readme.txt". Answer: SAMPLE_PATH = TARGETDIR followed by the file name
// (a backslash put between them when TARGETDIR lacks one), SAMPLE_NAME_LENGTH
// = the file name's length in characters.
#include <string>
#include <vector>

#include "quorvex_plugin.h"
#include "quorvex_plugin_comma_text.hpp"

namespace {

// The answer of the first call, handed out by the second. The engine makes
// both calls on one thread, so a per-thread answer needs no lock.
thread_local std::wstring pendingAnswer;

bool ReportStep(QvxProgressCallbackW progress, void* context, int percent, const wchar_t* text) {
  return progress(context, percent, text) != QVX_PROGRESS_STOP;
}

int BuildAnswer(const wchar_t* variables, const wchar_t* parameter, QvxProgressCallbackW progress,
                void* context) {
  if (!ReportStep(progress, context, 0, L"Reading setup variables")) return QVX_PLUGIN_CANCELLED;
  const std::vector<std::wstring> pairs = quorvex_plugin::DecodeCommaText(std::wstring_view(variables));
  std::wstring folder = quorvex_plugin::FindVariable(pairs, std::wstring_view(L"TARGETDIR"));
  const std::wstring name = parameter;
  if (name.empty()) return QVX_PLUGIN_FAILED;

  if (!ReportStep(progress, context, 50, L"Building the path")) return QVX_PLUGIN_CANCELLED;
  if (!folder.empty() && folder.back() != L'\\') folder.push_back(L'\\');
  pendingAnswer = quorvex_plugin::EncodeCommaText(std::vector<std::wstring>{
      L"SAMPLE_PATH", folder + name, L"SAMPLE_NAME_LENGTH", std::to_wstring(name.size())});

  ReportStep(progress, context, 100, L"Done");
  return static_cast<int>(pendingAnswer.size());
}

}  // namespace

extern "C" __declspec(dllexport) int QVX_PLUGIN_API RunTimeExecuteW(HWND, const wchar_t* variables,
                                                                    const wchar_t* parameter,
                                                                    QvxProgressCallbackW progress,
                                                                    void* progressContext, wchar_t* result,
                                                                    int resultCapacity) {
  if (result == nullptr) {
    pendingAnswer.clear();
    return BuildAnswer(variables, parameter, progress, progressContext);
  }
  if (resultCapacity <= static_cast<int>(pendingAnswer.size())) return QVX_PLUGIN_FAILED;
  pendingAnswer.copy(result, pendingAnswer.size());
  result[pendingAnswer.size()] = L'\0';
  const int written = static_cast<int>(pendingAnswer.size());
  pendingAnswer.clear();
  return written;
}
