/*
 * Converts between JpegMetadata and the EXIF block of a JPEG through libexif. One table of tags
 * drives both directions: build looks up each table key in the dictionary and has a Builder add it
 * as an entry, and read looks up each table tag in the loaded block and puts its value in a
 * dictionary. Both work on a WatchedData, whose allocator sets a thread-local flag when memory
 * runs out. That flag has to be checked after libexif has loaded or saved, before the result is
 * used.
 */
#include "platform/graphics/ExifBlock.hpp"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "platform/graphics/GraphicsError.hpp"

namespace platform {

namespace {

// Decides the stored format and the accepted range when an entry is written. Reading goes by the
// format found in the file instead.
enum class Kind { shortValue, longValue, rational, signedRational, ascii };

struct TagInfo {
    const char* key;
    ExifTag tag;
    Kind kind;
    bool alwaysArray;  // read back as an array even with one component
};

// Sorted by tag number, as an IFD must be.
constexpr TagInfo kTags[] = {
    {ExifKey::exposureTime, EXIF_TAG_EXPOSURE_TIME, Kind::rational, false},
    {ExifKey::fNumber, EXIF_TAG_FNUMBER, Kind::rational, false},
    {ExifKey::exposureProgram, EXIF_TAG_EXPOSURE_PROGRAM, Kind::shortValue, false},
    {ExifKey::isoSpeedRatings, EXIF_TAG_ISO_SPEED_RATINGS, Kind::shortValue, true},
    {ExifKey::dateTimeOriginal, EXIF_TAG_DATE_TIME_ORIGINAL, Kind::ascii, false},
    {ExifKey::dateTimeDigitized, EXIF_TAG_DATE_TIME_DIGITIZED, Kind::ascii, false},
    {ExifKey::shutterSpeedValue, EXIF_TAG_SHUTTER_SPEED_VALUE, Kind::signedRational, false},
    {ExifKey::apertureValue, EXIF_TAG_APERTURE_VALUE, Kind::rational, false},
    {ExifKey::brightnessValue, EXIF_TAG_BRIGHTNESS_VALUE, Kind::signedRational, false},
    {ExifKey::exposureBiasValue, EXIF_TAG_EXPOSURE_BIAS_VALUE, Kind::signedRational, false},
    {ExifKey::meteringMode, EXIF_TAG_METERING_MODE, Kind::shortValue, false},
    {ExifKey::flash, EXIF_TAG_FLASH, Kind::shortValue, false},
    {ExifKey::focalLength, EXIF_TAG_FOCAL_LENGTH, Kind::rational, false},
    {ExifKey::subjectArea, EXIF_TAG_SUBJECT_AREA, Kind::shortValue, true},
    {ExifKey::subsecTimeOriginal, EXIF_TAG_SUB_SEC_TIME_ORIGINAL, Kind::ascii, false},
    {ExifKey::colorSpace, EXIF_TAG_COLOR_SPACE, Kind::shortValue, false},
    {ExifKey::pixelXDimension, EXIF_TAG_PIXEL_X_DIMENSION, Kind::longValue, false},
    {ExifKey::pixelYDimension, EXIF_TAG_PIXEL_Y_DIMENSION, Kind::longValue, false},
    {ExifKey::sensingMethod, EXIF_TAG_SENSING_METHOD, Kind::shortValue, false},
    {ExifKey::exposureMode, EXIF_TAG_EXPOSURE_MODE, Kind::shortValue, false},
    {ExifKey::whiteBalance, EXIF_TAG_WHITE_BALANCE, Kind::shortValue, false},
    {ExifKey::digitalZoomRatio, EXIF_TAG_DIGITAL_ZOOM_RATIO, Kind::rational, false},
    {ExifKey::focalLenIn35mmFilm, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, Kind::shortValue, false},
    {ExifKey::sceneCaptureType, EXIF_TAG_SCENE_CAPTURE_TYPE, Kind::shortValue, false},
    {ExifKey::lensMake, static_cast<ExifTag>(0xA433), Kind::ascii, false},
    {ExifKey::lensModel, static_cast<ExifTag>(0xA434), Kind::ascii, false},
};

// Numbers are encoded with this order and the Builder declares the same one for the block; if the
// two differed, readers would swap the bytes. Reading uses the order the file declares.
constexpr ExifByteOrder kOrder = EXIF_BYTE_ORDER_INTEL;

// The closest fraction with numerator and denominator within `limit` (continued fractions), so 1/30 s
// is stored as 1/30. Absent for values that do not fit.
std::optional<std::pair<std::int64_t, std::int64_t>> fraction(double value, std::int64_t limit) {
    // Also turns away NaN and infinity, for which the steps below have no meaning.
    if (!std::isfinite(value) || std::abs(value) > static_cast<double>(limit)) return std::nullopt;
    double x = std::abs(value);
    // h1/k1 is the latest fraction and h0/k0 the one before it. For 2.5 the first step gives 2/1
    // with a rest of 0.5, so x becomes 2, and the second gives (2*2+1)/(2*1+0) = 5/2 with no rest.
    std::int64_t h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    for (int i = 0; i < 64; ++i) {
        double a = std::floor(x);
        double h2 = a * static_cast<double>(h1) + static_cast<double>(h0);
        double k2 = a * static_cast<double>(k1) + static_cast<double>(k0);
        // Compared as doubles before the casts, so the integers cannot overflow. Stopping here
        // keeps the last fraction that fit: 1e-10 would need a denominator of 10000000000, so it
        // ends as 0/1.
        if (h2 > static_cast<double>(limit) || k2 > static_cast<double>(limit)) break;
        h0 = h1, h1 = static_cast<std::int64_t>(h2), k0 = k1, k1 = static_cast<std::int64_t>(k2);
        double rest = x - a;
        // Stops when the rest is only rounding noise, whose inverse would add a huge meaningless
        // term, or when the fraction already matches the value. It also keeps 1 / rest from
        // dividing by zero.
        if (rest < 1e-12 || std::abs(static_cast<double>(h1) / static_cast<double>(k1) - std::abs(value)) < 1e-15) break;
        x = 1 / rest;
    }
    if (k1 == 0) return std::nullopt;
    // The sign goes on the numerator; the denominator stays positive.
    return std::make_pair(value < 0 ? -h1 : h1, k1);
}

// A text gives an empty list, which addValue takes as nothing to write.
std::vector<double> numbersOf(const ExifValue& value) {
    if (auto* d = std::get_if<double>(&value)) return {*d};
    if (auto* v = std::get_if<std::vector<double>>(&value)) return *v;
    return {};
}

// libexif answers running out with NULL, or by leaving out what it could not allocate (an entry
// its IFD found no room for is dropped without a word): either way the block is not whole, and the
// process ran out (std::bad_alloc). Everything it allocates for a block goes through one ExifMem
// that notes, on this thread, each request it could not serve.
thread_local bool exifRanOut = false;

// The memory comes zeroed. A null for a request of zero bytes is not counted as running out.
void* exifAlloc(ExifLong size) {
    void* memory = std::calloc(size, 1);
    if (!memory && size > 0) exifRanOut = true;
    return memory;
}

// When this fails the old memory stays valid and still belongs to the caller, so nothing is freed
// here.
void* exifRealloc(void* memory, ExifLong size) {
    void* moved = std::realloc(memory, size);
    if (!moved && size > 0) exifRanOut = true;
    return moved;
}

void exifFree(void* memory) { std::free(memory); }

// Each call gives up one reference; libexif frees the object when the last one goes.
struct Release {
    void operator()(ExifData* data) const { exif_data_unref(data); }
    void operator()(ExifMem* mem) const { exif_mem_unref(mem); }
    void operator()(ExifEntry* entry) const { exif_entry_unref(entry); }
};
template <class T>
using Held = std::unique_ptr<T, Release>;

// For libexif calls that return a new object or memory: null becomes std::bad_alloc, anything else
// passes through.
template <class T>
T* orRanOut(T* made) {
    if (!made) throw std::bad_alloc();
    return made;
}

// An ExifMem that notes what it cannot serve from now on.
ExifMem* newWatchedMem() {
    // Cleared here, so making a second watched allocator on the same thread would wipe out a
    // failure noted for the first.
    exifRanOut = false;
    return orRanOut(exif_mem_new(&exifAlloc, &exifRealloc, &exifFree));
}

// Data whose allocations are watched. One at a time on a thread.
class WatchedData {
public:
    WatchedData() : mem_(newWatchedMem()), data_(orRanOut(exif_data_new_mem(mem_.get()))) {}
    ExifData* get() const { return data_.get(); }
    ExifMem* mem() const { return mem_.get(); }
    // Throws std::bad_alloc when libexif could not allocate something since it was made.
    void checkWhole() const {
        if (exifRanOut) throw std::bad_alloc();
    }

private:
    // Declared before the data, because members are made in this order and the data is created
    // from this allocator.
    Held<ExifMem> mem_;
    Held<ExifData> data_;
};

// Collects entries in one block, then saves it. The pointers that add returns lead into entries
// owned by the block, so they must be filled before save and not used after the Builder is gone.
class Builder {
public:
    Builder() {
        exif_data_set_data_type(data_.get(), EXIF_DATA_TYPE_COMPRESSED);
        exif_data_set_byte_order(data_.get(), kOrder);
    }

    // Makes an entry with room for `components` values and returns its bytes for the caller to
    // fill. Three rationals, for instance, take 3 * 8 = 24 bytes.
    unsigned char* add(ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned components) {
        const Held<ExifEntry> e(orRanOut(exif_entry_new_mem(data_.mem())));
        std::size_t size = exif_format_get_size(format) * components;
        // The entry releases its data through its own ExifMem, so the bytes must come from that
        // same one.
        e->data = orRanOut(static_cast<unsigned char*>(exif_mem_alloc(data_.mem(), static_cast<ExifLong>(size))));
        e->size = static_cast<unsigned>(size);
        e->tag = tag;
        e->format = format;
        e->components = components;
        // The tag must be set by now, as the IFD uses it to look for a duplicate. On success the
        // IFD takes its own reference and sets the entry's parent; on failure it reports nothing.
        exif_content_add_entry(data_.get()->ifd[ifd], e.get());
        // Each tag is added once: an entry left without its IFD found no room in it.
        if (!e->parent) throw std::bad_alloc();
        return e->data;  // the IFD holds the entry now
    }

    void addValue(const TagInfo& info, const ExifValue& value) {
        if (info.kind == Kind::ascii) {
            auto* text = std::get_if<std::string>(&value);
            if (!text) return;
            // The text ends at its first NUL, since a reader would stop there. The terminator
            // counts as a component: "ab" is written as 3 bytes.
            std::string s = text->substr(0, std::min(text->find('\0'), text->size()));
            unsigned char* d = add(EXIF_IFD_EXIF, info.tag, EXIF_FORMAT_ASCII, static_cast<unsigned>(s.size() + 1));
            std::memcpy(d, s.c_str(), s.size() + 1);
            return;
        }
        std::vector<double> numbers = numbersOf(value);
        // An entry with no numbers, or with more than 1024, is left out without an error.
        if (numbers.empty() || numbers.size() > 1024) return;
        // Every number is checked before it becomes an integer; one bad number skips the entry.
        std::vector<std::pair<std::int64_t, std::int64_t>> parts;
        for (double n : numbers) {
            std::optional<std::pair<std::int64_t, std::int64_t>> p;
            switch (info.kind) {
                case Kind::shortValue:
                    // The range is tested before rounding, so llround gets only values it can
                    // hold. A fraction is rounded, halves upwards: 2.5 is stored as 3.
                    if (std::isfinite(n) && n >= 0 && n <= 65535) p = std::make_pair(std::llround(n), std::int64_t{1});
                    break;
                case Kind::longValue:
                    if (std::isfinite(n) && n >= 0 && n <= 4294967295.0) p = std::make_pair(std::llround(n), std::int64_t{1});
                    break;
                case Kind::rational:
                    // The comparison is false for NaN and for negative numbers, so neither reaches
                    // the unsigned field.
                    if (n >= 0) p = fraction(n, 4294967295LL);
                    break;
                case Kind::signedRational: p = fraction(n, 2147483647LL); break;
                case Kind::ascii: break;
            }
            if (!p) return;
            parts.push_back(*p);
        }
        // The numbers have all passed by now, so an entry enters the IFD only when it can be
        // filled completely.
        auto count = static_cast<unsigned>(parts.size());
        switch (info.kind) {
            case Kind::shortValue: {
                unsigned char* d = add(EXIF_IFD_EXIF, info.tag, EXIF_FORMAT_SHORT, count);
                // The steps through the data match the format sizes: 2 bytes for a short, 4 for a
                // long and 8 for a rational, which is two longs.
                for (unsigned i = 0; i < count; ++i) exif_set_short(d + 2 * i, kOrder, static_cast<ExifShort>(parts[i].first));
                break;
            }
            case Kind::longValue: {
                unsigned char* d = add(EXIF_IFD_EXIF, info.tag, EXIF_FORMAT_LONG, count);
                for (unsigned i = 0; i < count; ++i) exif_set_long(d + 4 * i, kOrder, static_cast<ExifLong>(parts[i].first));
                break;
            }
            case Kind::rational: {
                unsigned char* d = add(EXIF_IFD_EXIF, info.tag, EXIF_FORMAT_RATIONAL, count);
                for (unsigned i = 0; i < count; ++i) {
                    exif_set_rational(d + 8 * i, kOrder,
                                      {static_cast<ExifLong>(parts[i].first), static_cast<ExifLong>(parts[i].second)});
                }
                break;
            }
            case Kind::signedRational: {
                unsigned char* d = add(EXIF_IFD_EXIF, info.tag, EXIF_FORMAT_SRATIONAL, count);
                for (unsigned i = 0; i < count; ++i) {
                    exif_set_srational(d + 8 * i, kOrder,
                                       {static_cast<ExifSLong>(parts[i].first), static_cast<ExifSLong>(parts[i].second)});
                }
                break;
            }
            case Kind::ascii: break;
        }
    }

    std::vector<std::uint8_t> save() {
        unsigned char* bytes = nullptr;
        unsigned int length = 0;
        exif_data_save_data(data_.get(), &bytes, &length);
        const auto release = [this](unsigned char* saved) { exif_mem_free(data_.mem(), saved); };
        // Takes over the bytes before the checks below, so they are released even if one throws or
        // the copy runs out of memory. They go back through the allocator libexif took them from.
        const std::unique_ptr<unsigned char, decltype(release)> saved(bytes, release);
        data_.checkWhole();
        // No bytes without a noted failure is treated as running out too, so an empty result from
        // build means only that there was no metadata.
        if (!bytes || length == 0) throw std::bad_alloc();
        return std::vector<std::uint8_t>(bytes, bytes + length);
    }

private:
    WatchedData data_;
};

}  // namespace

std::vector<std::uint8_t> ExifBlock::build(const JpegMetadata& metadata) {
    // A dictionary that is present but empty still gives a block, holding just the version tag.
    if (!metadata.orientation && !metadata.exif) return {};
    Builder builder;
    if (metadata.orientation) {
        unsigned char* d = builder.add(EXIF_IFD_0, EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT, 1);
        exif_set_short(d, kOrder, static_cast<ExifShort>(*metadata.orientation));
    }
    if (metadata.exif) {
        unsigned char* version = builder.add(EXIF_IFD_EXIF, EXIF_TAG_EXIF_VERSION, EXIF_FORMAT_UNDEFINED, 4);
        std::memcpy(version, "0232", 4);
        for (const TagInfo& info : kTags) {
            auto it = metadata.exif->find(info.key);
            if (it != metadata.exif->end()) builder.addValue(info, it->second);
        }
    }
    auto block = builder.save();
    // A JPEG segment holds at most 65533 bytes after its length field.
    if (block.size() > 65533) raise(GraphicsError::encodingFailed, "EXIF block too large");
    return block;
}

JpegMetadata ExifBlock::read(std::span<const std::uint8_t> jpeg) {
    JpegMetadata out;
    const WatchedData loaded;
    ExifData* data = loaded.get();
    // Read what is there, without the "fixes" that add default entries.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // The option has to be cleared before this call, because the fixes are applied at the end of
    // loading. Without an EXIF block the IFDs stay empty and the result has neither field set.
    exif_data_load_data(data, jpeg.data(), static_cast<unsigned>(jpeg.size()));
    loaded.checkWhole();  // a block read in part is not what the file holds
    ExifByteOrder order = exif_data_get_byte_order(data);
    ExifContent* ifd0 = data->ifd[EXIF_IFD_0];
    ExifContent* exif = data->ifd[EXIF_IFD_EXIF];
    // Format and size are checked first, so the two bytes read below are there even when the file
    // is malformed.
    if (ExifEntry* e = exif_content_get_entry(ifd0, EXIF_TAG_ORIENTATION);
        e && e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->size >= 2) {
        ExifShort v = exif_get_short(e->data, order);
        // A number outside 1 to 8 leaves the orientation absent, so the cast always gives a named
        // enumerator.
        if (v >= 1 && v <= 8) out.orientation = static_cast<ImageOrientation>(v);
    }
    // An IFD with entries but none from the table gives an empty dictionary, not an absent one.
    if (exif && exif->count > 0) {
        ExifDictionary dict;
        for (const TagInfo& info : kTags) {
            ExifEntry* e = exif_content_get_entry(exif, info.tag);
            if (!e || !e->data) continue;
            if (e->format == EXIF_FORMAT_ASCII) {
                // Built with the stored size because the file need not end the text with a NUL.
                // What follows the first NUL is dropped.
                std::string s(reinterpret_cast<const char*>(e->data), e->size);
                dict[info.key] = s.substr(0, s.find('\0'));
                continue;
            }
            std::vector<double> numbers;
            unsigned size = exif_format_get_size(e->format);
            // Skips unknown formats and entries that claim more components than their data holds.
            // The product is widened so that a huge count does not wrap round in 32 bits and pass.
            if (size == 0 || static_cast<std::size_t>(size) * e->components > e->size) continue;
            for (unsigned i = 0; i < e->components; ++i) {
                const unsigned char* p = e->data + static_cast<std::size_t>(size) * i;
                switch (e->format) {
                    case EXIF_FORMAT_SHORT: numbers.push_back(exif_get_short(p, order)); break;
                    case EXIF_FORMAT_LONG: numbers.push_back(exif_get_long(p, order)); break;
                    case EXIF_FORMAT_RATIONAL: {
                        ExifRational r = exif_get_rational(p, order);
                        // A zero denominator has no value, so that component is dropped; a lone
                        // 0/0 leaves no numbers and the key is left out.
                        if (r.denominator != 0) numbers.push_back(static_cast<double>(r.numerator) / r.denominator);
                        break;
                    }
                    case EXIF_FORMAT_SRATIONAL: {
                        ExifSRational r = exif_get_srational(p, order);
                        if (r.denominator != 0) numbers.push_back(static_cast<double>(r.numerator) / r.denominator);
                        break;
                    }
                    // Other formats, such as raw bytes, add no numbers, so their key is left out
                    // as well.
                    default: break;
                }
            }
            if (numbers.empty()) continue;
            // One ISO value of 100 stays an array because of its table row, while one focal length
            // becomes a plain number. Several components give an array for any tag.
            if (numbers.size() == 1 && !info.alwaysArray) {
                dict[info.key] = numbers.front();
            } else {
                dict[info.key] = numbers;
            }
        }
        out.exif = std::move(dict);
    }
    return out;
}

}  // namespace platform
