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
#include "export/character_set.h"
#include "platform/file_table.h"
#include "platform/utf8.h"

// show: a data file as CSV on standard output.

namespace lum {
namespace {

constexpr int kShownDataFile = 1;
// Records count from 1 and the first is the header, so event records begin at 2.
constexpr std::uint64_t kFirstEventRecord = 2;

// Event record n as the file holds it: what a last partial record lacks
// shows as blanks.
void read_shown_record(FamilyDataFile& data, std::uint64_t n, std::uint64_t size, Location at) {
  // The read comes first, as the blanks go over what it left in the current record. Record n
  // starts at (n - 1) * kRecordLength; if the file ends 10 bytes after that, bytes 0 to 9 stay and
  // the rest become blanks. The test that size exceeds start also keeps the unsigned subtraction
  // from wrapping.
  data.read_event_record(static_cast<std::int64_t>(n), at);
  const std::uint64_t start = (n - 1) * kRecordLength;
  if (size != RecordFile::kUnknownSize && size < start + kRecordLength && size > start) {
    std::memset(data.current().data() + (size - start), ' ', kRecordLength - (size - start));
  }
}

// One read before anything is written: the values are written as they are
// when all are UTF-8, and all read in the legacy character set otherwise,
// as the export does with its lines.
DataFileText find_text(FamilyDataFile& data, std::uint64_t held, std::uint64_t size, TextEncoding legacy) {
  CharacterSetFinder finder(legacy);
  // The scan ends once the finder has a character set to read in, since that choice holds for the
  // whole file.
  for (std::uint64_t n = kFirstEventRecord; n <= held && !finder.result().read_as; ++n) {
    read_shown_record(data, n, size, loc::kShowScanEventRecord);
    const Record& record = data.current();
    // ASCII is already valid UTF-8, so such a record cannot affect the choice and its fields need
    // not be split.
    if (all_ascii(std::string_view(record.data(), kRecordLength))) continue;
    for_each_csv_value(record, [&](std::string_view value) { finder.add(value); });
  }
  return finder.result();
}

int show_failed(const JobFailure& failure, const std::string& name, const CommandPlatform& platform) {
  const Recovery recovery = names_a_missing_file(failure.code) ? Recovery::kNoSuchFile : Recovery::kUnrecoverable;
  const std::string shown = shown_safely(name);
  // Show has a single file, so the second name and its shown form stay empty.
  write_to(platform.err, error_line(failure_text(failure, recovery, ConversionNames{name, {}, shown, {}})));
  return 1;
}

}  // namespace

int run_show_command(const CommandLine& command, const CommandPlatform& platform) {
  const std::string name = input_file_name(platform.files, command.names[0], ".DAT");
  FileTable files(platform.files);
  files.use_system_paths();
  FamilyDataFile data(files, kShownDataFile);
  std::string text = csv_header_row();
  try {
    data.open(name, false, loc::kShowOpenDataFile);
    const std::uint64_t size = files.byte_count(kShownDataFile, loc::kShowFileLength);
    const std::uint64_t held = files.record_count(kShownDataFile, loc::kShowFileLength);
    const std::int64_t counted = data.read_header(loc::kShowReadHeader);
    const bool size_known = size != RecordFile::kUnknownSize;
    // -q prints errors only, here as in every command.
    const auto warn = [&](const std::string& problem) {
      if (!command.quiet) write_to(platform.err, error_line("warning: " + shown_safely(name) + ": " + problem));
    };
    if (size_known) {
      if (std::string problem = data_file_problem(data.current(), size); !problem.empty()) {
        write_to(platform.err, error_line(shown_safely(name) + ": " + problem));
        return 1;
      }
      if (std::string problem = partial_record_problem(size); !problem.empty()) {
        warn(problem);
      }
      const std::uint64_t expected_size = counted < 0 ? 0 : (static_cast<std::uint64_t>(counted) + 1) * kRecordLength;
      if (size != expected_size) {
        warn("the header counts " + with_thousands(counted) + " event records, which take " +
             with_thousands(static_cast<std::int64_t>(expected_size)) + " bytes; the file has " +
             with_thousands(static_cast<std::int64_t>(size)));
      }
    }
    const DataFileText shown = find_text(data, held, size, command.encoding.value_or(TextEncoding::kCp437));
    for (std::uint64_t n = kFirstEventRecord; n <= held; ++n) {
      read_shown_record(data, n, size, loc::kShowReadEventRecord);
      append_csv_row(text, data.current(), shown.read_as);
      if (text.size() >= 1 << 16) {
        // The first write that fails ends the reading.
        if (!write_to(platform.out, text)) return standard_output_failed(platform.err);
        text.clear();
      }
    }
    files.close_all(loc::kShowClose);
  } catch (const FileError& error) {
    return show_failed(job_failure(error, stage::kNone), name, platform);
  } catch (const ProgramError& error) {
    return show_failed(job_failure(error, stage::kNone), name, platform);
  }
  if (!write_to(platform.out, text)) return standard_output_failed(platform.err);
  return 0;
}

}  // namespace lum
