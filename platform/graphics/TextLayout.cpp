#include "platform/graphics/TextLayout.hpp"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/FileError.hpp"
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
    std::vector<PangoFont*> loaded;  // held: seen whole once, each is not looked at again
    ThreadFonts() {
        // What can throw comes before the font map, which a constructor that throws would not release.
        std::error_code ec;
        const bool ours = std::filesystem::is_directory(kFontFolder, ec);
        const std::string xml = std::string("<fontconfig><dir>") + kFontFolder +
                                "</dir><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
        map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (map && ours) {
            // fontconfig answers running out in making a configuration with none, which its calls
            // would take for the process's own: never handed on.
            FcConfig* config = FcConfigCreate();
            if (config == nullptr) {
                g_object_unref(map);
                throw std::bad_alloc();
            }
            errno = 0;
            // A false does not say why (a parse error and running out alike), while a folder that
            // is missing or cannot be read builds, with no fonts: so a false leaves the machine's
            // fonts, as a missing folder does, rather than being called running out on a guess.
            const bool built =
                FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse) &&
                FcConfigBuildFonts(config);
            // fontconfig answers a folder or cache it could not open for want of descriptors with
            // success and fewer fonts (none): running out, never the machine's fonts in their place.
            if (const int error = errno; isDescriptorShortage(error)) {
                FcConfigDestroy(config);
                g_object_unref(map);
                throw PosixError(error, kFontFolder);
            }
            if (built) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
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
        // Cairo answers running out, in making the options or Pango's copy of them, with inert ones
        // that no setting changes and Pango takes for none: the fonts would be hinted, silently.
        // Nothing made is kept, so the thread's next layout makes its fonts again.
        const bool set = cairo_font_options_equal(pango_cairo_context_get_font_options(context), options);
        cairo_font_options_destroy(options);
        if (!set) {
            g_object_unref(context);
            g_object_unref(map);
            throw std::bad_alloc();
        }
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~ThreadFonts() {
        for (PangoFont* font : loaded) g_object_unref(font);
        g_object_unref(context);
        g_object_unref(map);
    }
    ThreadFonts(const ThreadFonts&) = delete;
    ThreadFonts& operator=(const ThreadFonts&) = delete;
};

std::unique_ptr<ThreadFonts>& threadFonts() {
    thread_local std::unique_ptr<ThreadFonts> fonts;
    return fonts;
}

PangoContext* threadContext() {
    auto& fonts = threadFonts();
    if (!fonts) fonts = std::make_unique<ThreadFonts>();
    return fonts->context;
}

// Whether `font` was loaded whole. Pango keeps a font that did not load as it is, for good:
// FreeType's face that cairo could not open (a scaled font in CAIRO_STATUS_NO_MEMORY), HarfBuzz's
// face of a file it could not map (no glyph at all). Either lays the text out with the wrong
// metrics and draws nothing.
bool isLoaded(PangoFont* font) {
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    hb_font_t* shaping = pango_font_get_hb_font(font);
    return (scaled == nullptr || cairo_scaled_font_status(scaled) != CAIRO_STATUS_NO_MEMORY) &&
           (shaping == nullptr || hb_face_get_glyph_count(hb_font_get_face(shaping)) > 0);
}

// The file of the first font of the layout that did not load, if any. A font found whole is kept
// as such by the thread's fonts, so a layout looks only at fonts it is the first to use.
std::optional<std::string> fontNotLoaded(PangoLayout* layout) {
    auto& loaded = threadFonts()->loaded;
    for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
        for (GSList* run = static_cast<PangoLayoutLine*>(line->data)->runs; run; run = run->next) {
            PangoFont* font = static_cast<PangoGlyphItem*>(run->data)->item->analysis.font;
            if (font == nullptr || !PANGO_IS_CAIRO_FONT(font)) continue;
            if (std::find(loaded.begin(), loaded.end(), font) != loaded.end()) continue;
            if (isLoaded(font)) {
                loaded.push_back(font);
                g_object_ref(font);
                continue;
            }
            FcChar8* file = nullptr;
            if (PANGO_IS_FC_FONT(font)) FcPatternGetString(pango_fc_font_get_pattern(PANGO_FC_FONT(font)), FC_FILE, 0, &file);
            return std::string(file != nullptr ? reinterpret_cast<const char*>(file) : kFontFolder);
        }
    }
    return std::nullopt;
}

// Why the font in `file` did not load: for want of descriptors (`error`, the errno the loading left,
// or what opening it says now), else for want of memory, as cairo answers.
[[noreturn]] void fontFailed(const std::string& file, int error) {
    if (!isDescriptorShortage(error)) {
        const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        error = descriptor < 0 ? errno : 0;
        if (descriptor >= 0) ::close(descriptor);
    }
    if (isDescriptorShortage(error)) throw PosixError(error, file);
    throw std::bad_alloc();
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

// `text` laid out in `font` on this thread's fonts, measured into `logical`.
PangoLayout* laidOut(const std::string& text, const Font& font, std::optional<double> maxWidth, TextAlignment alignment,
                     PangoRectangle& logical) {
    PangoLayout* layout = pango_layout_new(threadContext());
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family.c_str());
    pango_font_description_set_weight(description, pangoWeight(font.weight));
    double size = std::isfinite(font.pointSize) && font.pointSize > 0 ? std::min(font.pointSize, 10000.0) : 0;
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    if (maxWidth && std::isfinite(*maxWidth) && *maxWidth >= 0) {
        pango_layout_set_width(layout, static_cast<int>(std::min(*maxWidth, 1e6) * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        // A word too long for a line is broken between characters, without the hyphen Pango would
        // add: the framework's texts include keys such as "DetectionError.Text.MoveClose".
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    pango_layout_set_alignment(layout, alignment == TextAlignment::center     ? PANGO_ALIGN_CENTER
                                       : alignment == TextAlignment::trailing ? PANGO_ALIGN_RIGHT
                                                                              : PANGO_ALIGN_LEFT);
    // Plain text only; invalid UTF-8 is repaired rather than rejected.
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
    pango_layout_get_extents(layout, nullptr, &logical);
    return layout;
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
    // A font that did not load is never kept: the thread's fonts are made again, and the text laid
    // out once more, which a passing shortage leaves whole; else running out ends it.
    errno = 0;
    impl_->layout = laidOut(text_, font_, maxWidth, alignment, impl_->logical);
    int error = errno;
    auto failed = fontNotLoaded(impl_->layout);
    if (!failed) return;
    g_object_unref(std::exchange(impl_->layout, nullptr));
    threadFonts().reset();
    errno = 0;
    impl_->layout = laidOut(text_, font_, maxWidth, alignment, impl_->logical);
    if (!isDescriptorShortage(error)) error = errno;
    failed = fontNotLoaded(impl_->layout);
    if (!failed) return;
    threadFonts().reset();
    fontFailed(*failed, error);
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
