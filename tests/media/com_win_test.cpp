#include "media/com_win.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <utility>

#include "support/com_fakes.h"

namespace fk::test {
namespace {

using media::ComPtr;

const auto* const kCom = testing::AddGlobalTestEnvironment(new ComEnvironment);

// {7C1D0B2E-3F4A-4B5C-8D6E-9F0A1B2C3D4E}: a class of the tests only.
constexpr CLSID kTestClass = {0x7c1d0b2e, 0x3f4a, 0x4b5c, {0x8d, 0x6e, 0x9f, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e}};

class Object : public ComFake<IPersist> {
 public:
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override {
    *clsid = kTestClass;
    return S_OK;
  }
};

TEST(ComFake, ReportsReferencesLeftAndReleasesTooMany) {
  EXPECT_NONFATAL_FAILURE(
      {
        Object leaked;
        leaked.AddRef();
      },
      "1 reference(s) still held");
  EXPECT_NONFATAL_FAILURE(
      {
        Object object;
        object.Release();
      },
      "released without a reference held");
}

TEST(ComPtr, ReleasesOnEveryWayOut) {
  Object object;
  {
    ComPtr<IPersist> held;
    ASSERT_EQ(object.QueryInterface(IID_IPersist, held.PutVoid()), S_OK);
    EXPECT_EQ(object.refs(), 1);
    ComPtr<IPersist> moved(std::move(held));
    EXPECT_FALSE(held);
    EXPECT_EQ(object.refs(), 1);
    // Put hands out an empty slot: what was held is released first.
    object.AddRef();
    IPersist** slot = moved.Put();
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(object.refs(), 1);
    *slot = &object;
  }
  EXPECT_EQ(object.refs(), 0);
}

TEST(ComPtr, ResetReportsTheCountOfTheRelease) {
  Object object;
  object.AddRef();
  ComPtr<IPersist> a(&object);
  object.AddRef();
  ComPtr<IPersist> b(&object);
  EXPECT_EQ(a.Reset(), 1u);
  EXPECT_EQ(a.Reset(), 0u);  // nothing held
  EXPECT_EQ(b.Reset(), 0u);
  EXPECT_EQ(object.refs(), 0);
}

TEST(ComPtr, QueryOfANullObjectIsEPointer) {
  ComPtr<IPersist> out;
  EXPECT_EQ(media::QueryComInterface(nullptr, IID_IPersist, out), E_POINTER);
  EXPECT_FALSE(out);
}

TEST(ScopedClassObject, CoCreateInstanceFindsTheFakeForItsScope) {
  Object object;
  {
    ScopedClassObject registration(kTestClass, ServeObject(object.Unknown()));
    ASSERT_TRUE(registration.registered());
    ComPtr<IPersist> created;
    ASSERT_EQ(media::CreateComObject(kTestClass, CLSCTX_INPROC_SERVER, IID_IPersist, created), S_OK);
    EXPECT_EQ(created.Get(), static_cast<IPersist*>(&object));
    // An interface the fake lacks fails the creation.
    ComPtr<IPersistStream> missing;
    EXPECT_EQ(media::CreateComObject(kTestClass, CLSCTX_INPROC_SERVER, IID_IPersistStream, missing),
              E_NOINTERFACE);
    EXPECT_FALSE(missing);
    EXPECT_EQ(registration.creations(), 2);
  }
  EXPECT_EQ(object.refs(), 0);
  ComPtr<IPersist> after;
  EXPECT_EQ(media::CreateComObject(kTestClass, CLSCTX_INPROC_SERVER, IID_IPersist, after),
            REGDB_E_CLASSNOTREG);
}

TEST(ScopedClassObject, ScriptedFailureReachesTheCaller) {
  ScopedClassObject registration(kTestClass, FailCreation(E_OUTOFMEMORY));
  ComPtr<IPersist> created;
  EXPECT_EQ(media::CreateComObject(kTestClass, CLSCTX_ALL, IID_IPersist, created), E_OUTOFMEMORY);
  EXPECT_FALSE(created);
}

}  // namespace
}  // namespace fk::test
