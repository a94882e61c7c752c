/*
 * Lets tests stand in for COM classes: a class factory is registered for a scope, and a creation
 * that reaches it is counted and passed to the supplied callback. Reference-count mistakes become
 * test failures rather than aborts. COM must be initialized on the thread before a class object is
 * registered, which the environment does through its scoped apartment.
 */
#if defined(_WIN32)

#include "support/com_fakes.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace fk::test {

namespace {

std::string Demangled(const char* name) {
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = status == 0 && readable != nullptr ? readable : name;
  // The demangler allocates with malloc; on failure the pointer is null, which free accepts.
  std::free(readable);
  return result;
}

}  // namespace

void ReportLeftReferences(const char* what, long refs) {
  ADD_FAILURE() << Demangled(what) << " goes away with " << refs << " reference(s) still held";
}

void ReportReleaseWithoutReference(const char* what) {
  ADD_FAILURE() << Demangled(what) << " released without a reference held";
}

class ScopedClassObject::Factory : public ComFake<IClassFactory> {
 public:
  explicit Factory(Create create) : create_(std::move(create)) {}

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Refused aggregation returns before the counter, so it is not a creation.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    ++creations_;
    return create_(iid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  int creations() const { return creations_.load(); }

 private:
  Create create_;
  std::atomic<int> creations_{0};
};

ScopedClassObject::ScopedClassObject(REFCLSID clsid, Create create)
    : factory_(std::make_unique<Factory>(std::move(create))) {
  if (FAILED(CoRegisterClassObject(clsid, factory_->Unknown(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                   &cookie_)))
    cookie_ = 0;
}

ScopedClassObject::~ScopedClassObject() {
  // Revoked in the body, while factory_ still exists.
  if (cookie_ != 0) CoRevokeClassObject(cookie_);
}

int ScopedClassObject::creations() const { return factory_->creations(); }

// The callback keeps a bare pointer without a reference, so the object must outlive it.
ScopedClassObject::Create ServeObject(IUnknown* object) {
  return [object](REFIID iid, void** out) { return object->QueryInterface(iid, out); };
}

ScopedClassObject::Create FailCreation(HRESULT hr) {
  return [hr](REFIID, void**) { return hr; };
}

ULONG CurrentRefs(IUnknown* object) {
  object->AddRef();
  // With 2 references held, AddRef makes 3 and Release returns 2.
  return object->Release();
}

ScopedComApartment::ScopedComApartment(DWORD model) : hr_(CoInitializeEx(nullptr, model)) {}

ScopedComApartment::~ScopedComApartment() {
  // S_FALSE, for an already initialized thread, also counts as success and needs its own
  // CoUninitialize.
  if (SUCCEEDED(hr_)) CoUninitialize();
}

void ComEnvironment::SetUp() {
  apartment_.emplace(model_);
  ASSERT_TRUE(SUCCEEDED(apartment_->result())) << std::hex << apartment_->result();
}

void ComEnvironment::TearDown() { apartment_.reset(); }

}  // namespace fk::test

#endif  // _WIN32
