// COM objects of the tests' own for what Wine lacks: fakes that count their
// references (a test fails when one is left held or released once too
// often), and the registration of a class object under a class identifier
// for the length of a scope, so that the library's own CoCreateInstance
// finds the fake as it would find the real object on a user's machine.
#pragma once

#if defined(_WIN32)

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>

namespace fk::test {

// Reports, through GoogleTest, references left on a fake that goes away or
// a Release of a fake that held none. `what` names the fake in the message.
void ReportLeftReferences(const char* what, long refs);
void ReportReleaseWithoutReference(const char* what);

// The base of a fake implementing the COM interfaces Interfaces... (each
// derived from IUnknown). The test owns the object: references are counted
// but never free it, and the destructor reports any still held.
// QueryInterface answers IUnknown and each of Interfaces...; a fake that
// answers more (the parents of its interfaces, say) overrides Find.
template <class First, class... Rest>
class ComFake : public First, public Rest... {
 public:
  ComFake() = default;
  ComFake(const ComFake&) = delete;
  ComFake& operator=(const ComFake&) = delete;
  virtual ~ComFake() {
    if (refs_.load() != 0) ReportLeftReferences(typeid(*this).name(), refs_.load());
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = iid == __uuidof(IUnknown) ? Unknown() : Find(iid);
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG now = refs_.load();
    do {
      if (now <= 0) {
        ReportReleaseWithoutReference(typeid(*this).name());
        return 0;
      }
    } while (!refs_.compare_exchange_weak(now, now - 1));
    return ULONG(now - 1);
  }

  // References held on the object now.
  long refs() const { return refs_.load(); }
  // The object's IUnknown identity.
  IUnknown* Unknown() { return static_cast<First*>(this); }

 protected:
  // The interface pointer for iid other than IUnknown, or null.
  virtual void* Find(REFIID iid) {
    if (iid == __uuidof(First)) return static_cast<First*>(this);
    void* found = nullptr;
    ((found = found == nullptr && iid == __uuidof(Rest) ? static_cast<Rest*>(this) : found), ...);
    return found;
  }

 private:
  std::atomic<long> refs_{0};
};

// For the length of its scope, CoCreateInstance of clsid in any in-process
// context calls create(iid, out) in place of a real class's
// IClassFactory::CreateInstance (aggregation is refused before it).
class ScopedClassObject {
 public:
  using Create = std::function<HRESULT(REFIID iid, void** out)>;
  ScopedClassObject(REFCLSID clsid, Create create);
  ~ScopedClassObject();
  ScopedClassObject(const ScopedClassObject&) = delete;
  ScopedClassObject& operator=(const ScopedClassObject&) = delete;

  // Whether CoRegisterClassObject succeeded.
  bool registered() const { return cookie_ != 0; }
  // CreateInstance calls so far.
  int creations() const;

 private:
  class Factory;
  std::unique_ptr<Factory> factory_;
  DWORD cookie_ = 0;
};

// A Create that hands out the one object on every creation (a failure
// HRESULT of its QueryInterface goes back to CoCreateInstance).
ScopedClassObject::Create ServeObject(IUnknown* object);
// A Create whose every creation fails with hr.
ScopedClassObject::Create FailCreation(HRESULT hr);

// References a real object holds now (AddRef then Release).
ULONG CurrentRefs(IUnknown* object);

// COM initialised on the calling thread for the length of a scope; a test
// program's GoogleTest environment holds one for the main thread.
class ScopedComApartment {
 public:
  explicit ScopedComApartment(DWORD model = COINIT_APARTMENTTHREADED);
  ~ScopedComApartment();
  ScopedComApartment(const ScopedComApartment&) = delete;
  ScopedComApartment& operator=(const ScopedComApartment&) = delete;
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_;
};

// The GoogleTest environment of a test program whose tests run on a thread
// that has initialised COM, as the host's threads have:
//   const auto* const kCom = testing::AddGlobalTestEnvironment(new ComEnvironment);
class ComEnvironment : public testing::Environment {
 public:
  explicit ComEnvironment(DWORD model = COINIT_APARTMENTTHREADED) : model_(model) {}
  void SetUp() override;
  void TearDown() override;

 private:
  DWORD model_;
  std::optional<ScopedComApartment> apartment_;
};

}  // namespace fk::test

#endif  // _WIN32
