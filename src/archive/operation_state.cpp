/*
 * Holds state shared with 7-Zip callbacks during an operation. PasswordSource supplies the given
 * password or, failing that, asks the callback once, and records whether a password was requested
 * and whether it was missing. ProgressReporter forwards progress with the current item and total
 * under a lock, and cancellation sticks once set. OpenCallback ignores open progress and answers
 * password requests through its PasswordSource.
 */
#include "archive/operation_state.h"

namespace quorvex::archive {

PasswordSource::PasswordSource(const wchar_t* password, QvxPasswordCallback callback) : callback_(callback) {
  // Empty text counts as no password, which leaves the callback to be asked.
  if (password && *password) {
    password_ = password;
    have_ = true;
  }
}

bool PasswordSource::Available() {
  std::lock_guard guard(lock_);
  if (!have_ && callback_ && !askedCallback_) {
    askedCallback_ = true;
    std::wstring buffer(QVX_PASSWORD_CAPACITY, L'\0');
    // Only a return of 1 accepts; the last unit is forced to a terminator in case the callback
    // filled the whole buffer.
    if (callback_(buffer.data()) == 1) {
      buffer[QVX_PASSWORD_CAPACITY - 1] = L'\0';
      password_ = buffer.c_str();
      have_ = true;
    }
    SecureZeroMemory(buffer.data(), buffer.size() * sizeof(wchar_t));
  }
  return have_;
}

HRESULT PasswordSource::Get(BSTR* password) {
  *password = nullptr;
  requested_ = true;
  if (!Available()) {
    missing_ = true;
    return E_ABORT;
  }
  *password = SysAllocString(password_.c_str());
  return *password ? S_OK : E_OUTOFMEMORY;
}

void ProgressReporter::SetItem(const std::wstring& name) {
  std::lock_guard guard(lock_);
  item_ = name;
}

void ProgressReporter::SetTotal(uint64_t total) {
  std::lock_guard guard(lock_);
  total_ = total;
}

bool ProgressReporter::Report(uint64_t done) {
  std::lock_guard guard(lock_);
  if (cancelled_) return false;
  // A callback returning 0 cancels for good; later reports return false without calling it.
  if (callback_ && callback_(item_.c_str(), done, total_) == 0) cancelled_ = true;
  return !cancelled_;
}

Z7_COM7F_IMF(OpenCallback::SetTotal(const UInt64*, const UInt64*)) { return S_OK; }
Z7_COM7F_IMF(OpenCallback::SetCompleted(const UInt64*, const UInt64*)) { return S_OK; }
Z7_COM7F_IMF(OpenCallback::CryptoGetTextPassword(BSTR* password)) { return password_.Get(password); }

}  // namespace quorvex::archive
