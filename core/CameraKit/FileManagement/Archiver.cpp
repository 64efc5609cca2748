#include "core/CameraKit/FileManagement/Archiver.hpp"

#include <memory>

#include "Zip/FileManager.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/UUID.hpp"

namespace ovrix {
namespace {

platform::URL pack(const platform::URL& directory, const std::string& name) {
    const auto& files = platform::FileManager::defaultManager();
    const auto parent = directory.deletingLastPathComponent();
    const auto destination = parent.appendingPathComponent(name + ".zip");
    if (!FileManager::itemExists(directory)) {
        throw platform::FileError(platform::FileErrorCode::fileReadNoSuchFile, directory.path());
    }
    if (FileManager::itemExists(destination)) {
        throw platform::FileError(platform::FileErrorCode::fileWriteFileExists, destination.path());
    }
    const auto partial = parent.appendingPathComponent("." + name + ".zip." + platform::UUID().uuidString() + ".partial");
    try {
        FileManager::zipItem(directory, partial, false, CompressionMethod::none);
        files.setPosixPermissions(partial.path(), 0600);
        files.moveItem(partial.path(), destination.path());
    } catch (...) {
        try {
            if (FileManager::itemExists(partial)) files.removeItem(partial.path());
        } catch (const platform::Error&) {
            // The first failure is the one worth reporting.
        }
        throw;
    }
    return destination;
}

}  // namespace

platform::Task<platform::URL> Archiver::archive(const platform::URL& directory, const std::string& name) const {
    using Outcome = platform::Result<platform::URL>;
    auto state = std::make_shared<platform::Task<platform::URL>::State>();
    platform::DispatchQueue::global(platform::QualityOfService::background).async([state, directory, name] {
        try {
            state->finish(Outcome::success(pack(directory, name)), state);
        } catch (...) {
            state->finish(Outcome::failure(std::current_exception()), state);
        }
    });
    return platform::Task<platform::URL>(std::move(state));
}

}  // namespace ovrix
