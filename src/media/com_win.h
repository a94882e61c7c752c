// The owner of a COM interface pointer for the media utilities: whatever a
// call creates or receives is released on every path out of it. The library
// never initialises COM; it runs on a thread of the host that has.
#pragma once

#include <windows.h>

#include <utility>

namespace fk::media {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds.
  explicit ComPtr(T* adopted) noexcept : p_(adopted) {}
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // Releases what is held and hands out the slot for a call that returns a
  // new reference through T**.
  T** Put() noexcept {
    Reset();
    return &p_;
  }
  // The same slot for calls that take void** (QueryInterface,
  // CoCreateInstance).
  void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }

  // Releases the reference (if any) and returns the count that Release
  // reported, 0 when nothing was held.
  ULONG Reset() noexcept {
    T* held = std::exchange(p_, nullptr);
    return held != nullptr ? held->Release() : 0;
  }
  // Gives the reference up to the caller.
  T* Detach() noexcept { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

// CoCreateInstance(clsid, no outer object, context, iid) into out (which
// COM leaves null when the creation fails).
template <class T>
HRESULT CreateComObject(REFCLSID clsid, DWORD context, REFIID iid, ComPtr<T>& out) {
  return CoCreateInstance(clsid, nullptr, context, iid, out.PutVoid());
}

// from.QueryInterface(iid) into out; E_POINTER, out empty, for a null from.
template <class T>
HRESULT QueryComInterface(IUnknown* from, REFIID iid, ComPtr<T>& out) {
  void** slot = out.PutVoid();
  if (from == nullptr) return E_POINTER;
  return from->QueryInterface(iid, slot);
}

}  // namespace fk::media
