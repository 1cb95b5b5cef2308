#include "export/export_gedcom.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include "common/error_stage.h"
#include "common/locations.h"
#include "datafile/family_data_file.h"
#include "export/character_set.h"
#include "export/event_classification.h"
#include "export/export_header.h"
#include "export/gedcom_writers.h"
#include "platform/interruption.h"
#include "platform/utf8.h"
#include "shell/build_settings.h"
#include "shell/error_handler.h"
#include "shell/file_name_field.h"
#include "shell/folder_locks.h"

namespace lum {
namespace {

constexpr int kGedcomFile = 1;
constexpr int kDataFile = 2;
constexpr int kExistenceTestFile = 3;
constexpr std::int64_t kFirstEventRecord = 2;

// The number text of a value (a blank or "-", then the digits) and one blank.
void append_shown_number(std::string& text, std::int64_t value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  if (value >= 0) text.push_back(' ');
  text.append(digits, result.ptr);
  text.push_back(' ');
}

class ExportGedcom : public Operation {
 public:
  ExportGedcom(Session& session, const ExportOptions& options)
      : session_(session),
        options_(options),
        data_file_(session.files, kDataFile),
        writer_(session.files, kGedcomFile, data_file_.current()) {}

  void run(ResumePoint from) override {
    switch (from) {
      case ResumePoint::kExportGedcomFilePrompt:
        break;
      case ResumePoint::kExportDataFilePrompt:
        ask_for_data_file();
        break;
      default:
        draw_title();
        ask_for_data_file();
        break;
    }
    ask_for_gedcom_file();
    convert();
  }

  std::string output_file_name() const override { return gedcom_file_name_; }

 private:
  void draw_title() {
    session_.screen.clear();
    session_.print_line_at(2, 22, "Convert LUM Data file to GEDCOM file");
  }

  // Step 2, the resume point ExportDataFilePrompt.
  void ask_for_data_file() {
    Screen& screen = session_.screen;
    screen.locate(4, 1, CursorStyle::kEntry);
    screen.print_line("Enter LUM Data file name: " + std::string(53, ' '));
    screen.locate(4, 27, CursorStyle::kEntry);
    std::string typed = prompted_file_name(session_, ".DAT");
    session_.error_stage = stage::kExportOpenDataFile;
    // A sequential open fails on a missing file, where the record open that
    // follows must not be the one to find out.
    session_.files.open_input(kExistenceTestFile, typed, loc::kExportTestDataFile);
    session_.files.close(kExistenceTestFile, loc::kExportCloseTestFile);
    // Read only: the export never writes the data file, which may be
    // write-protected. The name shown is the one the file was found under.
    data_file_name_ = data_file_.open(typed, false, loc::kExportOpenDataFile);
    if (options_.refuse_other_files) check_data_file();
  }

  // Before anything is written: a file that is no family data file is
  // refused; one whose size is no whole number of records is taken, with a
  // warning.
  void check_data_file() {
    data_file_.read_header(loc::kExportCheckHeader);
    const std::uint64_t size = session_.files.byte_count(kDataFile, loc::kExportCheckLength);
    if (size == RecordFile::kUnknownSize) return;
    if (std::string problem = data_file_problem(data_file_.current(), size); !problem.empty()) {
      if (session_.report) session_.report->message(data_file_name_ + ": " + problem);
      return_to_menu();
    }
    if (std::string problem = partial_record_problem(size); !problem.empty() && session_.report) {
      session_.report->warning(data_file_name_ + ": " + problem);
    }
  }

  // Step 3, the resume point ExportGedcomFilePrompt; the data file is open.
  void ask_for_gedcom_file() {
    Screen& screen = session_.screen;
    screen.locate(5, 1, CursorStyle::kEntry);
    screen.print("Enter name for GEDCOM file: ");
    screen.locate(5, 29);
    screen.print(std::string(51, ' '));
    screen.locate(5, 29, CursorStyle::kEntry);
    std::string typed = prompted_file_name(session_, ".GED");
    // From here on the conversion runs: a signal stops it as Esc does.
    if (!converting_) converting_.emplace();
    lock_output_folders(session_, {typed}, loc::kExportLockFolder);
    session_.error_stage = stage::kExportWriteGedcom;
    // Written under a temporary name, which the GEDCOM file takes only once
    // it is complete; a file of that name stays as it is until then.
    gedcom_file_name_ = typed;
    session_.files.open_staged_output(kGedcomFile, gedcom_file_name_, loc::kExportCreateGedcom);
  }

  void convert() {
    last_record_number_ = data_file_.read_header(loc::kExportReadHeader) + 1;
    const std::uint64_t held = session_.files.record_count(kDataFile, loc::kExportFileLength);
    held_ = held;
    const DataFileText text = find_character_set(held);
    current_record_number_ = kFirstEventRecord;
    writer_.start_numbers(1, 1);
    writer_.write_text_as(text);
    write_header(text.written);
    session_.screen.locate(7, 1);
    session_.screen.print_line("Converting " + data_file_name_ + " to " + gedcom_file_name_);
    if (session_.report) session_.report->records_converted(0, last_record_number_ - 1);

    shown_progress_.clear();  // row 8 is drawn whole for the first record
    while (current_record_number_ < last_record_number_ + 1) {
      if (session_.esc_pressed()) abandon();
      // Every record beyond the file's end reads as zero bytes and converts
      // to nothing: the last one stands for them all.
      if (static_cast<std::uint64_t>(current_record_number_) > held) {
        current_record_number_ = last_record_number_;
      }
      read_event_record(current_record_number_, loc::kExportReadEventRecord);
      show_progress();
      classify();
      ++current_record_number_;
    }
    complete();
  }

  // One read of the records before the header is written: are the lines
  // all UTF-8, and is what is written all ASCII? The writers themselves run
  // on a record with their lines sent to the finder, so the answer is told
  // by exactly what the record loop builds. Most records need not run: one
  // of ASCII bytes only builds nothing else, and once a line beyond ASCII
  // came, one whose fields are UTF-8 cannot change the answer. The read
  // stops once the lines are to be read in the legacy character set and
  // something beyond ASCII is written. Esc works as in the record loop; the
  // screen shows nothing new.
  DataFileText find_character_set(std::uint64_t held) {
    finder_ = CharacterSetFinder(options_.legacy_text);
    finder_.add(settings::kHeaderNote);
    for (std::string_view text : settings::kHeaderContinuations) finder_.add(text);
    writer_.start_numbers(1, 1);
    writer_.send_lines_to(&finder_);
    for (std::int64_t n = kFirstEventRecord; n < last_record_number_ + 1 && !finder_.settled(); ++n) {
      if (session_.esc_pressed()) abandon();
      if (static_cast<std::uint64_t>(n) > held) n = last_record_number_;  // as the record loop
      // CR, LF and NUL, blanks to the writers, make no difference to either test.
      data_file_.read_event_record(n, loc::kExportScanEventRecord);
      Record& record = data_file_.current();
      if (finder_.utf8_changes_nothing() ? fields_written_are_utf8(record)
                                         : all_ascii(std::string_view(record.data(), kRecordLength))) {
        continue;
      }
      blank_line_breaks(record);
      classify();
    }
    writer_.send_lines_to(nullptr);
    return finder_.result();
  }

  void read_event_record(std::int64_t n, Location at) {
    data_file_.read_event_record(n, at);
    blank_line_breaks(data_file_.current());
  }

  // Through the writer, so that the build texts are read as the records' text is.
  void write_header(CharacterSet character_set) {
    write_export_header([&](std::string_view line, Location at) { writer_.write_line(line, at); },
                        session_.clock.today(), character_set);
  }

  // Each number as shown on the screen: its number text and one blank.
  // The line is shown for every record, so it is formed in reused texts, and
  // the characters that row 8 already shows from the record before are not
  // put there again: the row and the cursor end up the same either way.
  void show_progress() {
    progress_.clear();
    append_shown_number(progress_, current_record_number_ - 1);
    progress_.append(" of ");
    append_shown_number(progress_, last_record_number_ - 1);
    progress_.append(" records converted.");
    // Only the characters between the first and the last that differ from
    // the line shown before are put on the row.
    std::size_t first = 0;
    std::size_t end = progress_.size();
    if (progress_.size() == shown_progress_.size()) {
      while (first < end && progress_[first] == shown_progress_[first]) ++first;
      while (end > first && progress_[end - 1] == shown_progress_[end - 1]) --end;
    }
    Screen& screen = session_.screen;
    screen.set_colour(Screen::kCyan);
    screen.locate(8, 1 + static_cast<int>(first), CursorStyle::kWaiting);
    screen.print(std::string_view(progress_).substr(first, end - first));
    screen.line_end();
    screen.set_colour(Screen::kYellow);
    shown_progress_.swap(progress_);
    if (session_.report) {
      // Those beyond the file's end, read as zero bytes, convert nothing.
      const std::uint64_t converted = std::min<std::uint64_t>(static_cast<std::uint64_t>(current_record_number_), held_) - 1;
      session_.report->records_converted(static_cast<std::int64_t>(converted), last_record_number_ - 1);
    }
  }

  // The eight tests, each made on its own.
  void classify() {
    std::string_view event_type = data_file_.current().get(event_field::kEventType);
    for (const ClassificationTest& test : kClassificationTests) {
      if (!matches(test, event_type)) continue;
      if (test.writer == ExportWriter::kMarriage) {
        writer_.write_marriage();
        writer_.next_family_number();
      } else {
        writer_.write_event_individual(test.event_line);
        writer_.next_individual_number();
      }
    }
  }

  // Esc: nothing of the GEDCOM file is kept, its temporary file included.
  [[noreturn]] void abandon() {
    session_.files.discard_all();
    return_to_menu();
  }

  // The file is whole and closed before the screen says so: a window
  // closed at the message leaves nothing unwritten.
  [[noreturn]] void complete() {
    session_.files.write_line(kGedcomFile, "0 TRLR", loc::kExportWriteTrailer);
    session_.files.publish(kGedcomFile, loc::kExportPublishGedcom);
    session_.files.close_all(loc::kExportCloseFiles);
    if (session_.report) session_.report->completed();
    session_.print_line_at(12, 29, "Successful Completion");
    session_.print_at(13, 22, "Press any key to return to Main Menu");
    session_.wait_for_key();
    return_to_menu();
  }

  Session& session_;
  ExportOptions options_;
  std::optional<DeferredInterrupts> converting_;
  FamilyDataFile data_file_;
  GedcomWriter writer_;
  CharacterSetFinder finder_;
  std::string data_file_name_;
  std::string gedcom_file_name_;
  std::string progress_;
  std::string shown_progress_;
  std::int64_t last_record_number_ = 0;
  std::uint64_t held_ = 0;  // records the file holds, the header included
  std::int64_t current_record_number_ = kFirstEventRecord;
};

}  // namespace

std::unique_ptr<Operation> make_export_gedcom(Session& session, const ExportOptions& options) {
  return std::make_unique<ExportGedcom>(session, options);
}

}  // namespace lum
