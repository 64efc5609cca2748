#include "core/CameraKit/FileManagement/Archiver.hpp"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "Zip/ArchiveError.hpp"
#include "Zip/Data.hpp"
#include "Zip/FileManager.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/UUID.hpp"

namespace ovrix {
namespace {

// The archive code says what the system answered, not which file it was writing: the archive's path
// goes with it, as with every other error about a file.
template <typename Code>
platform::TypedError<Code> namingTheArchive(const platform::TypedError<Code>& error, const platform::URL& destination) {
    std::string_view reason = error.what();
    const std::string plain = std::string(describe(error.code())) + ": ";
    reason = reason.starts_with(plain) ? reason.substr(plain.size()) : std::string_view();
    return platform::TypedError<Code>(
        error.code(), reason.empty() ? destination.path() : std::string(reason) + ": " + destination.path());
}

platform::URL pack(const platform::URL& directory, const std::string& name) {
    const auto& files = platform::FileManager::defaultManager();
    const auto parent = directory.deletingLastPathComponent();
    const auto destination = Archiver::destination(directory, name);
    if (!FileManager::itemExists(directory)) {
        throw platform::FileError(platform::FileErrorCode::fileReadNoSuchFile, directory.path());
    }
    if (FileManager::itemExists(destination)) {
        throw platform::FileError(platform::FileErrorCode::fileWriteFileExists, destination.path());
    }
    const auto partial = parent.appendingPathComponent("." + name + ".zip." + platform::UUID().uuidString() + ".partial");
    const auto removePartial = [&] {
        try {
            if (FileManager::itemExists(partial)) files.removeItem(partial.path());
        } catch (const platform::Error&) {
            // The first failure is the one worth reporting.
        }
    };
    try {
        // Private from its first byte: whoever opened it while it grew would keep reading after a chmod.
        FileManager::zipItem(directory, partial, false, CompressionMethod::none, nullptr, 0600);
        files.moveItem(partial.path(), destination.path());
    } catch (const platform::TypedError<DataError>& error) {
        removePartial();
        throw namingTheArchive(error, destination);
    } catch (const platform::TypedError<ArchiveError>& error) {
        removePartial();
        throw namingTheArchive(error, destination);
    } catch (...) {
        removePartial();
        throw;
    }
    return destination;
}

}  // namespace

struct ArchiveTask::State {
    mutable std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::optional<platform::URL> url;
    std::exception_ptr error;
};

platform::URL ArchiveTask::get() const {
    std::unique_lock lock(state_->mutex);
    state_->finished.wait(lock, [this] { return state_->done; });
    // Taken out, not copied: a copy could run out of memory with the archive complete.
    if (state_->url) return std::move(*state_->url);
    // Taken out, so the error ends its life on this thread.
    auto error = std::move(state_->error);
    lock.unlock();
    std::rethrow_exception(error);
}

bool ArchiveTask::isDone() const {
    std::lock_guard lock(state_->mutex);
    return state_->done;
}

platform::URL Archiver::destination(const platform::URL& directory, const std::string& name) {
    return directory.deletingLastPathComponent().appendingPathComponent(name + ".zip");
}

ArchiveTask Archiver::archive(const platform::URL& directory, const std::string& name) const {
    auto state = std::make_shared<ArchiveTask::State>();
    platform::DispatchQueue::global(platform::QualityOfService::background).async([state, directory, name] {
        std::optional<platform::URL> url;
        std::exception_ptr error;
        try {
            url = pack(directory, name);
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(state->mutex);
            state->url = std::move(url);
            state->error = std::move(error);
            state->done = true;
        }
        state->finished.notify_all();
    });
    return ArchiveTask(std::move(state));
}

}  // namespace ovrix
