/*
 * Supplies the archive library's callbacks when a wrapper caller passes none: progress and name
 * callbacks that continue, overwrite callbacks with a fixed yes or no answer, and a password
 * callback that reads a thread-local password. ScopedStoredPassword sets that password for one
 * wrapper call and restores the earlier value afterwards, so nested calls on one thread each see
 * their own. ResolvedCallbacks picks each caller callback or its default, and stores the password
 * only when the password callback is defaulted.
 */
#include "media/archive_callbacks.h"

#include <algorithm>
#include <optional>

#include "platform/wide_text.h"

namespace quorvex {

namespace {

// The password of the running wrapper call on this thread; the library asks
// for it on the thread that made the call.
thread_local std::optional<Text> storedPassword;

int32_t WINAPI OverwriteYes(const wchar_t*, uint64_t, const FILETIME*, uint32_t, const wchar_t*, uint64_t,
                            const FILETIME*, uint32_t, int32_t, void*) {
  return QVX_OVERWRITE_YES;
}

int32_t WINAPI OverwriteNo(const wchar_t*, uint64_t, const FILETIME*, uint32_t, const wchar_t*, uint64_t,
                           const FILETIME*, uint32_t, int32_t, void*) {
  return QVX_OVERWRITE_NO;
}

}  // namespace

int32_t WINAPI DefaultProgressCallback(const wchar_t*, uint64_t, uint64_t) { return 1; }

int32_t WINAPI DefaultNameCallback(const wchar_t*, int32_t) { return 1; }

int32_t WINAPI StoredPasswordCallback(wchar_t* buffer) {
  if (!storedPassword || storedPassword->empty() || !buffer) return 0;
  // At most QVX_PASSWORD_CAPACITY - 1 characters are copied, leaving room for the terminator, so a
  // longer password reaches the library cut short.
  const size_t length = std::min<size_t>(storedPassword->size(), QVX_PASSWORD_CAPACITY - 1);
  std::copy_n(Wide(*storedPassword), length, buffer);
  buffer[length] = L'\0';
  // Handed out once: a second request means the password was wrong.
  storedPassword.reset();
  return 1;
}

QvxOverwriteCallback DefaultOverwriteCallback(bool overwrite) { return overwrite ? OverwriteYes : OverwriteNo; }

ScopedStoredPassword::ScopedStoredPassword(TextView password) : previous_(std::move(storedPassword)) {
  storedPassword = Text(password);
}

ScopedStoredPassword::~ScopedStoredPassword() { storedPassword = std::move(previous_); }

ResolvedCallbacks::ResolvedCallbacks(TextView passwordText, QvxPasswordCallback passwordCallback,
                                     QvxProgressCallback progressCallback, QvxNameCallback nameCallback,
                                     QvxOverwriteCallback overwriteCallback, bool overwriteFlag)
    : password(passwordCallback ? passwordCallback : StoredPasswordCallback),
      progress(progressCallback ? progressCallback : DefaultProgressCallback),
      name(nameCallback ? nameCallback : DefaultNameCallback),
      overwrite(overwriteCallback ? overwriteCallback : DefaultOverwriteCallback(overwriteFlag)) {
  // storedPassword_ is declared after the public callbacks, so it is destroyed first and the
  // stored password lasts exactly as long as this object.
  if (!passwordCallback) storedPassword_.emplace(passwordText);
}

}  // namespace quorvex
