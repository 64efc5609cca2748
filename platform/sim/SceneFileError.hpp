#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Export.hpp"

namespace platform::sim {

enum class SceneError {
    unreadableFile,
    invalidJSON,
    invalidField,
};

OVRIX_API std::string_view describe(SceneError error);

// A scene that cannot be read: the file (or the source name given for text) and the field at fault,
// as a path like "people[0].keyframes[2].height" (empty when the whole text is at fault).
class OVRIX_API SceneFileError : public platform::TypedError<SceneError> {
public:
    SceneFileError(SceneError code, std::string file, std::string field, const std::string& detail);
    const std::string& file() const noexcept { return file_; }
    const std::string& field() const noexcept { return field_; }

private:
    std::string file_;
    std::string field_;
};

}  // namespace platform::sim
