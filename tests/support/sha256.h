// SHA-256 through the system's BCrypt provider, as lower-case hex, for tests
// that compare file contents and large registry data without keeping them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quorvex::test_support {

std::string Sha256Hex(const void* data, size_t size);
// The hash of the file's bytes; nothing when it cannot be opened or read,
// with the system's error code in *error.
std::optional<std::string> FileSha256Hex(const std::wstring& path, unsigned long* error = nullptr);

}  // namespace quorvex::test_support
