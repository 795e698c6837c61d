// COM on the calling thread for as long as the scope lives, and an owned
// interface pointer released when its owner ends.
#pragma once

#include <objbase.h>

#include <utility>

namespace quorvex {

// CoInitializeEx (apartment-threaded) and, when that succeeded, the
// matching CoUninitialize. A thread already in another apartment keeps it.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  // Whether COM can be used on this thread.
  bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

template <class Interface>
class ComReference {
 public:
  ComReference() = default;
  ~ComReference() { Reset(); }
  ComReference(ComReference&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComReference& operator=(ComReference&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ComReference(const ComReference&) = delete;
  ComReference& operator=(const ComReference&) = delete;

  Interface* Get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // The slot a creating call fills (the previous pointer released first).
  void** Slot() {
    Reset();
    return reinterpret_cast<void**>(&pointer_);
  }

 private:
  void Reset() {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
  }
  Interface* pointer_ = nullptr;
};

}  // namespace quorvex
