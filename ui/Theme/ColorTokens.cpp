/*
 * Gives shared access to the colours stored under fixed names in the framework bundle. Each
 * accessor passes its own lambda to madeOnce, which runs it on the first call, keeps the resulting
 * Color in a static and returns a reference to that same object from then on. No colour is made
 * before its accessor is first called, and the accessors do not depend on one another.
 */
#include "ui/Theme/ColorTokens.hpp"

#include "Shared/OvrixBundle.hpp"
#include "ui/Theme/MadeOnce.hpp"

namespace ovrix {

namespace {
// Ties the name to the framework bundle, so a host's asset of the same name is not the one asked
// for.
platform::Color named(const char* assetName) { return platform::Color(assetName, ovrixBundle()); }
}  // namespace

// The lambda has to stay written out in each accessor: madeOnce keeps one value per callable type,
// so function pointers of one type would make the accessors share whichever colour was made first.
// The scale's assets carry bare numbers, here "50", without the ovrixBase prefix.
const platform::Color& ColorTokens::ovrixBase50() { return madeOnce([] { return named("50"); }); }
const platform::Color& ColorTokens::ovrixBase40() { return madeOnce([] { return named("40"); }); }
const platform::Color& ColorTokens::ovrixBase30() { return madeOnce([] { return named("30"); }); }
const platform::Color& ColorTokens::ovrixBase20() { return madeOnce([] { return named("20"); }); }
const platform::Color& ColorTokens::ovrixBase15() { return madeOnce([] { return named("15"); }); }
const platform::Color& ColorTokens::ovrixBase10() { return madeOnce([] { return named("10"); }); }
const platform::Color& ColorTokens::ovrixBase5() { return madeOnce([] { return named("5"); }); }
const platform::Color& ColorTokens::ovrixBase2() { return madeOnce([] { return named("2"); }); }
const platform::Color& ColorTokens::ovrixBlack() { return madeOnce([] { return named("ovrixBlack"); }); }
const platform::Color& ColorTokens::ovrixWhite() { return madeOnce([] { return named("ovrixWhite"); }); }
const platform::Color& ColorTokens::ovrixWhite80() { return madeOnce([] { return named("ovrixWhite80"); }); }
const platform::Color& ColorTokens::ovrixError() { return madeOnce([] { return named("ovrixError"); }); }
const platform::Color& ColorTokens::ovrixSuccess() { return madeOnce([] { return named("ovrixSuccess"); }); }
const platform::Color& ColorTokens::ovrixPrimary() { return madeOnce([] { return named("ovrixPrimary"); }); }
const platform::Color& ColorTokens::ovrixSecondary() { return madeOnce([] { return named("ovrixSecondary"); }); }
const platform::Color& ColorTokens::ovrixBlue() { return madeOnce([] { return named("ovrixBlue"); }); }
const platform::Color& ColorTokens::ovrixGreen() { return madeOnce([] { return named("ovrixGreen"); }); }
const platform::Color& ColorTokens::ovrixOrange() { return madeOnce([] { return named("ovrixOrange"); }); }
const platform::Color& ColorTokens::ovrixPurple() { return madeOnce([] { return named("ovrixPurple"); }); }
const platform::Color& ColorTokens::ovrixRed() { return madeOnce([] { return named("ovrixRed"); }); }
const platform::Color& ColorTokens::ovrixYellow() { return madeOnce([] { return named("ovrixYellow"); }); }

}  // namespace ovrix
