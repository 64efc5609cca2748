/*
 * Holds the interface's colours, gradient, fonts and corner radii, and publishes one process-wide
 * current theme. The constructors only build an object; a setter changes its field and then,
 * through setTheme and setCurrent, replaces the current theme with a copy of the whole object.
 * current() hands back a copy, so edits to it reach others only once it is published. The
 * constructors and radius setters limit each radius through drawableRadius. A mutex guards the
 * shared theme but not the fields of a single object, so one object must not be changed from two
 * threads at once.
 */
#include "ui/Theme/OvrixThemeConfiguration.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>


namespace ovrix {

using platform::Color;
using platform::Font;
using platform::LinearGradient;

namespace {

// NaN has to be caught first, since it compares false with everything and std::clamp cannot bring
// it into range. It becomes the default radius; otherwise -5 gives 0, infinity gives
// kMaximumCornerRadius, and a value within the range stays as it is.
double drawableRadius(double radius) {
    if (std::isnan(radius)) return OvrixThemeConfiguration::kDefaultCornerRadius;
    return std::clamp(radius, 0.0, OvrixThemeConfiguration::kMaximumCornerRadius);
}

// Works on its own copy and returns it. A radius added to Fields needs a line here, or the
// constructors would store it unlimited.
OvrixThemeConfiguration::Fields withDrawableRadii(OvrixThemeConfiguration::Fields fields) {
    fields.primaryButtonCornerRadius = drawableRadius(fields.primaryButtonCornerRadius);
    fields.smallButtonCornerRadius = drawableRadius(fields.smallButtonCornerRadius);
    fields.cardCornerRadius = drawableRadius(fields.cardCornerRadius);
    fields.sheetCornerRadius = drawableRadius(fields.sheetCornerRadius);
    return fields;
}

// `current`: a host may write it from another thread while views read it, so it is swapped whole
// under a lock and read as a copy.
struct CurrentTheme {
    // Guards the pointer below, not the theme it points to; that theme is const and stays
    // unchanged once published.
    std::mutex mutex;
    // Starts as a default theme, so the pointer is never null and current() can dereference it
    // before a host has set one.
    std::shared_ptr<const OvrixThemeConfiguration> theme = std::make_shared<const OvrixThemeConfiguration>();
};

// Made on first use, so other static objects can set or read a theme during start-up, whatever
// their order.
CurrentTheme& currentTheme() {
    static CurrentTheme current;
    return current;
}

}  // namespace

// Runs while the static in currentTheme is being initialised, so it must not call current() or
// setTheme(): entering that initialisation again from the same thread is undefined behaviour.
OvrixThemeConfiguration::OvrixThemeConfiguration() : OvrixThemeConfiguration(Fields{}) {}

OvrixThemeConfiguration::OvrixThemeConfiguration(const Fields& fields) : fields_(withDrawableRadii(fields)) {}

// An empty optional leaves its field at the default from Fields. Many neighbouring parameters
// share a type, so swapping two in a call still compiles; only the order ties a value to its
// field. Building a theme this way does not make it current; that takes setTheme or setCurrent.
OvrixThemeConfiguration::OvrixThemeConfiguration(std::optional<platform::Color> primaryColor,
                                                 std::optional<platform::Color> secondaryColor,
                                                 std::optional<platform::Color> disabledColor,
                                                 std::optional<platform::Color> shaddowColor,
                                                 std::optional<platform::Color> borderColor,
                                                 std::optional<platform::Color> successColor,
                                                 std::optional<platform::Color> errorColor,
                                                 std::optional<platform::Color> primaryIconColor,
                                                 std::optional<platform::Color> secondaryIconColor,
                                                 std::optional<platform::Color> iconBackgroundColor,
                                                 std::optional<platform::Color> overlayColor,
                                                 std::optional<platform::Color> backgroundColor,
                                                 std::optional<platform::Color> secondaryBackgroundColor,
                                                 std::optional<platform::LinearGradient> outlineGradient,
                                                 std::optional<platform::Color> titleTextColor,
                                                 std::optional<platform::Color> textColor,
                                                 std::optional<platform::Color> buttonTextColor,
                                                 std::optional<platform::Color> disabledTextColor,
                                                 std::optional<platform::Font> largeTitleFont,
                                                 std::optional<platform::Font> titleFont,
                                                 std::optional<platform::Font> secondaryTitleFont,
                                                 std::optional<platform::Font> tertiaryTitleFont,
                                                 std::optional<platform::Font> bodyFont,
                                                 std::optional<double> primaryButtonCornerRadius,
                                                 std::optional<double> smallButtonCornerRadius,
                                                 std::optional<double> cardCornerRadius,
                                                 std::optional<double> sheetCornerRadius) {
    if (primaryColor) fields_.primaryColor = *primaryColor;
    if (secondaryColor) fields_.secondaryColor = *secondaryColor;
    if (disabledColor) fields_.disabledColor = *disabledColor;
    if (shaddowColor) fields_.shaddowColor = *shaddowColor;
    if (borderColor) fields_.borderColor = *borderColor;
    if (successColor) fields_.successColor = *successColor;
    if (errorColor) fields_.errorColor = *errorColor;
    if (primaryIconColor) fields_.primaryIconColor = *primaryIconColor;
    if (secondaryIconColor) fields_.secondaryIconColor = *secondaryIconColor;
    if (iconBackgroundColor) fields_.iconBackgroundColor = *iconBackgroundColor;
    if (overlayColor) fields_.overlayColor = *overlayColor;
    if (backgroundColor) fields_.backgroundColor = *backgroundColor;
    if (secondaryBackgroundColor) fields_.secondaryBackgroundColor = *secondaryBackgroundColor;
    if (outlineGradient) fields_.outlineGradient = *outlineGradient;
    if (titleTextColor) fields_.titleTextColor = *titleTextColor;
    if (textColor) fields_.textColor = *textColor;
    if (disabledTextColor) fields_.disabledTextColor = *disabledTextColor;
    if (buttonTextColor) fields_.buttonTextColor = *buttonTextColor;
    if (largeTitleFont) fields_.largeTitleFont = *largeTitleFont;
    if (titleFont) fields_.titleFont = *titleFont;
    if (secondaryTitleFont) fields_.secondaryTitleFont = *secondaryTitleFont;
    if (tertiaryTitleFont) fields_.tertiaryTitleFont = *tertiaryTitleFont;
    if (bodyFont) fields_.bodyFont = *bodyFont;
    if (primaryButtonCornerRadius) fields_.primaryButtonCornerRadius = *primaryButtonCornerRadius;
    if (smallButtonCornerRadius) fields_.smallButtonCornerRadius = *smallButtonCornerRadius;
    if (cardCornerRadius) fields_.cardCornerRadius = *cardCornerRadius;
    if (sheetCornerRadius) fields_.sheetCornerRadius = *sheetCornerRadius;
    // The radii were copied in raw above, so all four are brought into range here: a card radius
    // of -4 ends as 0, and NaN as the default.
    fields_ = withDrawableRadii(fields_);
}

// The pattern for the setters below: change this object, then publish it whole. The other fields
// go along, so if two copies of the current theme each set a different colour, the second call
// also puts back its own older value of the first.
void OvrixThemeConfiguration::setPrimaryColor(Color value) {
    fields_.primaryColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setSecondaryColor(Color value) {
    fields_.secondaryColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setDisabledColor(Color value) {
    fields_.disabledColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setShaddowColor(Color value) {
    fields_.shaddowColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setBorderColor(Color value) {
    fields_.borderColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setSuccessColor(Color value) {
    fields_.successColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setErrorColor(Color value) {
    fields_.errorColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setPrimaryIconColor(Color value) {
    fields_.primaryIconColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setSecondaryIconColor(Color value) {
    fields_.secondaryIconColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setIconBackgroundColor(Color value) {
    fields_.iconBackgroundColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setOverlayColor(Color value) {
    fields_.overlayColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setBackgroundColor(Color value) {
    fields_.backgroundColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setSecondaryBackgroundColor(Color value) {
    fields_.secondaryBackgroundColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setOutlineGradient(LinearGradient value) {
    fields_.outlineGradient = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setTitleTextColor(Color value) {
    fields_.titleTextColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setTextColor(Color value) {
    fields_.textColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setDisabledTextColor(Color value) {
    fields_.disabledTextColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setButtonTextColor(Color value) {
    fields_.buttonTextColor = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setLargeTitleFont(Font value) {
    fields_.largeTitleFont = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setTitleFont(Font value) {
    fields_.titleFont = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setSecondaryTitleFont(Font value) {
    fields_.secondaryTitleFont = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setTertiaryTitleFont(Font value) {
    fields_.tertiaryTitleFont = std::move(value);
    setTheme();
}

void OvrixThemeConfiguration::setBodyFont(Font value) {
    fields_.bodyFont = std::move(value);
    setTheme();
}

// The radius is limited before it is stored, because setTheme publishes the fields as they stand.
void OvrixThemeConfiguration::setPrimaryButtonCornerRadius(double value) {
    fields_.primaryButtonCornerRadius = drawableRadius(value);
    setTheme();
}

void OvrixThemeConfiguration::setSmallButtonCornerRadius(double value) {
    fields_.smallButtonCornerRadius = drawableRadius(value);
    setTheme();
}

void OvrixThemeConfiguration::setCardCornerRadius(double value) {
    fields_.cardCornerRadius = drawableRadius(value);
    setTheme();
}

void OvrixThemeConfiguration::setSheetCornerRadius(double value) {
    fields_.sheetCornerRadius = drawableRadius(value);
    setTheme();
}

void OvrixThemeConfiguration::setTheme() const { setCurrent(*this); }

OvrixThemeConfiguration OvrixThemeConfiguration::current() {
    CurrentTheme& c = currentTheme();
    // Only the pointer is copied under the lock; it keeps the theme alive while the fields are
    // copied outside, even if setCurrent replaces it meanwhile.
    std::shared_ptr<const OvrixThemeConfiguration> theme;
    {
        std::lock_guard lock(c.mutex);
        theme = c.theme;
    }
    return *theme;
}

void OvrixThemeConfiguration::setCurrent(const OvrixThemeConfiguration& theme) {
    // Copied before locking, so readers do not wait for it, and later changes to the caller's
    // object do not reach the published one.
    auto copy = std::make_shared<const OvrixThemeConfiguration>(theme);
    CurrentTheme& c = currentTheme();
    std::lock_guard lock(c.mutex);
    // After the swap, copy holds the previous theme. It is declared before the lock and so
    // released after the mutex is unlocked, which keeps the destruction of an old theme from
    // holding up readers.
    c.theme.swap(copy);
}

// Sets the secondary title font explicitly and leaves the rest to Fields. It stands apart from the
// current theme, so publishing another theme does not change it.
const OvrixThemeConfiguration& OvrixThemeConfiguration::defaultConfiguration() {
    static const OvrixThemeConfiguration theme(Fields{.secondaryTitleFont = Font::title3()});
    return theme;
}

// A snapshot of the current theme, taken on the first call and kept for the process. A host that
// wants its own theme here has to set it before that call; a later setCurrent changes current()
// but not this.
const OvrixThemeConfiguration& OvrixThemeConfiguration::defaultValue() {
    static const OvrixThemeConfiguration theme = current();
    return theme;
}

}  // namespace ovrix
