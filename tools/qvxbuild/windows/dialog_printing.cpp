/*
 * Reads a dialog file, parses it into a form tree and prints that tree as text. Read faults, parse
 * faults and print faults each end up as lines in messages, and succeeded is set only when
 * printing finished. Parse faults are recorded even when a tree still comes back.
 */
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
  // The conversion takes int lengths: a string past 1 GiB goes piece by piece.
  constexpr size_t kPiece = size_t{1} << 30;
  Text text;
  for (size_t start = 0; start < bytes.size(); start += kPiece) {
    const std::string_view piece = bytes.substr(start, kPiece);
    const int size = static_cast<int>(piece.size());
    // The first call measures the wide length and the second fills a buffer of that length.
    const int length = MultiByteToWideChar(CP_ACP, 0, piece.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, piece.data(), size, wide.data(), length);
    text += FromWide(wide);
  }
  return text;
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
  // Without a tree there is nothing to print; the fault messages gathered so far are the result.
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
