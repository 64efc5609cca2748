#pragma once

#include <optional>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Font.hpp"
#include "platform/graphics/Gradient.hpp"
#include "ui/Theme/ColorTokens.hpp"
#include "ui/Theme/GradientTokens.hpp"

namespace ovrix {

// The host's visual theme: 13 colours, an outline gradient, 4 text colours, 5 fonts and 4 corner
// radii. A value type, carried to every view in the environment under its own type
// (`platform::Environment<OvrixThemeConfiguration> theme;`, see ThemeEnvironment.hpp).
//
// The type also keeps process-wide themes: `current()`, which every write to a field of any theme
// value replaces with that whole value (setters, not the initializers, do this); `defaultValue()`,
// the environment's default, a copy of `current()` taken at its first read and never changed after;
// and `defaultConfiguration()`, a fixed theme offered to hosts (`default` on the phone platform).
// `current()` may be read and written from any thread.
//
// Corner radii are kept drawable: NaN becomes the default 12, a negative radius 0, and a radius
// above kMaximumCornerRadius that maximum (still a fully rounded end on any screen).
class OVRIX_API OvrixThemeConfiguration {
public:
    static constexpr double kDefaultCornerRadius = 12;
    static constexpr double kMaximumCornerRadius = 1000;

    // The fields in their order, each at its default: the field-by-field initializer's arguments
    // (`OvrixThemeConfiguration({.cardCornerRadius = 20})`).
    struct Fields {
        platform::Color primaryColor = ColorTokens::ovrixPrimary();
        platform::Color secondaryColor = ColorTokens::ovrixSecondary();
        platform::Color disabledColor = ColorTokens::ovrixBase5();
        platform::Color shaddowColor = ColorTokens::ovrixBase10();
        platform::Color borderColor = ColorTokens::ovrixBase20();
        platform::Color successColor = ColorTokens::ovrixSuccess();
        platform::Color errorColor = ColorTokens::ovrixError();
        platform::Color primaryIconColor = ColorTokens::ovrixBlack();
        platform::Color secondaryIconColor = ColorTokens::ovrixBlack();
        platform::Color iconBackgroundColor = ColorTokens::ovrixPrimary();
        platform::Color overlayColor = ColorTokens::ovrixBase50();
        platform::Color backgroundColor = ColorTokens::ovrixWhite();
        platform::Color secondaryBackgroundColor = ColorTokens::ovrixBase2();
        platform::LinearGradient outlineGradient = GradientTokens::ovrixGradient();
        platform::Color titleTextColor = ColorTokens::ovrixBlack();
        platform::Color textColor = ColorTokens::ovrixBlack();
        platform::Color disabledTextColor = ColorTokens::ovrixBase20();
        platform::Color buttonTextColor = ColorTokens::ovrixBlack();
        platform::Font largeTitleFont = platform::Font::largeTitle();
        platform::Font titleFont = platform::Font::title();
        platform::Font secondaryTitleFont = platform::Font::title2();
        platform::Font tertiaryTitleFont = platform::Font::title3();
        platform::Font bodyFont = platform::Font::body();
        double primaryButtonCornerRadius = kDefaultCornerRadius;
        double smallButtonCornerRadius = kDefaultCornerRadius;
        double cardCornerRadius = kDefaultCornerRadius;
        double sheetCornerRadius = kDefaultCornerRadius;
    };

    // Every field at its default.
    OvrixThemeConfiguration();
    // Every field from `fields`.
    explicit OvrixThemeConfiguration(const Fields& fields);
    // Every argument is given; a field whose argument is absent takes its default. The order is the
    // fields' order except that `buttonTextColor` comes before `disabledTextColor`.
    OvrixThemeConfiguration(std::optional<platform::Color> primaryColor,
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
                            std::optional<double> sheetCornerRadius);

    // The fields. Each setter stores its value, then makes this whole theme `current()`, also when
    // the value is the one already held.
    const platform::Color& primaryColor() const { return fields_.primaryColor; }
    void setPrimaryColor(platform::Color value);
    const platform::Color& secondaryColor() const { return fields_.secondaryColor; }
    void setSecondaryColor(platform::Color value);
    const platform::Color& disabledColor() const { return fields_.disabledColor; }
    void setDisabledColor(platform::Color value);
    const platform::Color& shaddowColor() const { return fields_.shaddowColor; }
    void setShaddowColor(platform::Color value);
    const platform::Color& borderColor() const { return fields_.borderColor; }
    void setBorderColor(platform::Color value);
    const platform::Color& successColor() const { return fields_.successColor; }
    void setSuccessColor(platform::Color value);
    const platform::Color& errorColor() const { return fields_.errorColor; }
    void setErrorColor(platform::Color value);
    const platform::Color& primaryIconColor() const { return fields_.primaryIconColor; }
    void setPrimaryIconColor(platform::Color value);
    const platform::Color& secondaryIconColor() const { return fields_.secondaryIconColor; }
    void setSecondaryIconColor(platform::Color value);
    const platform::Color& iconBackgroundColor() const { return fields_.iconBackgroundColor; }
    void setIconBackgroundColor(platform::Color value);
    const platform::Color& overlayColor() const { return fields_.overlayColor; }
    void setOverlayColor(platform::Color value);
    const platform::Color& backgroundColor() const { return fields_.backgroundColor; }
    void setBackgroundColor(platform::Color value);
    const platform::Color& secondaryBackgroundColor() const { return fields_.secondaryBackgroundColor; }
    void setSecondaryBackgroundColor(platform::Color value);
    const platform::LinearGradient& outlineGradient() const { return fields_.outlineGradient; }
    void setOutlineGradient(platform::LinearGradient value);
    const platform::Color& titleTextColor() const { return fields_.titleTextColor; }
    void setTitleTextColor(platform::Color value);
    const platform::Color& textColor() const { return fields_.textColor; }
    void setTextColor(platform::Color value);
    const platform::Color& disabledTextColor() const { return fields_.disabledTextColor; }
    void setDisabledTextColor(platform::Color value);
    const platform::Color& buttonTextColor() const { return fields_.buttonTextColor; }
    void setButtonTextColor(platform::Color value);
    const platform::Font& largeTitleFont() const { return fields_.largeTitleFont; }
    void setLargeTitleFont(platform::Font value);
    const platform::Font& titleFont() const { return fields_.titleFont; }
    void setTitleFont(platform::Font value);
    const platform::Font& secondaryTitleFont() const { return fields_.secondaryTitleFont; }
    void setSecondaryTitleFont(platform::Font value);
    const platform::Font& tertiaryTitleFont() const { return fields_.tertiaryTitleFont; }
    void setTertiaryTitleFont(platform::Font value);
    const platform::Font& bodyFont() const { return fields_.bodyFont; }
    void setBodyFont(platform::Font value);
    double primaryButtonCornerRadius() const { return fields_.primaryButtonCornerRadius; }
    void setPrimaryButtonCornerRadius(double value);
    double smallButtonCornerRadius() const { return fields_.smallButtonCornerRadius; }
    void setSmallButtonCornerRadius(double value);
    double cardCornerRadius() const { return fields_.cardCornerRadius; }
    void setCardCornerRadius(double value);
    double sheetCornerRadius() const { return fields_.sheetCornerRadius; }
    void setSheetCornerRadius(double value);
    const Fields& fields() const { return fields_; }

    // The process-wide theme, made as OvrixThemeConfiguration() at its first access.
    static OvrixThemeConfiguration current();
    static void setCurrent(const OvrixThemeConfiguration& theme);
    // init() except `secondaryTitleFont`, which is title 3 like `tertiaryTitleFont`.
    static const OvrixThemeConfiguration& defaultConfiguration();
    // The environment's default: `current()` as it was at the first read.
    static const OvrixThemeConfiguration& defaultValue();

private:
    // Makes this theme `current()`: what every field write ends with.
    void setTheme() const;

    Fields fields_;
};

}  // namespace ovrix
