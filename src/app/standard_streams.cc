#include "app/standard_streams.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/commands.h"
#include "platform/errno_codes.h"
#include "platform/host_path.h"
#include "platform/interruption.h"
#include "platform/posix_file_system.h"
#include "platform/unnamed_file.h"

namespace lum {
namespace {

// Lines to a stream the program does not own: closing it only flushes.
class StreamOutput : public OutputFile {
 public:
  StreamOutput(std::FILE* out, bool& closed) : out_(out), closed_(closed) {}
  ErrorCode write_line(std::string_view line) override {
    if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fwrite("\r\n", 1, 2, out_) != 2) {
      return failed();
    }
    return error_code::kNone;
  }
  ErrorCode flush() override {
    if (std::fflush(out_) != 0 || std::ferror(out_) != 0) return failed();
    return error_code::kNone;
  }
  ErrorCode close() override { return flush(); }
  void discard() override {}
  ErrorCode publish() override { return flush(); }

 private:
  ErrorCode failed() {
    if (errno == EPIPE) closed_ = true;
    return error_code_from_errno(errno);
  }
  std::FILE* out_;
  bool& closed_;
};

}  // namespace

ErrorCode StandardOutputFileSystem::open_output(const std::string& path, std::unique_ptr<OutputFile>& file) {
  if (path != name_) return files_.open_output(path, file);
  file = std::make_unique<StreamOutput>(out_, output_closed_);
  return error_code::kNone;
}

ErrorCode StandardOutputFileSystem::stage_output(const std::string& path, std::unique_ptr<OutputFile>& file) {
  if (path != name_) return files_.stage_output(path, file);
  file = std::make_unique<StreamOutput>(out_, output_closed_);
  return error_code::kNone;
}

ErrorCode StandardOutputFileSystem::remove(const std::string& path) {
  return path == name_ ? error_code::kNone : files_.remove(path);
}

ErrorCode StandardOutputFileSystem::rename(const std::string& from, const std::string& to) {
  // Agrees with kind and state, which also report the reserved name as absent. Only the source
  // name is compared.
  return from == name_ ? error_code::kFileNotFound : files_.rename(from, to);
}

PathKind StandardOutputFileSystem::kind(const std::string& path) {
  return path == name_ ? PathKind::kMissing : files_.kind(path);
}

ErrorCode StandardOutputFileSystem::state(const std::string& path, bool follow_link, FileState& state) {
  return path == name_ ? error_code::kFileNotFound : files_.state(path, follow_link, state);
}

// Standard output is written into no folder: its own entry is left out, and
// the folders of the run's other outputs (the import's data file beside a
// report on standard output) are locked as ever.
ErrorCode StandardOutputFileSystem::lock_folders(const std::vector<std::string>& folders,
                                                 std::unique_ptr<FolderLock>& lock) {
  std::vector<std::string> written = folders;
  if (!name_.empty()) {
    const auto own = std::find(written.begin(), written.end(), host_parent(name_));
    if (own != written.end()) written.erase(own);
  }
  if (written.empty()) {
    lock = std::make_unique<FolderLock>();
    return error_code::kNone;
  }
  return files_.lock_folders(written, lock);
}

std::unique_ptr<StandardInputCopy> StandardInputCopy::make(const std::string& folder, std::FILE* in,
                                                           std::string& problem) {
  const std::string where = "standard input's copy in " + shown_safely(folder.empty() ? "." : folder);
  std::string path;
  const int fd = make_unnamed_file(folder, path);
  if (fd < 0) {
    problem = where + ": cannot create: " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<StandardInputCopy> copy(new StandardInputCopy(fd, std::move(path)));
  char buffer[1 << 16];
  for (;;) {
    // A signal stops the copy as it would stop the import.
    if (pending_interrupt() != 0) break;
    std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
    if (got == 0) {
      if (std::ferror(in) != 0) {
        if (errno == EINTR) {
          std::clearerr(in);
          continue;
        }
        problem = std::string("standard input: cannot read: ") + std::strerror(errno);
        return nullptr;
      }
      break;
    }
    for (std::size_t done = 0; done < got;) {
      // At most the buffer's size: Windows' write() takes an unsigned count.
      ssize_t wrote = ::write(fd, buffer + done, static_cast<unsigned>(got - done));
      if (wrote < 0) {
        if (errno == EINTR) continue;
        problem = where + ": cannot write: " + std::strerror(errno);
        return nullptr;
      }
      done += static_cast<std::size_t>(wrote);
    }
  }
  return copy;
}

StandardInputCopy::~StandardInputCopy() { ::close(fd_); }

}  // namespace lum
