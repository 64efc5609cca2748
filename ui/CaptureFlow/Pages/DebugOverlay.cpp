/*
 * Reads the session's current camera frame and shows a few of its values as rows of text. body()
 * asks exifValue(), isoValue() and containsDistorionData() for one string per row, and each of
 * them fetches the frame anew and falls back to a fixed text when a step on the way finds nothing.
 * Numbers pass through one shared formatter set up in the constructor.
 */
#include "ui/CaptureFlow/Pages/DebugOverlay.hpp"

#include <variant>
#include <vector>

#include "platform/graphics/ExifDictionary.hpp"
#include "platform/graphics/Font.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"

namespace ovrix {

using namespace platform;

namespace {
constexpr const char* kMissing = "--";
}  // namespace

// With these limits an English locale shows 2 as "2.0" and 1/120 as "0.0083".
DebugOverlay::DebugOverlay(std::shared_ptr<CaptureSession> session) : session(std::move(session)) {
    formatter.setNumberStyle(NumberFormatter::Style::decimal);
    formatter.minimumFractionDigits = 1;
    formatter.maximumFractionDigits = 4;
}

std::string DebugOverlay::formatted(double number) const { return formatter.string(number).value_or(kMissing); }

std::string DebugOverlay::exifValue(std::string_view key) const {
    const auto buffer = session->cameraBuffer.get();
    if (!buffer) return kMissing;
    const auto exif = buffer->exifData();
    if (!exif) return kMissing;
    const auto entry = exif->find(std::string(key));
    if (entry == exif->end()) return kMissing;
    // get_if gives null when the entry holds another kind of value, so a list or a text ends as
    // "--" instead of throwing.
    const auto* number = std::get_if<double>(&entry->second);
    return number ? formatted(*number) : kMissing;
}

// Needs its own lookup because the ratings are stored as a list, which exifValue() would report as
// missing.
std::string DebugOverlay::isoValue() const {
    const auto buffer = session->cameraBuffer.get();
    if (!buffer) return kMissing;
    const auto exif = buffer->exifData();
    if (!exif) return kMissing;
    const auto entry = exif->find(ExifKey::isoSpeedRatings);
    if (entry == exif->end()) return kMissing;
    const auto* ratings = std::get_if<std::vector<double>>(&entry->second);
    // The empty check must come before front(), which is undefined on an empty vector.
    if (!ratings || ratings->empty()) return kMissing;
    return formatted(ratings->front());
}

std::string DebugOverlay::containsDistorionData() const {
    const auto buffer = session->cameraBuffer.get();
    if (!buffer) return "Unknown";
    const auto& calibration = buffer->calibrationData();
    // A frame without calibration data counts as "False"; "Unknown" is kept for having no frame at
    // all.
    return calibration && calibration->lensDistortionLookupTable ? "True" : "False";
}

AnyView DebugOverlay::body() const {
    // The label is looked up as a strings key, while the value is verbatim so that a number or
    // "--" is shown as it is.
    auto row = [](const char* label, const std::string& value) {
        return AnyView(HStack({Text(label).font(Font::title3().bold()), Text::verbatim(value).font(Font::headline())}))
            .foregroundColor(Color::white());
    };
    AnyView rows = VStack(HorizontalAlignment::leading,
                          {
                              row("Aperture:", exifValue(ExifKey::apertureValue)),
                              row("Brightness:", exifValue(ExifKey::brightnessValue)),
                              row("Exposure Bias:", exifValue(ExifKey::exposureBiasValue)),
                              row("Exposure Time:", exifValue(ExifKey::exposureTime)),
                              row("ISO:", isoValue()),
                              row("DistortionData Present:", containsDistorionData()),
                              Divider(),
                          })
                       .padding();
    // The opacity applies to the black shape alone, so the text in front stays fully opaque. The
    // Spacer stretches the row and keeps the text at the leading edge, and fixedSize holds the
    // panel to the height of its rows while the width stays flexible.
    return ZStack({RoundedRectangle(12).fill(Color::black()).opacity(0.5), HStack({rows, Spacer()})})
        .fixedSize(false, true);
}

AnyView DebugOverlay_Previews::previews() { return DebugOverlay(CaptureSession::make(CaptureSessionConfiguration())); }

}  // namespace ovrix
