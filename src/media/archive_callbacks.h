// The callbacks the archive wrappers pass when a caller supplies none.
// Library callbacks carry no context, so the password a default password
// callback hands out is kept per thread for the duration of one call.
#pragma once

#include <optional>

#include "archive/qvx_archive.h"
#include "platform/text.h"

namespace quorvex {

// Continues always.
int32_t WINAPI DefaultProgressCallback(const wchar_t* itemName, uint64_t done, uint64_t total);
// Accepts every name.
int32_t WINAPI DefaultNameCallback(const wchar_t* itemName, int32_t isFolder);
// Answers with the password stored for the running call, once; 0 when there
// is none.
int32_t WINAPI StoredPasswordCallback(wchar_t* buffer);

// The default overwrite answer follows the call's overwrite flag.
QvxOverwriteCallback DefaultOverwriteCallback(bool overwrite);

// Stores the call's password for StoredPasswordCallback on this thread and
// puts back what was stored before when the call ends.
class ScopedStoredPassword {
 public:
  explicit ScopedStoredPassword(TextView password);
  ~ScopedStoredPassword();
  ScopedStoredPassword(const ScopedStoredPassword&) = delete;
  ScopedStoredPassword& operator=(const ScopedStoredPassword&) = delete;

 private:
  std::optional<Text> previous_;
};

// The callbacks of one wrapper call with the defaults filled in. The
// password is stored only when the password callback is defaulted.
class ResolvedCallbacks {
 public:
  ResolvedCallbacks(TextView password, QvxPasswordCallback passwordCallback, QvxProgressCallback progress,
                    QvxNameCallback name, QvxOverwriteCallback overwrite, bool overwriteFlag);

  QvxPasswordCallback password;
  QvxProgressCallback progress;
  QvxNameCallback name;
  QvxOverwriteCallback overwrite;

 private:
  std::optional<ScopedStoredPassword> storedPassword_;
};

}  // namespace quorvex
