// The chroma key blend, compiled once per target.
//
// The portable rule looks every keyed pixel's weight up in the host's table
// and blends in double. The vector blocks split groups of 16 pixels into
// byte planes and find the keyed pixels and their distances; where the plan
// says the table's weight is exactly 0.0 the blend gives the background
// byte (b * 1 + f * 0) and where it is exactly 1.0 the frame byte, so those
// pixels are chosen whole, and only the pixels of the distances between
// take the portable rule.
#include "common/rows.h"
#include "common/vec.h"
#include "framekit.h"
#include "frame/frame.h"
#include "frame/numeric.h"

namespace FK_SIMD_NS {

using fk::ChromaKeyPlan;

namespace {

// Pixel `f` keyed over `b` with the weight of distance d: every byte
// trunc(b * (1 - a) + f * a), from the pixel's bytes before the change.
inline void BlendPixel(uint8_t* f, const uint8_t* b, const ChromaAlphaMap& map, int32_t d) {
  const double a = map.alpha[d - 2], rest = 1.0 - a;
  const uint8_t out[3] = {uint8_t(fk::TruncToInt32(b[0] * rest + f[0] * a)),
                          uint8_t(fk::TruncToInt32(b[1] * rest + f[1] * a)),
                          uint8_t(fk::TruncToInt32(b[2] * rest + f[2] * a))};
  f[0] = out[0];
  f[1] = out[1];
  f[2] = out[2];
}

// Pixel x when its key byte exceeds both others.
inline void KeyPixel(uint8_t* frame, const uint8_t* background, int64_t x, const ChromaKeyPlan& plan) {
  uint8_t* f = frame + 3 * x;
  const int32_t k = f[plan.keyByte], o1 = f[(plan.keyByte + 1) % 3], o2 = f[(plan.keyByte + 2) % 3];
  if (k > o1 && k > o2) BlendPixel(f, background + 3 * x, *plan.map, (k - o1) + (k - o2));
}

void ChromaKeyPortable(uint8_t* frame, const uint8_t* background, int32_t x0, int32_t x1,
                       const ChromaKeyPlan& plan) {
  for (int64_t x = x0; x < x1; ++x) KeyPixel(frame, background, x, plan);
}

#if defined(__SSSE3__)
constexpr int32_t kBlock = 16 * kWideLanes;

// Where a exceeds b, as whole 0x00 or 0xFF bytes (unsigned).
template <typename V>
V AboveU8(V a, V b) {
  return Xor(CmpEq8(SubsU8(a, b), Zero(a)), Splat8(a, -1));
}

template <typename V>
void ChromaKeyBlocks(uint8_t* frame, const uint8_t* background, int32_t x0, int32_t x1,
                     const ChromaKeyPlan& plan) {
  const V keepUpTo = Splat16(V{}, plan.keepUpTo), beforeBackground = Splat16(V{}, plan.backgroundFrom - 1);
  const Pixels3<V> px;
  for (int64_t x = x0; x < x1; x += kBlock) {
    uint8_t* f = frame + 3 * x;
    V g[3], planes[3];
    LoadGroups3(f, g);
    px.Split(g, planes);
    const V k = planes[plan.keyByte], o1 = planes[(plan.keyByte + 1) % 3], o2 = planes[(plan.keyByte + 2) % 3];
    const V keyed = And(AboveU8(k, o1), AboveU8(k, o2));
    if (AllZero(keyed)) continue;
    // d = (k - o1) + (k - o2), meaningful at the keyed pixels.
    const V dLo = Add16(Sub16(WidenLo(k), WidenLo(o1)), Sub16(WidenLo(k), WidenLo(o2)));
    const V dHi = Add16(Sub16(WidenHi(k), WidenHi(o1)), Sub16(WidenHi(k), WidenHi(o2)));
    const V toBackground = And(keyed, Packs16(CmpGt16(dLo, beforeBackground), CmpGt16(dHi, beforeBackground)));
    const V blended = AndNot(toBackground, And(keyed, Packs16(CmpGt16(dLo, keepUpTo), CmpGt16(dHi, keepUpTo))));
    if (!AllZero(toBackground)) {
      V b[3], take[3];
      LoadGroups3(background + 3 * x, b);
      px.Spread(toBackground, take);
      for (int j = 0; j < 3; ++j) g[j] = Select(take[j], b[j], g[j]);
      StoreGroups3(f, g);
    }
    for (uint32_t bits = MoveMask8(blended); bits != 0; bits &= bits - 1)
      KeyPixel(frame, background, x + __builtin_ctz(bits), plan);
  }
}
#endif

}  // namespace

void ChromaKeyBlendRGB24(uint8_t* frame, const uint8_t* background, int32_t pixels, const ChromaKeyPlan& plan) {
#if defined(__SSSE3__)
  fk::RowWithScalarTail<kBlock>(
      pixels, [&](int32_t x0, int32_t x1) { ChromaKeyBlocks<VWide>(frame, background, x0, x1, plan); },
      [&](int32_t x0, int32_t x1) { ChromaKeyPortable(frame, background, x0, x1, plan); });
#else
  if (pixels > 0) ChromaKeyPortable(frame, background, 0, pixels, plan);
#endif
}

}  // namespace FK_SIMD_NS
