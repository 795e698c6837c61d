/*
 * Computes SHA-256 digests as lower-case hex through the Windows BCrypt provider, either over one
 * memory block or over a file read in 64 KiB pieces. Both paths build a local Sha256, feed it
 * through Add and end with one FinishHex, which turns the 32-byte digest into 64 hex characters.
 * The object closes its BCrypt handles in its destructor, so they go even when a step throws.
 */
#include "tests/support/sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/support/unique_handle.h"

namespace quorvex::test_support {
namespace {

// NTSTATUS values are negative for errors, so zero and the positive informational codes both count
// as success.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// One running hash; the provider and hash objects are released on every
// path. A provider that fails is a broken machine, not a test result.
class Sha256 {
 public:
  Sha256() {
    // If the provider opens but the hash cannot be created, Release closes the provider here,
    // because a constructor that throws never reaches the destructor.
    if (!Succeeded(BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !Succeeded(BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0))) {
      Release();
      throw std::runtime_error("BCrypt SHA-256 is not available");
    }
  }
  ~Sha256() { Release(); }
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const BYTE*>(data);
    while (size > 0) {
      // BCryptHashData takes a ULONG length, so a larger block goes in parts of at most 2^30
      // bytes: 3 GiB takes three calls.
      const ULONG part = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
      if (!Succeeded(BCryptHashData(hash_, const_cast<BYTE*>(bytes), part, 0))) {
        throw std::runtime_error("BCryptHashData failed");
      }
      bytes += part;
      size -= part;
    }
  }

  std::string FinishHex() {
    BYTE digest[32] = {};
    if (!Succeeded(BCryptFinishHash(hash_, digest, sizeof digest, 0))) throw std::runtime_error("BCryptFinishHash failed");
    // Each byte gives two characters, high nibble first: 0xA7 becomes "a7".
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (BYTE byte : digest) {
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 15];
    }
    return hex;
  }

 private:
  void Release() {
    // Each handle is set to null as it is released, so a later Release skips it.
    if (hash_ != nullptr) BCryptDestroyHash(std::exchange(hash_, nullptr));
    if (algorithm_ != nullptr) BCryptCloseAlgorithmProvider(std::exchange(algorithm_, nullptr), 0);
  }

  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace

std::string Sha256Hex(const void* data, size_t size) {
  Sha256 hash;
  hash.Add(data, size);
  return hash.FinishHex();
}

std::optional<std::string> FileSha256Hex(const std::wstring& path, unsigned long* error) {
  const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) {
    // GetLastError is read before any other call can overwrite the code.
    if (error != nullptr) *error = GetLastError();
    return std::nullopt;
  }
  Sha256 hash;
  std::vector<BYTE> buffer(64 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      if (error != nullptr) *error = GetLastError();
      return std::nullopt;
    }
    // A successful read of zero bytes is the end of the file.
    if (got == 0) break;
    hash.Add(buffer.data(), got);
  }
  return hash.FinishHex();
}

}  // namespace quorvex::test_support
