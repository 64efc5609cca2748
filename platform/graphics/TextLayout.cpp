#include "platform/graphics/TextLayout.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/DrawingCounts.hpp"

namespace platform {

namespace {

// Fonts come only from the DejaVu folder installed by the setup script, so text renders the same on
// every machine; without it the machine's fonts are used.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";

// Pango's font maps are not thread-safe: one per thread.
struct ThreadFonts {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    ThreadFonts() {
        map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        std::error_code ec;
        if (map && std::filesystem::is_directory(kFontFolder, ec)) {
            FcConfig* config = FcConfigCreate();
            std::string xml = std::string("<fontconfig><dir>") + kFontFolder +
                              "</dir><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
            if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse) &&
                FcConfigBuildFonts(config)) {
                pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
            }
            FcConfigDestroy(config);
        }
        if (!map) map = pango_cairo_font_map_new();
        context = pango_font_map_create_context(map);
        pango_cairo_context_set_resolution(context, 72);  // one point per unit
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~ThreadFonts() {
        g_object_unref(context);
        g_object_unref(map);
    }
};

PangoContext* threadContext() {
    thread_local ThreadFonts fonts;
    return fonts.context;
}

PangoWeight pangoWeight(FontWeight w) {
    switch (w) {
        case FontWeight::ultraLight: return PANGO_WEIGHT_ULTRALIGHT;
        case FontWeight::thin: return PANGO_WEIGHT_THIN;
        case FontWeight::light: return PANGO_WEIGHT_LIGHT;
        case FontWeight::regular: return PANGO_WEIGHT_NORMAL;
        case FontWeight::medium: return PANGO_WEIGHT_MEDIUM;
        case FontWeight::semibold: return PANGO_WEIGHT_SEMIBOLD;
        case FontWeight::bold: return PANGO_WEIGHT_BOLD;
        case FontWeight::heavy: return PANGO_WEIGHT_HEAVY;
        case FontWeight::black: return PANGO_WEIGHT_ULTRAHEAVY;
    }
    return PANGO_WEIGHT_NORMAL;
}

}  // namespace

struct TextLayout::Impl {
    PangoLayout* layout = nullptr;
    PangoRectangle logical{};
    ~Impl() {
        if (layout) g_object_unref(layout);
    }
};

TextLayout::TextLayout(std::string text, Font font, std::optional<double> maxWidth, TextAlignment alignment)
    : text_(std::move(text)), font_(std::move(font)), impl_(std::make_shared<Impl>()) {
    ++DrawingCounts::ofThisThread().textLayouts;
    impl_->layout = pango_layout_new(threadContext());
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font_.family.c_str());
    pango_font_description_set_weight(description, pangoWeight(font_.weight));
    double size = std::isfinite(font_.pointSize) && font_.pointSize > 0 ? std::min(font_.pointSize, 10000.0) : 0;
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    pango_layout_set_font_description(impl_->layout, description);
    pango_font_description_free(description);
    if (maxWidth && std::isfinite(*maxWidth) && *maxWidth >= 0) {
        pango_layout_set_width(impl_->layout, static_cast<int>(std::min(*maxWidth, 1e6) * PANGO_SCALE));
        pango_layout_set_wrap(impl_->layout, PANGO_WRAP_WORD_CHAR);
        // A word too long for a line is broken between characters, without the hyphen Pango would
        // add: the framework's texts include keys such as "DetectionError.Text.MoveClose".
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
        pango_layout_set_attributes(impl_->layout, attributes);
        pango_attr_list_unref(attributes);
    }
    pango_layout_set_alignment(impl_->layout, alignment == TextAlignment::center     ? PANGO_ALIGN_CENTER
                                              : alignment == TextAlignment::trailing ? PANGO_ALIGN_RIGHT
                                                                                     : PANGO_ALIGN_LEFT);
    // Plain text only; invalid UTF-8 is repaired rather than rejected.
    gchar* valid = g_utf8_make_valid(text_.c_str(), static_cast<gssize>(text_.size()));
    pango_layout_set_text(impl_->layout, valid, -1);
    g_free(valid);
    pango_layout_get_extents(impl_->layout, nullptr, &impl_->logical);
}

Size TextLayout::size() const {
    return {static_cast<double>(impl_->logical.width) / PANGO_SCALE,
            static_cast<double>(impl_->logical.height) / PANGO_SCALE};
}

int TextLayout::lineCount() const { return pango_layout_get_line_count(impl_->layout); }

std::vector<double> TextLayout::lineWidths() const {
    std::vector<double> widths;
    for (GSList* line = pango_layout_get_lines_readonly(impl_->layout); line; line = line->next) {
        PangoRectangle logical;
        pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(line->data), nullptr, &logical);
        widths.push_back(static_cast<double>(logical.width) / PANGO_SCALE);
    }
    return widths;
}

double TextLayout::firstBaseline() const {
    return static_cast<double>(pango_layout_get_baseline(impl_->layout) - impl_->logical.y) / PANGO_SCALE;
}

double TextLayout::lastBaseline() const {
    PangoLayoutIter* it = pango_layout_get_iter(impl_->layout);
    while (pango_layout_iter_next_line(it)) {
    }
    int baseline = pango_layout_iter_get_baseline(it);
    pango_layout_iter_free(it);
    return static_cast<double>(baseline - impl_->logical.y) / PANGO_SCALE;
}

void TextLayout::show(cairo_t* cr, Point origin) const {
    cairo_move_to(cr, origin.x - static_cast<double>(impl_->logical.x) / PANGO_SCALE,
                  origin.y - static_cast<double>(impl_->logical.y) / PANGO_SCALE);
    pango_cairo_show_layout(cr, impl_->layout);
}

}  // namespace platform
