#pragma once
#include <optional>
#include <string>

namespace platform {

// A text font as views describe it: a text style of the platform or an explicit size, with a weight
// and a design. The sizes of the text styles are our constants (docs/ui-runtime.md).
class Font {
public:
    enum class TextStyle { largeTitle, title, title2, title3, headline, subheadline, body, callout, footnote, caption, caption2 };
    enum class Weight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
    enum class Design { standard, serif, rounded, monospaced };

    static Font largeTitle() { return Font(TextStyle::largeTitle); }
    static Font title() { return Font(TextStyle::title); }
    static Font title2() { return Font(TextStyle::title2); }
    static Font title3() { return Font(TextStyle::title3); }
    static Font headline() { return Font(TextStyle::headline); }
    static Font subheadline() { return Font(TextStyle::subheadline); }
    static Font body() { return Font(TextStyle::body); }
    static Font callout() { return Font(TextStyle::callout); }
    static Font footnote() { return Font(TextStyle::footnote); }
    static Font caption() { return Font(TextStyle::caption); }
    static Font caption2() { return Font(TextStyle::caption2); }
    static Font system(double size, Weight weight = Weight::regular, Design design = Design::standard);
    // A font family by name (fontconfig name), at a size.
    static Font custom(std::string family, double size);

    Font weight(Weight w) const {
        Font f = *this;
        f.weight_ = w;
        return f;
    }
    Font bold() const { return weight(Weight::bold); }

    double pointSize() const;
    Weight resolvedWeight() const;
    Design design() const { return design_; }
    // The fontconfig family name used to draw it.
    std::string family() const;
    std::optional<TextStyle> textStyle() const { return style_; }
    std::string description() const;
    bool operator==(const Font&) const = default;

    explicit Font(TextStyle style) : style_(style) {}

private:
    Font() = default;
    std::optional<TextStyle> style_;
    double size_ = 0;
    std::optional<Weight> weight_;
    Design design_ = Design::standard;
    std::string family_;
};

}  // namespace platform
