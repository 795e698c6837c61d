// Test plug-in with both entries; the wide one acts as parameter 1 says, so
// one library exercises every way a plug-in can answer, fail or misbehave:
//   echo            OUTPUT := INPUT, ENTRY := W, WINDOW := the window handle
//   empty           first call returns 0 (nothing to store)
//   fail            first call returns -7
//   fail-second     second call returns -3
//   overrun         second call writes past its buffer
//   overclaim       second call returns more characters than announced
//   crash           writes through a null pointer
//   throw           lets a C++ exception escape the entry
//   progress        reports 40 % "Copying files", then a text-free report;
//                   PROGRESS_ANSWER := what the callback returned
//   send            sends a message to the window; SENT := the reply
//   wait-cancel     reports until the callback says stop, then fails
//   ignore-cancel   sleeps for ever without reporting
//   chatty          reports for ever, ignoring the stop answer
// The ANSI entry answers ENTRY := A, to show it is not chosen.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "quorvex_plugin.h"
#include "quorvex_plugin_comma_text.hpp"

namespace {

thread_local std::wstring pendingAnswer;
thread_local std::wstring pendingBehaviour;

using quorvex_plugin::EncodeCommaText;

int Announce(std::vector<std::wstring> pairs) {
  pendingAnswer = EncodeCommaText(pairs);
  return static_cast<int>(pendingAnswer.size());
}

int FirstCall(HWND window, const wchar_t* variables, const std::wstring& behaviour, QvxProgressCallbackW progress,
              void* context) {
  const auto pairs = quorvex_plugin::DecodeCommaText(std::wstring_view(variables));
  if (behaviour == L"empty") return 0;
  if (behaviour == L"fail") return -7;
  if (behaviour == L"crash") {
    *static_cast<volatile int*>(nullptr) = 1;
    return QVX_PLUGIN_FAILED;
  }
  if (behaviour == L"throw") throw std::wstring(L"escaped");
  if (behaviour == L"progress") {
    progress(context, 40, L"Copying files");
    const int answer = progress(context, QVX_PROGRESS_KEEP_POSITION, nullptr);
    return Announce({L"PROGRESS_ANSWER", std::to_wstring(answer)});
  }
  if (behaviour == L"send") {
    DWORD_PTR reply = 0;
    SendMessageTimeoutW(window, WM_APP + 1, 0, 0, SMTO_NORMAL, 2000, &reply);
    return Announce({L"SENT", std::to_wstring(reply)});
  }
  if (behaviour == L"wait-cancel") {
    while (progress(context, QVX_PROGRESS_KEEP_POSITION, nullptr) != QVX_PROGRESS_STOP) Sleep(10);
    return QVX_PLUGIN_CANCELLED;
  }
  if (behaviour == L"ignore-cancel") {
    for (;;) Sleep(1000);
  }
  if (behaviour == L"chatty") {
    for (int step = 0;; ++step) {
      progress(context, step % 100, nullptr);
      Sleep(20);
    }
  }
  return Announce({L"OUTPUT", quorvex_plugin::FindVariable(pairs, std::wstring_view(L"INPUT")), L"ENTRY", L"W",
                   L"WINDOW", std::to_wstring(reinterpret_cast<uintptr_t>(window))});
}

int SecondCall(wchar_t* result, int capacity) {
  const std::wstring& behaviour = pendingBehaviour;
  if (behaviour == L"fail-second") return -3;
  if (behaviour == L"overrun") {
    for (int i = 0; i < capacity + 4; ++i) result[i] = L'x';
    return capacity - 1;
  }
  const int length = static_cast<int>(pendingAnswer.size());
  if (capacity <= length) return QVX_PLUGIN_FAILED;
  pendingAnswer.copy(result, pendingAnswer.size());
  result[length] = L'\0';
  return behaviour == L"overclaim" ? length + 5 : length;
}

}  // namespace

extern "C" __declspec(dllexport) int QVX_PLUGIN_API RunTimeExecuteW(HWND window, const wchar_t* variables,
                                                                    const wchar_t* parameter,
                                                                    QvxProgressCallbackW progress, void* context,
                                                                    wchar_t* result, int capacity) {
  if (result == nullptr) {
    pendingBehaviour = parameter;
    return FirstCall(window, variables, pendingBehaviour, progress, context);
  }
  return SecondCall(result, capacity);
}

extern "C" __declspec(dllexport) int QVX_PLUGIN_API RunTimeExecute(HWND, const char*, const char*,
                                                                   QvxProgressCallbackA, void*, char* result,
                                                                   int capacity) {
  static const char kAnswer[] = "ENTRY,A";
  if (result == nullptr) return sizeof kAnswer - 1;
  if (capacity < static_cast<int>(sizeof kAnswer)) return QVX_PLUGIN_FAILED;
  std::copy(kAnswer, kAnswer + sizeof kAnswer, result);
  return sizeof kAnswer - 1;
}
