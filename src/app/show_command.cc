#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/commands.h"
#include "app/data_file_csv.h"
#include "common/locations.h"
#include "datafile/family_data_file.h"
#include "platform/file_table.h"
#include "platform/posix_file_system.h"
#include "shell/error_handler.h"
#include "shell/file_name_field.h"

// show: a data file as CSV on standard output.

namespace lum {
namespace {

void write_error(std::string_view text) { write_to(stderr, text); }

constexpr int kShownDataFile = 1;

}  // namespace

int run_show_command(const CommandLine& command) {
  const std::string name = with_extension(command.names[0], ".DAT");
  PosixFileSystem file_system;
  FileTable files(file_system);
  files.use_system_paths();
  FamilyDataFile data(files, kShownDataFile);
  std::string text = csv_header_row();
  try {
    data.open(name, false, loc::kShowOpenDataFile);
    const std::uint64_t held = files.record_count(kShownDataFile, loc::kShowFileLength);
    const std::int64_t counted = data.read_header(loc::kShowReadHeader);
    std::error_code size_error;
    const std::uintmax_t size = std::filesystem::file_size(name, size_error);
    const std::uintmax_t expected_size = counted < 0 ? 0 : (static_cast<std::uintmax_t>(counted) + 1) * kRecordLength;
    if (!size_error && size != expected_size) {
      write_error(error_line("warning: " + name + ": the header counts " + with_thousands(counted) +
                             " event records, which take " + with_thousands(static_cast<std::int64_t>(expected_size)) +
                             " bytes; the file has " + with_thousands(static_cast<std::int64_t>(size))));
    }
    for (std::uint64_t n = 2; n <= held; ++n) {
      data.read_event_record(static_cast<std::int64_t>(n), loc::kShowReadEventRecord);
      // A last partial record: what is not there shows as blanks.
      const std::uintmax_t start = (n - 1) * kRecordLength;
      if (!size_error && size < start + kRecordLength && size > start) {
        std::memset(data.current().data() + (size - start), ' ', kRecordLength - (size - start));
      }
      append_csv_row(text, data.current());
      if (text.size() >= 1 << 16) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        text.clear();
      }
    }
    files.close_all(loc::kShowClose);
  } catch (const ProgramError& error) {
    if (error.code == error_code::kFileNotFound || error.code == error_code::kPathNotFound ||
        error.code == error_code::kBadFileName) {
      write_error(error_line(name + ": " + std::string(kNoSuchFileText)));
    } else {
      write_error(error_line(unrecoverable_text(error)));
    }
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    write_error(error_line(std::string("standard output: ") + std::strerror(errno)));
    return 1;
  }
  return 0;
}

}  // namespace lum
