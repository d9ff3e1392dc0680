// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/binary_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/file_handle.h"
#include "platform/io_error.h"
#include "platform/temporary_file_guard.h"

namespace glimmerly {
namespace {

// Wraps file descriptors in owning classes with positioned reads and writes, and turns short reads
// into errors where a full range is required. Small reads of an InputFile are served from one
// cached block, and small writes of an OutputFile gather in a buffer until flush sends them out.
// UpdateFile and ScratchFile go straight to the descriptor, so their reads see earlier writes.
// Destructors close what is still open without flushing, so an OutputFile must be ended with close
// or syncAndClose for its last bytes to arrive.
constexpr std::size_t kBlock = 65536;

using file_handle::Access;

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path), fd_(file_handle::OpenRegular(path, Access::Read)) {}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        file_handle::CloseQuietly(fd_);
}

// Succeeds only when the whole range lies in the cached block; a partial overlap counts as a miss.
bool InputFile::fromCache(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    const auto end = offset + static_cast<std::int64_t>(buf.size());
    const auto cacheEnd = cacheStart_ + static_cast<std::int64_t>(cacheLength_);
    if (offset < cacheStart_ || end > cacheEnd)
        return false;
    std::memcpy(buf.data(), cache_.get() + (offset - cacheStart_), buf.size());
    return true;
}

void InputFile::readAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    if (readSomeAt(offset, buf) != buf.size())
        throw IoError::readBeyondEnd(path_);
}

std::size_t InputFile::readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    // Ranges above 32768 bytes bypass the cache. What remains is at most half a block, so one
    // block can hold it whole.
    if (buf.empty() || offset < 0 || buf.size() > kBlock / 2)
        return file_handle::ReadSomeAt(fd_, path_, offset, buf);
    if (fromCache(offset, buf))
        return buf.size();
    // Read the block ahead of a forward reader, or the one behind a backward one.
    const auto need = static_cast<std::int64_t>(buf.size());
    const bool backward = offset < lastMiss_;
    lastMiss_ = offset;
    // Going backward, the block ends where the wanted range ends: 640 bytes at 200000 load from
    // 135104 up to 200640. Near the start of the file it is clamped to 0.
    cacheStart_ = backward ? std::max<std::int64_t>(0, offset + need - static_cast<std::int64_t>(kBlock)) : offset;
    if (!cache_)
        cache_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBlock);
    // cacheStart_ has already moved, so keeping the old length would pass off old bytes as
    // belonging to the new place.
    cacheLength_ = 0;  // stays empty if the read below fails
    cacheLength_ = file_handle::ReadSomeAt(fd_, path_, cacheStart_, std::span(cache_.get(), kBlock));
    if (fromCache(offset, buf))
        return buf.size();
    // The file ends inside the wanted range: hand out what there is.
    const auto have = std::max<std::int64_t>(0, cacheStart_ + static_cast<std::int64_t>(cacheLength_) - offset);
    const auto n = static_cast<std::size_t>(std::min(have, need));
    if (n > 0)
        std::memcpy(buf.data(), cache_.get() + (offset - cacheStart_), n);
    return n;
}

std::int64_t InputFile::size() const { return file_handle::Size(fd_, path_); }

void InputFile::close() { file_handle::Close(fd_, path_); }

OutputFile::OutputFile(const std::string& path, bool exclusive)
    : path_(path), fd_(file_handle::OpenForWriting(path, exclusive))
{
}

// Failure comes back as an empty optional with the cause in err, so the caller can react without
// catching an exception.
std::optional<OutputFile> OutputFile::createNew(const std::string& path, int& err)
{
    const int fd = file_handle::CreateNew(path, err);
    if (fd < 0)
        return std::nullopt;
    return OutputFile(path, fd);
}

// The file has no name of its own, so shownPath stands in for it in error messages.
std::optional<OutputFile> OutputFile::createUnnamed(const std::string& folder, const std::string& shownPath, int& err)
{
    const int fd = file_handle::CreateUnnamed(folder, err);
    if (fd < 0)
        return std::nullopt;
    return OutputFile(shownPath, fd);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), position_(other.position_), buffer_(std::move(other.buffer_)),
      base_(other.base_), lo_(other.lo_), hi_(other.hi_)
{
    // Without this, both objects would close the same descriptor.
    other.fd_ = -1;
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        file_handle::CloseQuietly(fd_);
}

void OutputFile::write(std::span<const std::uint8_t> bytes)
{
    // Only write moves position_; a direct writeAt leaves it where it was. If the write throws,
    // the position has not advanced.
    writeAt(position_, bytes);
    position_ += static_cast<std::int64_t>(bytes.size());
}

void OutputFile::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    const auto n = static_cast<std::int64_t>(bytes.size());
    if (bytes.size() > kBlock) {
        // Pending bytes go out first, so that where the two overlap the later write wins.
        flush();
        file_handle::WriteAllAt(fd_, path_, offset, bytes);
        return;
    }
    // The pending bytes grow at either end while the writes touch them and
    // stay inside the buffer; anything else starts a new run in its middle.
    const auto lo = base_ + static_cast<std::int64_t>(lo_);
    const auto hi = base_ + static_cast<std::int64_t>(hi_);
    // A gap is not allowed, since flush writes everything from lo_ to hi_ and would send bytes
    // nobody supplied. With 1000 to 1320 pending, a write of 680 to 1000 still joins, which suits
    // rows written from last to first.
    const bool touches = lo_ < hi_ && offset <= hi && offset + n >= lo;
    const bool fits = offset >= base_ && offset + n <= base_ + static_cast<std::int64_t>(buffer_.size());
    if (!touches || !fits) {
        flush();
        buffer_.resize(2 * kBlock);
        // The run starts at 65536 in a buffer of 131072, leaving room to grow both ways; even a
        // full block fits. For small offsets base_ is negative, which is harmless because only
        // offset - base_ is used as an index.
        base_ = offset - static_cast<std::int64_t>(kBlock);
    }
    const auto at = static_cast<std::size_t>(offset - base_);
    std::memcpy(buffer_.data() + at, bytes.data(), bytes.size());
    if (lo_ == hi_) {
        lo_ = at;
        hi_ = at + bytes.size();
    } else {
        lo_ = std::min(lo_, at);
        hi_ = std::max(hi_, at + bytes.size());
    }
}

void OutputFile::flush()
{
    if (lo_ == hi_)
        return;
    const auto start = base_ + static_cast<std::int64_t>(lo_);
    const std::span<const std::uint8_t> pending(buffer_.data() + lo_, hi_ - lo_);
    // Cleared before the write, so a failed run is not sent again by a later flush. The span still
    // points at the bytes in buffer_.
    lo_ = hi_ = 0;
    file_handle::WriteAllAt(fd_, path_, start, pending);
}

void OutputFile::syncAndClose()
{
    // Syncing before the flush would leave the buffered bytes out of what is synced.
    flush();
    file_handle::Sync(fd_, path_);
    file_handle::Close(fd_, path_);
}

void OutputFile::sync()
{
    flush();
    file_handle::Sync(fd_, path_);
}

void OutputFile::close()
{
    flush();
    file_handle::Close(fd_, path_);
}

UpdateFile::UpdateFile(const std::string& path) : path_(path), fd_(file_handle::OpenRegular(path, Access::ReadWrite)) {}

UpdateFile::~UpdateFile()
{
    if (fd_ >= 0)
        file_handle::CloseQuietly(fd_);
}

void UpdateFile::readAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    if (file_handle::ReadSomeAt(fd_, path_, offset, buf) != buf.size())
        throw IoError::readBeyondEnd(path_);
}

void UpdateFile::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    file_handle::WriteAllAt(fd_, path_, offset, bytes);
}

void UpdateFile::syncAndClose()
{
    file_handle::Sync(fd_, path_);
    file_handle::Close(fd_, path_);
}

ScratchFile::ScratchFile(const std::string& folder) : folder_(folder)
{
    IgnoreFileSizeSignal();
    int err = 0;
    fd_ = file_handle::CreateScratch(folder, err);
    if (fd_ < 0)
        throw IoError::openFailed(err, folder);
}

ScratchFile::~ScratchFile()
{
    if (fd_ >= 0)
        file_handle::CloseQuietly(fd_);
}

void ScratchFile::readAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    const std::size_t got = file_handle::ReadSomeAt(fd_, folder_, offset, buf);
    // Bytes past the end read as zeros instead of raising an error: in a scratch file of 100
    // bytes, 40 bytes at 80 give 20 stored ones and 20 zeros.
    if (got < buf.size())
        std::memset(buf.data() + got, 0, buf.size() - got);
}

void ScratchFile::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    file_handle::WriteAllAt(fd_, folder_, offset, bytes);
}

std::int64_t ScratchFile::size() const { return file_handle::Size(fd_, folder_); }

}  // namespace glimmerly
