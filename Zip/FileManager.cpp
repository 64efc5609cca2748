/*
 * Packs a file or directory tree into a new archive, unpacks an archive to disk, and translates
 * between file status and archive attributes. Packing reads the status of the items up front,
 * builds their progress objects and hands the whole list to Archive::addItems. Unpacking walks the
 * entries in order and checks name, containment and links on the way before Archive::extract runs;
 * afterwards it checks that iteration really reached the end. Items are examined with lstat, so a
 * symbolic link is handled as itself and not as its target.
 */
#include "Zip/FileManager.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "Zip/DOSDateTime.hpp"

namespace ovrix {

namespace {
using platform::FileError;
using platform::FileErrorCode;

// Shared by the whole process and null until set. Being atomic, it can be set on one thread while
// zipItem loads it on another.
std::atomic<FileManager::DestinationCheckedHook> destinationCheckedHook{nullptr};

// The result of lstat is dropped, so a missing item is not reported here; callers that have to
// tell ask itemExists first.
struct stat statusOf(const platform::URL& url) {
    struct stat status {};
    lstat(url.path().c_str(), &status);
    return status;
}

// A symbolic link gets the file default.
std::uint16_t defaultPermissions(Entry::EntryType type) {
    return type == Entry::EntryType::directory ? defaultDirectoryPermissions : defaultFilePermissions;
}

// Refuses a destination that would be reached through a symbolic link below the root (the item
// itself too when it is a directory, which extraction would otherwise accept as existing).
void refuseLinksOnTheWay(const platform::URL& root, const platform::URL& destination, bool includingItself) {
    // The destination has to be standardized and below the root already. For root "/tmp/out" and
    // destination "/tmp/out/a/b" the scan starts at index 9, the "a", and looks at "/tmp/out/a",
    // then perhaps the item itself. The root and the directories above it are not examined, so
    // they may be links. The root "/" already ends in its slash, hence the start at 1.
    const std::string rootPath = root.standardized().path();
    const std::string path = destination.path();
    std::size_t position = rootPath == "/" ? 1 : rootPath.size() + 1;
    while (position <= path.size()) {
        std::size_t next = path.find('/', position);
        if (next == std::string::npos) next = path.size();
        if (next == path.size() && !includingItself) return;
        const std::string prefix = path.substr(0, next);
        struct stat status {};
        if (lstat(prefix.c_str(), &status) != 0) return;  // nothing further exists yet
        if (S_ISLNK(status.st_mode)) throw FileError(FileErrorCode::fileReadInvalidFileName, path);
        position = next + 1;
    }
}

// A name rooted elsewhere ("/x", "\\server\x", "C:\x", "C:/x") is refused rather than re-rooted
// below the destination: whoever made the archive meant another place.
bool isAbsoluteEntryName(std::string_view name) {
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return true;
    // Just the letter and the colon count, so "C:x" without a slash is refused as well, while
    // "1:x" passes.
    const char drive = name.size() >= 2 && name[1] == ':' ? name[0] : '\0';
    return (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
}

// Fewer entries read than the end records declare, or a further record where the declared ones end,
// means part of the archive was never reached: it is damaged, not smaller.
void refuseUnreadEntries(const Archive& archive, const Archive::Iterator& entries, std::uint64_t entriesRead) {
    std::uint64_t declared = archive.totalNumberOfEntriesInCentralDirectory();
    // With ZIP64 records the 16-bit count still binds unless it only marks the ZIP64 form.
    const std::uint16_t plainCount = archive.endOfCentralDirectoryRecord().totalNumberOfEntriesInCentralDirectory;
    // The larger count binds: a total of 3 with a plain count of 5 requires 5 entries. 0xFFFF is
    // left out because it cannot be told from the marker.
    if (plainCount != 0xFFFF) declared = std::max<std::uint64_t>(declared, plainCount);
    if (entriesRead < declared) {
        platform::raise(ArchiveError::invalidCentralDirectoryEntryCount,
                        std::to_string(entriesRead) + " of " + std::to_string(declared) + " entries readable");
    }
    // Tries to decode one more record at the position iteration has reached. Behind the last
    // record other bytes are expected, which decode turns down by their signature.
    if (Data::readStruct<CentralDirectoryStructure>(archive.archiveFile(), entries.position())) {
        platform::raise(ArchiveError::invalidCentralDirectoryEntryCount,
                        "more than the " + std::to_string(declared) + " entries declared");
    }
}
}  // namespace

// Creates a new archive and refuses to replace anything: a dangling link at the destination also
// counts as existing, because itemExists does not follow links.
void FileManager::zipItem(const platform::URL& source, const platform::URL& destination, bool shouldKeepParent,
                          CompressionMethod compressionMethod, std::shared_ptr<platform::Progress> progress,
                          mode_t archivePermissions) {
    if (!itemExists(source)) throw FileError(FileErrorCode::fileReadNoSuchFile, source.path());
    if (itemExists(destination)) throw FileError(FileErrorCode::fileWriteFileExists, destination.path());
    // Called between the check and the creation of the archive, the moment at which something else
    // could appear at the destination.
    if (const auto hook = destinationCheckedHook.load()) hook(destination);
    // A failure from here on leaves what was written (the entries added before it, readable), and
    // removes nothing: whatever stands at the destination may be another's, made since the check.
    std::string whyNot;
    auto archive = Archive::make(destination, Archive::AccessMode::create, std::nullopt, archivePermissions, &whyNot);
    if (!archive) platform::raise(ArchiveError::unwritableArchive, whyNot);
    packItems(*archive, source, shouldKeepParent, compressionMethod, progress);
    // Closing writes nothing further (every add ends with a checked flush), but its failure still means
    // the archive did not reach the disk whole.
    std::FILE* file = archive->archiveFile_;
    // Taking the handle out first leaves the archive without a file when it is destroyed, so the
    // close happens here, once, and its result can be checked.
    archive->archiveFile_ = nullptr;
    archive.reset();
    if (file && std::fclose(file) != 0) platform::raise(DataError::unwritableFile);
}

// Null turns the hook off. A zipItem call loads it once, after its destination check.
void FileManager::setDestinationCheckedHook(DestinationCheckedHook hook) { destinationCheckedHook.store(hook); }

// Collects the complete list before anything is added, because the total for progress depends on
// all the items. A directory contributes everything below it; a file or link makes a list of one.
void FileManager::packItems(Archive& archive, const platform::URL& source, bool shouldKeepParent,
                            CompressionMethod compressionMethod, const std::shared_ptr<platform::Progress>& progress) {
    // One lstat per item serves its progress total and its entry.
    const auto item = [&](std::string entryPath, const platform::URL& url) {
        Archive::PackedItem packed;
        packed.entryPath = std::move(entryPath);
        packed.itemPath = url.path();
        // A failure is not thrown here: the item stays in the list and carries its errno to
        // addItems. The value has to be saved at once, before another call can change it.
        if (lstat(packed.itemPath.c_str(), &packed.status) != 0) packed.statusError = errno;
        if (progress) {
            std::int64_t total = -1;
            if (packed.statusError == 0) {
                // A directory has no content bytes to count, so it gets a fixed number of units;
                // other items count st_size.
                total = Entry::entryType(static_cast<std::uint16_t>(packed.status.st_mode)) ==
                                Entry::EntryType::directory
                            ? defaultDirectoryUnitCount
                            : packed.status.st_size;
            }
            packed.progress = platform::Progress::withTotalUnitCount(total);
        }
        return packed;
    };
    std::vector<Archive::PackedItem> items;
    if (typeForItem(source) == Entry::EntryType::directory) {
        std::vector<std::string> paths = platform::FileManager::defaultManager().subpathsOfDirectory(source.path());
        // The empty path stands for the source directory itself. For a source named "docs" it
        // becomes the entry "docs/", placed after the subpaths, while "a.txt" becomes
        // "docs/a.txt".
        if (shouldKeepParent) paths.emplace_back();
        const std::string prefix = source.lastPathComponent();
        items.reserve(paths.size());
        for (const auto& path : paths) {
            items.push_back(item(shouldKeepParent ? prefix + "/" + path : path, source.appendingPathComponent(path)));
        }
        if (progress) {
            // Each child is worth as many parent units as it has of its own, so items of 100 and
            // 300 bytes give a total of 400 and move the parent in step with the bytes. The total
            // is set before the children are attached.
            std::int64_t total = 0;
            for (const auto& packed : items) total += packed.progress->totalUnitCount();
            progress->setTotalUnitCount(total);
            for (const auto& packed : items) progress->addChild(packed.progress, packed.progress->totalUnitCount());
        }
    } else {
        // shouldKeepParent plays no part here: the entry is named by the last path component
        // alone.
        items.push_back(item(source.lastPathComponent(), source));
        // A single item reports straight to the caller's progress.
        if (progress) {
            // The total has to be taken from the item's own progress before the next line replaces
            // that object.
            progress->setTotalUnitCount(items.front().progress->totalUnitCount());
            items.front().progress = progress;
        }
    }
    archive.addItems(items, compressionMethod);
}

// Unpacks in the order of the central directory and stops at the first failure; nothing here
// removes what earlier entries have written. Existing items are not checked for at this level,
// that is left to Archive::extract.
void FileManager::unzipItem(const platform::URL& source, const platform::URL& destination, bool skipCRC32,
                            std::shared_ptr<platform::Progress> progress,
                            std::optional<TextEncoding> preferredEncoding) {
    if (!itemExists(source)) throw FileError(FileErrorCode::fileReadNoSuchFile, source.path());
    auto archive = Archive::make(source, Archive::AccessMode::read, preferredEncoding);
    if (!archive) platform::raise(ArchiveError::unreadableArchive);
    if (progress) {
        std::int64_t total = 0;
        // A separate pass over all entries, made when progress is wanted, since the total has to
        // be known before the first child is attached.
        for (const Entry& entry : *archive) total += archive->totalUnitCountForReading(entry);
        progress->setTotalUnitCount(total);
    }
    // Standardized in the same way as the targets below, so that their paths can be compared as
    // text.
    const platform::URL root = platform::URL::fileURL(destination.path(), true).standardized();
    // Iteration ends quietly at the first record it cannot read; what it did not reach is checked after.
    Archive::Iterator entries = archive->makeIterator();
    std::uint64_t entriesRead = 0;
    while (const std::optional<Entry> next = entries.next()) {
        ++entriesRead;
        const Entry& entry = *next;
        const std::string path = preferredEncoding ? entry.path(*preferredEncoding) : entry.path();
        // Looks at the name as stored: once joined to the destination, its leading slash or drive
        // would no longer stand at the front.
        if (isAbsoluteEntryName(path)) throw FileError(FileErrorCode::fileReadInvalidFileName, path);
        const platform::URL target = destination.appendingPathComponent(path).standardized();
        // Standardizing resolves "..", so "a/../../x" ends outside the destination and is refused,
        // while "a/../x" stays inside. A NUL byte would end the path early in C calls, which would
        // then act on another name than the one checked.
        if (path.find('\0') != std::string::npos || !isContained(target, destination)) {
            throw FileError(FileErrorCode::fileReadInvalidFileName, target.path());
        }
        // The destination directory's own attributes are not the archive's to change.
        if (entry.type() == Entry::EntryType::directory && target.path() == root.path()) continue;
        // Repeated for each entry because an earlier one may have created the link: a link "a"
        // followed by a file "a/b" would otherwise be written through "a".
        refuseLinksOnTheWay(root, target, entry.type() == Entry::EntryType::directory);
        std::shared_ptr<platform::Progress> child;
        if (progress) {
            child = archive->makeProgressForReading(entry);
            progress->addChild(child, child->totalUnitCount());
        }
        const std::uint32_t checksum =
            archive->extract(entry, target, root, defaultReadChunkSize, skipCRC32, child);
        // The checksum is known once extract has returned, so a mismatch stops the run after that
        // entry was processed, not before. With skipCRC32 the result is ignored.
        if (!skipCRC32 && checksum != entry.checksum()) platform::raise(ArchiveError::invalidCRC32);
    }
    // An encrypted entry's data is not its content: like a method we cannot decode, nothing is written.
    if (entries.endedAtEncryptedEntry()) {
        // The encrypted entry itself was not counted, hence the + 1: after two entries read, the
        // message names entry 3.
        platform::raise(ArchiveError::invalidCompressionMethod,
                        "entry " + std::to_string(entriesRead + 1) + " is encrypted");
    }
    // Comes last because an encrypted entry also leaves the count short, and that case has its own
    // error above.
    refuseUnreadEntries(*archive, entries, entriesRead);
}

// True for a dangling link as well, since lstat does not follow it; false for a URL that is not a
// file URL.
bool FileManager::itemExists(const platform::URL& url) {
    struct stat status {};
    return url.isFileURL() && lstat(url.path().c_str(), &status) == 0;
}

// The existence check has to come first, because statusOf does not report a failure.
Entry::EntryType FileManager::typeForItem(const platform::URL& url) {
    if (!url.isFileURL() || !itemExists(url)) throw FileError(FileErrorCode::fileReadNoSuchFile, url.path());
    return Entry::entryType(static_cast<std::uint16_t>(statusOf(url).st_mode));
}

// For a symbolic link this is the length of the path it stores, not the size of the file it points
// to.
std::int64_t FileManager::fileSizeForItem(const platform::URL& url) {
    if (!itemExists(url)) throw FileError(FileErrorCode::fileReadNoSuchFile, url.path());
    const struct stat status = statusOf(url);
    if (status.st_size < 0) throw FileError(FileErrorCode::fileReadTooLarge, url.path());
    return status.st_size;
}

platform::Date FileManager::fileModificationDateTimeForItem(const platform::URL& url) {
    if (!itemExists(url)) throw FileError(FileErrorCode::fileReadNoSuchFile, url.path());
    return modificationDate(statusOf(url));
}

// Joins both parts into one double: 10 s and 500000000 ns give 10.5. For present-day times a
// double resolves roughly a quarter of a microsecond, so the last digits of the nanoseconds are
// lost.
platform::Date FileManager::modificationDate(const struct stat& status) noexcept {
    return platform::Date::fromTimeIntervalSince1970(static_cast<double>(status.st_mtim.tv_sec) +
                                                     static_cast<double>(status.st_mtim.tv_nsec) / 1000000000.0);
}

// Despite the name, the file-type bits are included: a regular file with 0644 gives 0100644.
// externalFileAttributesForEntry masks them off again.
std::uint16_t FileManager::permissionsForItem(const platform::URL& url) {
    return static_cast<std::uint16_t>(statusOf(url).st_mode);
}

// Puts a POSIX mode into the upper 16 bits, where permissions reads it back. A directory with 0755
// gives 040755, shifted to 0x41ED0000.
std::uint32_t FileManager::externalFileAttributesForEntry(Entry::EntryType type, std::uint16_t permissions) noexcept {
    std::uint32_t typeBits = S_IFREG;
    if (type == Entry::EntryType::directory) typeBits = S_IFDIR;
    if (type == Entry::EntryType::symlink) typeBits = S_IFLNK;
    // Only permission bits: another type's bits ORed in would name a different kind of item.
    return (typeBits | (permissions & 07777u)) << 16;
}

// The upper half is used as a mode just for unix and osx hosts: 0x81ED0000 gives 0755 there and
// the default for msdos. A mode without any permission bits counts as not given, so it also yields
// the default.
std::uint16_t FileManager::permissions(std::uint32_t externalFileAttributes, Entry::OSType osType,
                                       Entry::EntryType entryType) noexcept {
    if (osType == Entry::OSType::unix || osType == Entry::OSType::osx) {
        const auto mode = static_cast<std::uint16_t>(externalFileAttributes >> 16);
        const auto bits = static_cast<std::uint16_t>(mode & ~S_IFMT);
        if (bits != 0) return bits;
    }
    return defaultPermissions(entryType);
}

Entry::FileAttributes FileManager::attributes(const Entry& entry) {
    const Entry::EntryType type = entry.type();
    const CentralDirectoryStructure& record = entry.centralDirectoryStructure;
    Entry::FileAttributes attributes;
    attributes.posixPermissions = defaultPermissions(type);
    attributes.modificationDate = dateFromDOSDateTime({record.lastModFileDate, record.lastModFileTime});
    // The high byte of versionMadeBy is the host: 0x0315 >> 8 is 3, unix. A host that OSType does
    // not know, such as 7, keeps the default set above.
    if (auto host = fromRawValue<Entry::OSType>(record.versionMadeBy >> 8)) {
        attributes.posixPermissions = permissions(record.externalFileAttributes, *host, type);
    }
    return attributes;
}

Entry::FileAttributes Entry::fileAttributes() const { return FileManager::attributes(*this); }

void FileManager::transferAttributes(const Entry& entry, const platform::URL& url) {
    Entry::FileAttributes attributes = FileManager::attributes(entry);
    // Set-user-ID, set-group-ID and sticky bits from an archive are not restored.
    if (attributes.posixPermissions) *attributes.posixPermissions &= 0777;
    // A link takes the other branch, so that its attributes land on the link itself and not on its
    // target.
    setAttributes(attributes, url, entry.type() != Entry::EntryType::symlink);
}

// The two branches treat a missing attribute differently: when links are followed it is skipped,
// for a link itself it is an error.
void FileManager::setAttributes(const Entry::FileAttributes& attributes, const platform::URL& url,
                                bool traverseLink) {
    if (traverseLink) {
        const auto& files = platform::FileManager::defaultManager();
        if (attributes.posixPermissions) files.setPosixPermissions(url.path(), *attributes.posixPermissions);
        if (attributes.modificationDate) files.setModificationDate(url.path(), *attributes.modificationDate);
        return;
    }
    // Each attribute is checked just before its use, so a missing date throws after the
    // permissions have already been set.
    if (!attributes.posixPermissions) platform::raise(EntryError::missingPermissionsAttributeError);
    setSymlinkPermissions(*attributes.posixPermissions, url);
    if (!attributes.modificationDate) platform::raise(EntryError::missingModificationDateAttributeError);
    setSymlinkModificationDate(*attributes.modificationDate, url);
}

void FileManager::setSymlinkPermissions(std::uint16_t permissions, const platform::URL& url) {
    // This system cannot change a link's own mode bits (they play no part); that is not a failure.
    if (lchmod(url.path().c_str(), permissions) != 0 && errno != EOPNOTSUPP && errno != ENOTSUP) {
        throw posixError(errno, url.path());
    }
}

// Changes the link itself. lutimes sets access and modification time together, so the present
// access time is read first and passed back in.
void FileManager::setSymlinkModificationDate(platform::Date date, const platform::URL& url) {
    const std::string path = url.path();
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) throw posixError(errno, path);
    timeval times[2] = {makeTimeval(lastAccessDate(status).timeIntervalSince1970()),
                        makeTimeval(date.timeIntervalSince1970())};
    // The system wants microseconds in 0..999999.
    for (auto& time : times) {
        // A time before 1970 can split into negative microseconds. -1.25 s held as -1 s and
        // -250000 µs becomes -2 s and 750000 µs, the same moment.
        if (time.tv_usec < 0) {
            time.tv_usec += 1000000;
            time.tv_sec -= 1;
        }
    }
    if (lutimes(path.c_str(), times) != 0) throw posixError(errno, path);
}

// Works on the path without its last component: for "/out/a/b.txt" the directory is "/out/a".
void FileManager::createParentDirectoryStructure(const platform::URL& url) {
    platform::FileManager::defaultManager().createDirectory(url.deletingLastPathComponent().path(), true);
}

platform::PosixError FileManager::posixError(int errorNumber, const std::string& path) {
    return platform::PosixError(errorNumber, path);
}

bool isContained(const platform::URL& url, const platform::URL& directory) {
    const std::string base = platform::URL::fileURL(directory.path(), true).standardized().absoluteString();
    const std::string text = url.standardized().absoluteString();
    return text.starts_with(base);
}

// Prefers a replacement directory chosen for the archive's own path. If the archive has no file
// URL, or the request fails with a platform::Error, it falls back to a unique name below the
// temporary directory; that one is just named here, so the caller has to create it.
platform::URL temporaryReplacementDirectoryURL(const Archive& archive) {
    if (archive.url().isFileURL()) {
        try {
            return platform::URL::fileURL(
                platform::FileManager::defaultManager().itemReplacementDirectory(archive.url().path()), true);
        } catch (const platform::Error&) {
        }
    }
    return platform::URL::fileURL(platform::FileManager::defaultManager().temporaryDirectory(), true)
        .appendingPathComponent(platform::ProcessInfo::globallyUniqueString(), true);
}

}  // namespace ovrix
