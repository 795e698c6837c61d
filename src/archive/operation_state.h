// State shared by one library call and the callback objects it hands to
// 7-Zip: where the password comes from, the caller's progress callback, and
// the archive open callback.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "archive/qvx_archive.h"
#include "archive/seven_zip_headers.h"

namespace quorvex::archive {

// The password of one call: the one passed in, else the one the password
// callback gives (asked once), else none.
class PasswordSource {
 public:
  PasswordSource(const wchar_t* password, QvxPasswordCallback callback);

  // Fills *password for 7-Zip. E_ABORT when there is none to give.
  HRESULT Get(BSTR* password);
  // True when a password is at hand, asking the callback if needed.
  bool Available();
  const std::wstring& value() const { return password_; }

  bool requested() const { return requested_; }  // 7-Zip asked for one
  bool missing() const { return missing_; }      // and there was none to give

 private:
  std::mutex lock_;
  std::wstring password_;
  bool have_ = false;
  bool askedCallback_ = false;
  QvxPasswordCallback callback_;
  bool requested_ = false;
  bool missing_ = false;
};

// The caller's progress callback, called under a lock (7-Zip reports from
// its coder threads), with the name of the item being worked on.
class ProgressReporter {
 public:
  explicit ProgressReporter(QvxProgressCallback callback) : callback_(callback) {}

  void SetItem(const std::wstring& name);
  void SetTotal(uint64_t total);
  // False once the callback asked to stop (and from then on).
  bool Report(uint64_t done);
  bool cancelled() const { return cancelled_; }

 private:
  std::mutex lock_;
  QvxProgressCallback callback_;
  std::wstring item_;
  uint64_t total_ = 0;
  bool cancelled_ = false;
};

class OpenCallback final : public IArchiveOpenCallback, public ICryptoGetTextPassword, public CMyUnknownImp {
  Z7_COM_UNKNOWN_IMP_2(IArchiveOpenCallback, ICryptoGetTextPassword)
  Z7_IFACE_COM7_IMP(IArchiveOpenCallback)
  Z7_IFACE_COM7_IMP(ICryptoGetTextPassword)

 public:
  explicit OpenCallback(PasswordSource& password) : password_(password) {}

 private:
  PasswordSource& password_;
};

}  // namespace quorvex::archive
