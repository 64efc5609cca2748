/*
 * Builds the two texts of a scene-loading error: a fixed phrase for each code, and a detail line
 * that joins file, field and reason with colons, leaving out empty parts.
 */
#include "platform/sim/SceneFileError.hpp"

namespace platform::sim {
namespace {

std::string detailFor(const std::string& file, const std::string& field, const std::string& detail) {
    std::string text = file;
    if (!field.empty()) text += ": " + field;
    if (!detail.empty()) text += ": " + detail;
    return text;
}

}  // namespace

std::string_view describe(SceneError error) {
    switch (error) {
        case SceneError::unreadableFile: return "scene file cannot be read";
        case SceneError::invalidJSON: return "scene file is not valid JSON";
        case SceneError::invalidField: return "scene file has an invalid field";
    }
    return "scene error";
}

// The base is initialised before the members, so detailFor reads file and field before the moves
// empty them.
SceneFileError::SceneFileError(SceneError code, std::string file, std::string field, const std::string& detail)
    : TypedError(code, detailFor(file, field, detail)), file_(std::move(file)), field_(std::move(field)) {}

}  // namespace platform::sim
