/*
 * Opens regular files and moves bytes at explicit offsets, so no transfer uses or shifts the
 * descriptor's file position. openReadWrite gives the descriptor that the transfers work on and
 * that closeReadWrite must finally receive; createEmptyFile closes its own. Failures pass through
 * fail(), which copies errno into the shared lastError().
 */
#include "platform/files/record_file.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

int fail() {
  setLastError(errno);
  return -1;
}

// Only regular files: a FIFO or device of that name is refused, not used.
bool isRegular(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return false;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  return true;
}

// O_NONBLOCK keeps a FIFO from hanging the open; regular files ignore it.
int openRegular(const std::string &path, int flags) {
  if (path.empty()) {
    errno = ENOENT;
    return fail();
  }
  int fd = ::open(resolvePath(path).c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0)
    return fail();
  if (!isRegular(fd)) {
    // Saves errno before close can overwrite it.
    fail();
    ::close(fd);
    return -1;
  }
  return fd;
}

} // namespace

bool createEmptyFile(const std::string &path) {
  int fd = openRegular(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0)
    return false;
  if (::close(fd) != 0 && errno != EINTR) {
    fail();
    return false;
  }
  return true;
}

int openReadWrite(const std::string &path) {
  return openRegular(path, O_RDWR);
}

bool closeReadWrite(int fd) {
  bool ok = true;
  // EINVAL and EROFS mean the file does not support syncing, so they are not counted as a failed
  // flush.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    fail();
    ok = false;
  }
  // Linux closes the descriptor even when close reports EINTR; never retry.
  if (::close(fd) != 0 && errno != EINTR) {
    fail();
    ok = false;
  }
  return ok;
}

// In a 100-byte file, 20 bytes asked at offset 90 give 10, then 0, so 10 is returned. An error
// gives -1 even after some bytes were read.
long readAtOffset(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n =
        ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return fail();
    }
    if (n == 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

long writeAtOffset(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      fail();
      // Bytes already written are still counted though lastError() is set, so a caller must
      // compare the result with bytes.size().
      return done > 0 ? static_cast<long>(done) : -1;
    }
    if (n == 0) {
      errno = EIO;
      fail();
      return static_cast<long>(done);
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

} // namespace platform
