#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Exhaustion.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/TextLayout.hpp"
#include "PixelProbe.hpp"
#include "tests/support/OpenDescriptors.hpp"
#include "tests/support/memory/MallocFails.hpp"

using namespace platform;

TEST(Text, SizeGrowsWithContentAndFont) {
    TextLayout short_("Hi", Font::body());
    TextLayout longer("Hi there, friend", Font::body());
    TextLayout large("Hi", Font::largeTitle());
    EXPECT_GT(longer.size().width, short_.size().width);
    EXPECT_GT(large.size().height, short_.size().height);
    EXPECT_GT(TextLayout("Hi", Font::body().bold()).size().width, short_.size().width);
    EXPECT_EQ(short_.lineCount(), 1);
    EXPECT_GT(short_.firstBaseline(), 0);
    EXPECT_LT(short_.firstBaseline(), short_.size().height);
}

TEST(Text, WrapsAtTheWidth) {
    std::string words = "The quick brown fox jumps over the lazy dog again and again";
    TextLayout oneLine(words, Font::body());
    TextLayout wrapped(words, Font::body(), 120.0, TextAlignment::center);
    EXPECT_EQ(oneLine.lineCount(), 1);
    EXPECT_GT(wrapped.lineCount(), 2);
    EXPECT_LE(wrapped.size().width, 120.0);
    EXPECT_NEAR(wrapped.size().height, oneLine.size().height * wrapped.lineCount(), 1.0);
    EXPECT_GT(wrapped.lastBaseline(), wrapped.firstBaseline());
}

TEST(Text, BreaksAWordTooLongForALineWithoutAddingHyphens) {
    const std::string key = "DetectionError.Text.MoveClose";
    TextLayout whole(key, Font::body());
    TextLayout wrapped(key, Font::body(), 120.0);
    ASSERT_GE(wrapped.lineCount(), 3);
    double total = 0;
    for (double width : wrapped.lineWidths()) {
        EXPECT_LE(width, 120.0);
        total += width;
    }
    // The pieces add up to the word: a hyphen at each break would add about 6 points.
    EXPECT_NEAR(total, whole.size().width, 1.0 * (wrapped.lineCount() - 1));
}

TEST(Text, IsPlainTextNotMarkup) {
    TextLayout markup("<b>x</b>", Font::body());
    TextLayout plain("x", Font::body());
    EXPECT_GT(markup.size().width, plain.size().width * 4);
    TextLayout broken(std::string("ok \xff\xfe end"), Font::body());  // invalid UTF-8 is repaired
    EXPECT_EQ(broken.lineCount(), 1);
}

TEST(Text, CentredLinesAndDrawnGlyphs) {
    TextLayout text("WWWWWWWW\nW", Font::system(20), std::nullopt, TextAlignment::center);
    Canvas canvas = Canvas::ofSize(text.size());
    canvas.drawText(text, {0, 0}, Color::black());
    auto image = canvas.makeBitmap();
    int y = static_cast<int>(text.size().height * 0.75);  // the second line
    int first = -1, last = -1;
    for (int x = 0; x < image.pixelWidth(); ++x) {
        if (image.pixel(x, y).alpha > 128) {
            if (first < 0) first = x;
            last = x;
        }
    }
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + last) / 2.0, image.pixelWidth() / 2.0, 3);
}

namespace {

// The size of `text` laid out in `font`, or why it could not be: the exhaustion's reason.
struct Measured {
    std::optional<Size> size;
    std::string ranOut;
};

Measured measure(const std::string& text, const Font& font) {
    try {
        return {TextLayout(text, font).size(), ""};
    } catch (const std::exception& error) {
        return {std::nullopt, isExhaustion(error) ? reasonOf(error) : std::string("not running out: ") + error.what()};
    }
}

// Whether `address` lies in the library function named `function`.
bool liesIn(const void* address, const char* function) {
    Dl_info info{};
    return address != nullptr && ::dladdr(address, &info) != 0 && info.dli_sname != nullptr &&
           std::strcmp(info.dli_sname, function) == 0;
}

// Lays out a text on a fresh thread with the first C allocation made in the library function
// `function` failing, then again, and says on stderr what each gave ("<function>: <first>, then
// <second>"); ends the process.
[[noreturn]] void layOutWithoutMemoryIn(const char* function) {
    using ovrix::testing::MallocFails;
    const std::string text = "Please take a step back";
    Measured regular;
    std::thread([&] { regular = measure(text, Font::body()); }).join();
    // The allocation's number, counted on a thread of its own.
    std::vector<const void*> callers(1 << 18);
    std::size_t number = 0;
    std::thread([&] {
        const auto counting = MallocFails::atRequest(0);
        counting.recordCallers(callers);
        measure(text, Font::body());
    }).join();
    while (number < callers.size() && !liesIn(callers[number], function)) ++number;
    if (number == callers.size() || !regular.size) {
        std::fprintf(stderr, "%s: no allocation there, or no text at all (%s)\n", function, regular.ranOut.c_str());
        std::exit(1);
    }
    ++number;

    std::vector<Measured> seen;
    std::size_t failures = 0;
    std::fill(callers.begin(), callers.end(), nullptr);
    std::thread([&] {
        {
            const auto outOfMemory = MallocFails::atRequest(number);
            outOfMemory.recordCallers(callers);
            seen.push_back(measure(text, Font::body()));
            failures = outOfMemory.failures();
        }
        seen.push_back(measure(text, Font::body()));
    }).join();
    const auto said = [&](const Measured& m) {
        if (!m.size) return m.ranOut;
        return m.size->width == regular.size->width && m.size->height == regular.size->height ? std::string("whole")
                                                                                            : std::string("other size");
    };
    std::fprintf(stderr, "%s: %s, then %s\n", function,
                 failures == 1 && liesIn(callers[number - 1], function) ? said(seen[0]).c_str() : "nothing failed there",
                 said(seen[1]).c_str());
    std::exit(0);
}

}  // namespace

// The fonts are loaded as they are first used, by fontconfig (the folder), FreeType and HarfBuzz
// (each font's file), which answer a file they could not open for want of descriptors with no font,
// or a font without glyphs that Pango keeps for good. A layout then throws the shortage, and keeps
// nothing: once descriptors are back the text has its right size. Each thread has fonts of its own,
// so a fresh one starts with none loaded.
TEST(Text, AFontThatCannotBeOpenedIsRunningOutAndIsNotKept) {
    if (!ovrix::testing::descriptorsMayRunOut()) GTEST_SKIP() << ovrix::testing::kSanitizerNeedsDescriptors;
    const std::string text = "Please take a step back";
    Measured regular, bold;
    std::thread([&] {
        regular = measure(text, Font::body());
        bold = measure(text, Font::body().bold());
    }).join();
    ASSERT_TRUE(regular.size && bold.size) << regular.ranOut << bold.ranOut;
    ASSERT_NE(regular.size->width, bold.size->width);

    std::vector<Measured> seen;
    std::thread([&] {
        {
            ovrix::testing::DescriptorsRunOut runOut;
            seen.push_back(measure(text, Font::body()));  // no font folder read yet
        }
        seen.push_back(measure(text, Font::body()));
        {
            ovrix::testing::DescriptorsRunOut runOut;
            seen.push_back(measure(text, Font::body().bold()));  // a font file not opened yet
        }
        seen.push_back(measure(text, Font::body().bold()));
    }).join();
    ASSERT_EQ(seen.size(), 4u);
    for (const std::size_t ranOut : {0u, 2u}) {
        EXPECT_FALSE(seen[ranOut].size) << ranOut;
        EXPECT_EQ(seen[ranOut].ranOut, "Too many open files") << ranOut;
    }
    ASSERT_TRUE(seen[1].size && seen[3].size) << seen[1].ranOut << seen[3].ranOut;
    EXPECT_EQ(seen[1].size->width, regular.size->width);
    EXPECT_EQ(seen[1].size->height, regular.size->height);
    EXPECT_EQ(seen[3].size->width, bold.size->width);
    EXPECT_EQ(seen[3].size->height, bold.size->height);
}

// Cairo answers running out in making the font options of a thread's fonts, or Pango's copy of
// them, with inert options that would leave the fonts hinted (other sizes), silently. That is
// running out, and nothing of those fonts is kept: the thread's next layout makes them again, whole.
TEST(Text, FontOptionsCairoCannotMakeAreRunningOutAndNotKept) {
    if (!ovrix::testing::MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* function : {"cairo_font_options_create", "cairo_font_options_copy"}) {
        SCOPED_TRACE(function);
        EXPECT_EXIT(layOutWithoutMemoryIn(function), ::testing::ExitedWithCode(0),
                    std::string(function) + ": out of memory, then whole");
    }
}

// fontconfig answers running out in making the configuration of a thread's fonts with none. That is
// running out, never the machine's fonts, and no configuration is handed on, which fontconfig would
// take for the process's own (reading the font folder into none crashes it). Nothing is kept: the
// thread's next layout makes its fonts again, whole. Each case runs in a process of its own.
TEST(Text, AFontConfigurationFontconfigCannotMakeIsRunningOutAndNotKept) {
    if (!ovrix::testing::MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* function : {"FcConfigCreate"}) {
        SCOPED_TRACE(function);
        EXPECT_EXIT(layOutWithoutMemoryIn(function), ::testing::ExitedWithCode(0),
                    std::string(function) + ": out of memory, then whole");
    }
}
