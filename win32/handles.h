#pragma once

#include <windows.h>

#include <type_traits>
#include <utility>

// The one owner of Win32 handles for the editor, the command-line tool and their tests.
namespace vantrel {

template <typename Handle>
constexpr bool IsNullHandle(Handle handle) {
  return handle == Handle{};
}

// Owns one Win32 handle and releases it with `Destroy` when destroyed. Move only. A handle for
// which `IsNone` holds is no handle: never destroyed, and not valid().
template <typename Handle, auto Destroy, auto IsNone = &IsNullHandle<Handle>>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(Handle handle) : handle_(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      reset(other.release());
    }
    return *this;
  }
  ~OwnedHandle() { Close(); }

  Handle get() const { return handle_; }
  bool valid() const { return !IsNone(handle_); }
  explicit operator bool() const { return valid(); }

  // Gives up ownership, e.g. once the system has taken the handle over.
  Handle release() { return std::exchange(handle_, Handle{}); }

  void reset(Handle handle = Handle{}) {
    Close();
    handle_ = handle;
  }

  // Releases the handle now; false when the system reports an error (for a written file that
  // can mean the data did not reach the disk).
  bool Close() {
    if (!valid()) {
      return true;
    }
    const Handle handle = release();
    if constexpr (std::is_void_v<decltype(Destroy(handle))>) {
      Destroy(handle);
      return true;
    } else {
      return Destroy(handle) != 0;
    }
  }

 private:
  Handle handle_{};
};

inline BOOL CloseKernelHandle(HANDLE handle) {
  return CloseHandle(handle);
}

// Kernel calls give either null or INVALID_HANDLE_VALUE for no handle, depending on the call.
inline bool IsNoKernelHandle(HANDLE handle) {
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

// A kernel handle: a file, a process, a thread, an event.
using UniqueHandle = OwnedHandle<HANDLE, CloseKernelHandle, IsNoKernelHandle>;

}  // namespace vantrel
