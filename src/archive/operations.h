// The library's operations behind the exported functions. Each returns
// QVX_ERROR_NONE or the error code of its failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/qvx_archive.h"

namespace quorvex::archive {

std::vector<std::wstring> EntryList(const QvxEntries* entries);

// Arguments of one extraction. The wchar_t pointers are not owned by the request, so the strings
// they point at must outlive the call.
struct ExtractRequest {
  const wchar_t* archive = nullptr;
  const wchar_t* destination = nullptr;
  std::vector<std::wstring> entries;  // empty: every item
  // True keeps item folders under destination; false puts every file directly into it.
  bool withPaths = true;
  const wchar_t* password = nullptr;
  QvxPasswordCallback passwordCallback = nullptr;
  QvxProgressCallback progress = nullptr;
  QvxNameCallback name = nullptr;
  QvxOverwriteCallback overwrite = nullptr;
};
int32_t ExtractItems(const ExtractRequest& request);

int32_t TestItems(const wchar_t* archive, const wchar_t* password, QvxPasswordCallback passwordCallback,
                  QvxProgressCallback progress);

// Arguments of one create or update. withFolder and plain hold the strings of entriesWithFolder
// and plainEntries respectively.
struct CreateRequest {
  const wchar_t* archive = nullptr;
  int32_t type = QVX_TYPE_7Z;
  std::vector<std::wstring> withFolder;
  std::vector<std::wstring> plain;
  int32_t updateMode = QVX_UPDATE_ADD;
  const wchar_t* switches = nullptr;
  const wchar_t* password = nullptr;
  QvxProgressCallback progress = nullptr;
  QvxNameCallback name = nullptr;
};
int32_t CreateItems(const CreateRequest& request);

// Arguments of one deletion; unlike extraction, it has no overwrite callback.
struct DeleteRequest {
  const wchar_t* archive = nullptr;
  std::vector<std::wstring> entries;
  const wchar_t* password = nullptr;
  QvxPasswordCallback passwordCallback = nullptr;
  QvxProgressCallback progress = nullptr;
  QvxNameCallback name = nullptr;
};
int32_t DeleteItems(const DeleteRequest& request);

// The records of a listing and the strings they point at.
struct ListResult {
  std::vector<QvxListRecord> records;
  // The records' path pointers point into these strings. The vector must therefore outlive the
  // records and must not grow once they are set, since reallocation can move the characters of
  // short strings.
  std::vector<std::wstring> paths;
};
int32_t ListItems(const wchar_t* archive, const wchar_t* password, QvxPasswordCallback passwordCallback,
                  ListResult& result);

}  // namespace quorvex::archive
