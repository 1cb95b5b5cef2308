#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/commands.h"
#include "app/conversion_command.h"
#include "app/data_file_csv.h"
#include "common/file_names.h"
#include "common/job_result.h"
#include "common/locations.h"
#include "datafile/family_data_file.h"
#include "platform/file_table.h"

// show: a data file as CSV on standard output.

namespace lum {
namespace {

constexpr int kShownDataFile = 1;

int show_failed(const JobFailure& failure, const std::string& name, const CommandPlatform& platform) {
  const bool not_found = failure.code == error_code::kFileNotFound || failure.code == error_code::kPathNotFound ||
                         failure.code == error_code::kBadFileName;
  const ConversionNames names{name, {}, name, {}};
  write_to(platform.err, error_line(failure_text(failure, not_found ? Recovery::kNoSuchFile : Recovery::kUnrecoverable,
                                                 names)));
  return 1;
}

}  // namespace

int run_show_command(const CommandLine& command, const CommandPlatform& platform) {
  const std::string name = with_extension(command.names[0], ".DAT");
  FileTable files(platform.files);
  files.use_system_paths();
  FamilyDataFile data(files, kShownDataFile);
  std::string text = csv_header_row();
  try {
    data.open(name, false, loc::kShowOpenDataFile);
    const std::uint64_t held = files.record_count(kShownDataFile, loc::kShowFileLength);
    const std::int64_t counted = data.read_header(loc::kShowReadHeader);
    std::uint64_t size = 0;
    const bool size_known = files.byte_length(kShownDataFile, size, loc::kShowFileLength);
    const std::uint64_t expected_size = counted < 0 ? 0 : (static_cast<std::uint64_t>(counted) + 1) * kRecordLength;
    if (size_known && size != expected_size) {
      write_to(platform.err, error_line("warning: " + name + ": the header counts " + with_thousands(counted) +
                                        " event records, which take " +
                                        with_thousands(static_cast<std::int64_t>(expected_size)) +
                                        " bytes; the file has " + with_thousands(static_cast<std::int64_t>(size))));
    }
    for (std::uint64_t n = 2; n <= held; ++n) {
      data.read_event_record(static_cast<std::int64_t>(n), loc::kShowReadEventRecord);
      // A last partial record: what is not there shows as blanks.
      const std::uint64_t start = (n - 1) * kRecordLength;
      if (size_known && size < start + kRecordLength && size > start) {
        std::memset(data.current().data() + (size - start), ' ', kRecordLength - (size - start));
      }
      append_csv_row(text, data.current());
      if (text.size() >= 1 << 16) {
        std::fwrite(text.data(), 1, text.size(), platform.out);
        text.clear();
      }
    }
    files.close_all(loc::kShowClose);
  } catch (const FileError& error) {
    return show_failed(job_failure(error, 0), name, platform);
  } catch (const ProgramError& error) {
    return show_failed(job_failure(error, 0), name, platform);
  }
  std::fwrite(text.data(), 1, text.size(), platform.out);
  if (std::fflush(platform.out) != 0 || std::ferror(platform.out) != 0) {
    write_to(platform.err, error_line(std::string("standard output: cannot write: ") + std::strerror(errno)));
    return 1;
  }
  return 0;
}

}  // namespace lum
