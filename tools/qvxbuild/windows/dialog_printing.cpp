#include "qvxbuild/windows/dialog_printing.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/wide_text.h"
#include "qvxbuild/core/dialog_source.h"
#include "qvxbuild/core/dialog_text_printer.h"
#include "qvxbuild/windows/file_operations.h"

namespace quorvex::builder {
namespace {

Text DecodeAnsiCodePage(std::string_view bytes) {
  if (bytes.empty()) return Text();
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
  return FromWide(wide);
}

}  // namespace

DialogPrint PrintDialogFile(const Text& path) {
  DialogPrint result;
  Text error;
  const std::optional<std::string> bytes = ReadWholeFile(path, error);
  if (!bytes) {
    result.messages.push_back(error);
    return result;
  }
  std::vector<SourceError> faults;
  const std::optional<FormObject> tree = ReadDialogSource(*bytes, path, faults);
  for (const SourceError& fault : faults) result.messages.push_back(FormatSourceError(fault));
  if (!tree) return result;
  try {
    result.text = PrintDialogText(*tree, DecodeAnsiCodePage);
    result.succeeded = true;
  } catch (const EDialogPrintError& fault) {
    result.messages.push_back(path + u": " + fault.Message());
  }
  return result;
}

}  // namespace quorvex::builder
