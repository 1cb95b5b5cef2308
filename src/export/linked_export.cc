#include "export/linked_export.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/disk_full_cleanup.h"
#include "common/error_stage.h"
#include "common/job_step.h"
#include "common/locations.h"
#include "datafile/family_data_file.h"
#include "export/character_set.h"
#include "export/gedcom_lines.h"
#include "export/gedcom_writers.h"
#include "export/linked_tables.h"
#include "platform/file_table.h"
#include "platform/utf8.h"

namespace lum {
namespace {

using Id = LinkedTables::Id;
constexpr Id kNone = LinkedTables::kNone;
constexpr int kGedcomFile = 1;
constexpr int kDataFile = 2;
constexpr std::int64_t kFirstEventRecord = 2;
// The first read's records pass through a ring: read, fetched ahead for in
// steps kTablesAhead records apart, then added.
constexpr std::uint64_t kTablesAhead = 8;
constexpr std::uint64_t kTablesRing = 32;  // more than 3 * kTablesAhead
// How far ahead of its turn the writing read begins to fetch for a record.
constexpr Id kWriteAhead = 16;

// The fields whose text the linked export writes. A field is taken apart
// only at ASCII bytes ("F-", "  M-", "S-", ", "), so a field that is UTF-8
// gives UTF-8 pieces.
constexpr Field kWrittenFields[] = {event_field::kName,         event_field::kSex,          event_field::kPersonNumber,
                                    event_field::kEventDate,    event_field::kEventPlace,   event_field::kRelatives,
                                    event_field::kFatherNumber, event_field::kMotherNumber, event_field::kNote};

// The records of the writing read, in order, with a person's later own
// records read ahead of their turn: its individual is written whole at its
// first. Each record is read once; one too far ahead is read on its own.
class RecordWindow {
 public:
  RecordWindow(FamilyDataFile& file) : file_(file), held_(kMostAhead) {}

  // Record `index` among the event records (from 0). Valid until the next
  // call that reads far ahead or releases it.
  const Record& at(Id index) {
    if (index >= first_ && index - first_ < count_) return slot(index);
    if (index < first_ || index - first_ >= kMostAhead) {
      read(index, far_);
      return far_;
    }
    for (; count_ <= index - first_; ++count_) read(first_ + count_, slot(first_ + count_));
    return slot(index);
  }
  // Every record before `index` is done with.
  void release_before(Id index) {
    if (index > first_) {
      const Id done = std::min(index - first_, count_);
      first_ += done;
      count_ -= done;
    }
    if (count_ == 0) first_ = index;
  }

 private:
  // Held in a ring, whose room is taken once (1 MiB).
  static constexpr Id kMostAhead = 4096;
  static_assert((kMostAhead & (kMostAhead - 1)) == 0);

  Record& slot(Id index) { return held_[index & (kMostAhead - 1)]; }

  void read(Id index, Record& into) {
    file_.read_event_record(kFirstEventRecord + index, loc::kLinkedReadForWriting);
    into = file_.current();
    blank_line_breaks(into);
  }

  FamilyDataFile& file_;
  std::vector<Record> held_;
  Id first_ = 0;
  Id count_ = 0;
  Record far_;
};

}  // namespace

class LinkedExportJob::Run {
 public:
  Run(FileTable& files, Clock& clock, ConversionProgress& progress, const LinkedExportOptions& options)
      : options_(options),
        encoding_(options.encoding.value_or(TextEncoding::kCp437)),
        finder_(encoding_),
        files_(files),
        clock_(clock),
        progress_(progress),
        data_(files_, kDataFile) {}

  JobResult open_data_file(const std::string& name) {
    std::string refusal;
    JobResult result = run_job_step(files_, stage_, [&] {
      stage_ = stage::kExportOpenDataFile;
      data_name_ = data_.open(name, false, loc::kLinkedOpenDataFile);
      held_ = files_.record_count(kDataFile, loc::kLinkedFileLength);
      counts_.records = std::max<std::int64_t>(0, data_.read_header(loc::kLinkedReadHeader));
      if (options_.refuse_other_files) refusal = data_file_refusal();
    });
    if (result.done() && !refusal.empty()) return JobResult{JobEnd::kRefused, {}, refusal};
    return result;
  }

  JobResult create_gedcom_file(const std::string& name) {
    bool busy = false;
    JobResult result = run_job_step(files_, stage_, [&] {
      // The folder written into, before anything is created in it; taken
      // again for a name asked again.
      folder_lock_.reset();
      gedcom_.reset();
      stage_ = stage::kNone;  // a failure to lock is unrecoverable
      folder_lock_ = files_.lock_folders({name}, loc::kLinkedLockFolder);
      if (!folder_lock_) {
        busy = true;
        return;
      }
      stage_ = stage::kExportWriteGedcom;
      // Written under a temporary name, which the GEDCOM file takes only
      // once it is complete (an earlier file of the name then kept as NAME~).
      gedcom_name_ = name;
      gedcom_ = files_.open_staged_output(kGedcomFile, gedcom_name_, loc::kLinkedCreateGedcom);
    });
    if (busy) return JobResult{JobEnd::kFolderBusy, {}, {}};
    return result;
  }

  JobResult convert() {
    return run_job_step(files_, stage_, [&] {
      read_tables();
      write_gedcom();
    });
  }

  Stage stage() const { return stage_; }
  const JobCounts& counts() const { return counts_; }
  FileTable& files() { return files_; }

 private:
  // Stopped at a poll: nothing of the GEDCOM file is kept, its temporary
  // file included, and the earlier file of the name keeps it.
  void poll() {
    if (!progress_.cancel_requested()) return;
    files_.discard_all();
    throw JobCancelled{};
  }

  // Before anything is written: a file that is no family data file is
  // refused; one whose size is no whole number of records is taken, with a
  // warning.
  std::string data_file_refusal() {
    std::string warning;
    std::string refusal = data_.refusal(data_name_, loc::kLinkedFileLength, warning);
    if (!warning.empty()) progress_.warning(warning);
    return refusal;
  }

  // Read 1: the tables, and the character set of the fields written.
  void read_tables() {
    const std::uint64_t held = held_;
    const std::int64_t count = counts_.records;
    // Records beyond the file's end read as zero bytes, which no prefix
    // test classifies: they are skipped unread.
    const std::uint64_t last = std::min<std::uint64_t>(static_cast<std::uint64_t>(count) + 1, held);
    if (last > kNone - 1) throw ProgramError{error_code::kOutOfMemory, loc::kOutOfMemory};
    // Each record goes through the tables' steps of fetching ahead, a few
    // records apart, before it is added.
    using Step = LinkedTables::Step;
    const std::uint64_t total = last >= kFirstEventRecord ? last - kFirstEventRecord + 1 : 0;
    // The summary tells what was converted, not what the header counts.
    counts_.records = static_cast<std::int64_t>(total);
    std::array<Record, kTablesRing> ring;
    auto at = [&](std::uint64_t k) -> Record& { return ring[k % kTablesRing]; };
    auto before = [&](std::uint64_t k) -> const Record* { return k == 0 ? nullptr : &at(k - 1); };
    for (std::uint64_t k = 0; k < total + 3 * kTablesAhead; ++k) {
      if (k < total) {
        poll();
        files_.read_record(kDataFile, static_cast<std::int64_t>(kFirstEventRecord + k), at(k).data(),
                           loc::kLinkedReadForTables);
        blank_line_breaks(at(k));
        tables_.prepare(at(k), before(k), Step::kFirst);
      }
      if (k >= kTablesAhead && k - kTablesAhead < total) {
        tables_.prepare(at(k - kTablesAhead), before(k - kTablesAhead), Step::kSecond);
      }
      if (k >= 2 * kTablesAhead && k - 2 * kTablesAhead < total) {
        tables_.prepare(at(k - 2 * kTablesAhead), before(k - 2 * kTablesAhead), Step::kThird);
      }
      if (k < 3 * kTablesAhead || k - 3 * kTablesAhead >= total) continue;
      const std::uint64_t added = k - 3 * kTablesAhead;
      const Record& record = at(added);
      tables_.add(record);
      if (tables_.item(added).role != LinkedTables::RecordRole::kSkipped) look_at_characters(record);
      progress_.records_read(1, static_cast<std::int64_t>(added + 1), count);
    }
    tables_.finish();
  }

  // Every field written goes to the finder that decides how the plain
  // export's text goes out; one of ASCII bytes only cannot change it.
  void look_at_characters(const Record& record) {
    const std::string_view written(record.data() + event_field::kName.offset,
                                   kRecordLength - event_field::kName.offset);
    if (finder_.settled() || all_ascii(written)) return;
    for (const Field& field : kWrittenFields) finder_.add(record.get(field));
  }

  // Read 2: the header, each person's individual at its first own record,
  // each marriage's family at its record; then the people that only others'
  // records name, the families made for children's parents, the trailer.
  void write_gedcom() {
    const DataFileText text = finder_.result();
    lines_.write_into(gedcom_.value());
    lines_.write_text_as(text);
    lines_.write_header(clock_.today(), text.written);

    RecordWindow window(data_);
    const Id records = static_cast<Id>(tables_.record_count());
    for (Id i = 0; i < records; ++i) {
      poll();
      tables_.prepare_writing(std::size_t{i} + kWriteAhead);
      const Record& record = window.at(i);
      const LinkedTables::RecordItem item = tables_.item(i);
      if (item.role == LinkedTables::RecordRole::kPersonEvent && tables_.first_own_record(item.id) == i) {
        write_individual(item.id, window);
      } else if (item.role == LinkedTables::RecordRole::kMarriage) {
        write_family(item.id, &record);
      }
      window.release_before(i + 1);
      progress_.records_read(2, static_cast<std::int64_t>(i) + 1, counts_.records);
    }
    const Id people = static_cast<Id>(tables_.person_count());
    for (Id p = 0; p < people; ++p) {
      if (tables_.first_own_record(p) != kNone) continue;
      poll();
      write_individual(p, window);
    }
    for (Id f = static_cast<Id>(tables_.marriage_family_count()); f < tables_.family_count(); ++f) {
      poll();
      tables_.prepare_family(f + kWriteAhead);
      write_family(f, nullptr);
    }
    files_.write_line(gedcom_.value(), "0 TRLR", loc::kLinkedWriteTrailer);
    publish_then(files_, gedcom_.value(), loc::kLinkedPublishGedcom, progress_,
                 [&] { files_.close_all(loc::kLinkedCloseFiles); });
    folder_lock_.reset();
    counts_.child_links = static_cast<std::int64_t>(tables_.child_link_count());
  }

  // The line so far: a tag and then text of the data file.
  void start(std::string_view text) { lines_.start(text); }
  void add(std::string_view data_file_text) { lines_.add(data_file_text); }
  void add_pointer(std::string_view head, std::string_view number) {
    lines_.start(head);
    lines_.add(number);
    lines_.add('@');
  }
  void write(Location at) { lines_.write(at); }

  void write_individual(Id person, RecordWindow& window) {
    constexpr Location at = loc::kLinkedWriteIndividual;
    start("0 @I");
    add(tables_.number_text(person, number_));
    lines_.add("@ INDI");
    write(at);
    if (auto name = tables_.name(person)) {
      to_linked_gedcom_name(name->text, name->closed, name_);
      start("1 NAME ");
      add(name_);
      write(at);
    }
    if (const char sex = tables_.sex(person); sex != 0) {
      start("1 SEX ");
      add(std::string_view(&sex, 1));
      write(at);
    }

    event_count_ = 0;
    note_count_ = 0;
    for (Id r = tables_.first_own_record(person); r != kNone; r = tables_.next_own_record(r)) {
      const Record& record = window.at(r);
      const std::uint8_t test = tables_.item(r).test;
      const std::string_view note = right_trimmed(record.get(event_field::kNote));
      const auto notes_end = notes_.begin() + static_cast<std::ptrdiff_t>(note_count_);
      if (!note.empty() && std::find(notes_.begin(), notes_end, note) == notes_end) {
        if (note_count_ == notes_.size()) notes_.emplace_back();
        notes_[note_count_++].assign(note);
      }
      // A PERSON record gives the person and its notes, no event.
      if (test == LinkedTables::kPersonRecord) continue;
      const std::string_view event_line = right_trimmed(kClassificationTests[test].event_line);
      const std::string_view date = right_trimmed(record.get(event_field::kEventDate));
      const std::string_view place = right_trimmed(record.get(event_field::kEventPlace));
      if (event_count_ == events_.size()) events_.emplace_back();
      std::string& event = events_[event_count_];
      event.clear();
      event.append(event_line).append(1, '\0').append(date).append(1, '\0').append(place);
      const auto written = events_.begin() + static_cast<std::ptrdiff_t>(event_count_);
      if (std::find(events_.begin(), written, event) != written) continue;
      ++event_count_;
      start(event_line);
      write(at);
      write_date_and_place(date, place, at);
    }
    for (std::size_t n = 0; n < note_count_; ++n) {
      start("1 NOTE ");
      add(notes_[n]);
      write(at);
    }
    for (Id f : tables_.child_of(person)) write_family_pointer("1 FAMC @F", f, at);
    for (Id f : tables_.spouse_in(person)) write_family_pointer("1 FAMS @F", f, at);
    ++counts_.individuals;
  }

  void write_date_and_place(std::string_view date, std::string_view place, Location at) {
    if (!date.empty()) {
      start("2 DATE ");
      add(date_for_export(date, date_room_));
      write(at);
    }
    if (!place.empty()) {
      start("2 PLAC ");
      add(place);
      write(at);
    }
  }

  void write_family_pointer(std::string_view head, Id family, Location at) {
    start(head);
    append_family_number(family);
    lines_.add('@');
    write(at);
  }

  void append_family_number(Id family) { lines_.add_number(std::uint64_t{family} + 1); }

  // A marriage record's family, or (record null) one made for a child's
  // parents, which has no marriage.
  void write_family(Id id, const Record* record) {
    constexpr Location at = loc::kLinkedWriteFamily;
    const LinkedTables::Family& family = tables_.family(id);
    start("0 @F");
    append_family_number(id);
    lines_.add("@ FAM");
    write(at);
    if (family.husband != kNone) {
      add_pointer("1 HUSB @I", tables_.number_text(family.husband, number_));
      write(at);
    }
    if (family.wife != kNone) {
      add_pointer("1 WIFE @I", tables_.number_text(family.wife, number_));
      write(at);
    }
    if (record != nullptr) {
      const std::string_view date = right_trimmed(record->get(event_field::kEventDate));
      const std::string_view place = right_trimmed(record->get(event_field::kEventPlace));
      // The import makes a marriage record of every family, married or not.
      if (!date.empty() || !place.empty()) {
        start("1 MARR");
        write(at);
        write_date_and_place(date, place, at);
      }
      const std::string_view note = right_trimmed(record->get(event_field::kNote));
      if (!note.empty()) {
        start("1 NOTE ");
        add(note);
        write(at);
      }
    }
    for (Id child : tables_.children(id)) {
      add_pointer("1 CHIL @I", tables_.number_text(child, number_));
      write(at);
    }
    ++counts_.families;
  }

  LinkedExportOptions options_;
  std::string data_name_;
  std::string gedcom_name_;
  TextEncoding encoding_;
  CharacterSetFinder finder_;
  FileTable& files_;
  Clock& clock_;
  ConversionProgress& progress_;
  Stage stage_ = stage::kNone;
  std::uint64_t held_ = 0;  // the records the data file holds, a last partial one included
  FamilyDataFile data_;
  LinkedTables tables_;
  JobCounts counts_;
  std::unique_ptr<FolderLock> folder_lock_;
  GedcomLines lines_{files_};
  std::optional<OutputHandle> gedcom_;  // once created
  std::string name_;
  std::string date_room_;
  LinkedTables::NumberText number_{};
  // The events and notes written for the person, their room reused.
  std::size_t event_count_ = 0;
  std::size_t note_count_ = 0;
  std::vector<std::string> events_;
  std::vector<std::string> notes_;
};

LinkedExportJob::LinkedExportJob(FileTable& files, Clock& clock, ConversionProgress& progress,
                                 const LinkedExportOptions& options)
    : run_(std::make_unique<Run>(files, clock, progress, options)) {}

LinkedExportJob::~LinkedExportJob() = default;

JobResult LinkedExportJob::open_input(const std::string& data_file) { return run_->open_data_file(data_file); }
JobResult LinkedExportJob::prepare_outputs(const std::string& gedcom_file) {
  return run_->create_gedcom_file(gedcom_file);
}
JobResult LinkedExportJob::convert() { return run_->convert(); }
Stage LinkedExportJob::stage() const { return run_->stage(); }
const JobCounts& LinkedExportJob::counts() const { return run_->counts(); }

std::vector<std::string> LinkedExportJob::files_after_disk_full(Stage /*stage*/) const { return {}; }

JobResult LinkedExportJob::clean_up_after_disk_full(Stage stage) {
  return delete_after_disk_full(run_->files(), files_after_disk_full(stage));
}

std::unique_ptr<Conversion> make_linked_export_job(const ConversionContext& context) {
  return std::make_unique<LinkedExportJob>(context.files, context.clock, context.progress,
                                           LinkedExportOptions{context.encoding, context.refuse_other_files});
}

LinkedExportResult run_linked_export(std::string_view data_file, std::string_view gedcom_file,
                                     const LinkedExportOptions& options, FileSystem& files, Clock& clock,
                                     ConversionProgress& progress) {
  FileTable table(files);
  table.use_system_paths();
  LinkedExportJob job(table, clock, progress, options);
  LinkedExportResult result;
  static_cast<JobResult&>(result) = run_conversion_steps(job, std::string(data_file), std::string(gedcom_file));
  result.counts = job.counts();
  return result;
}

}  // namespace lum
