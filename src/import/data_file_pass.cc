#include "import/data_file_pass.h"

#include <string_view>
#include <vector>

#include "common/error_stage.h"
#include "common/job_result.h"
#include "common/job_step.h"
#include "common/locations.h"
#include "common/temporary_files.h"
#include "datafile/family_data_file.h"
#include "import/account_tally.h"
#include "import/event_record_builder.h"
#include "import/family_index.h"
#include "import/gedcom_text.h"
#include "import/record_assembler.h"

namespace lum {
namespace {

constexpr int kGedcomIn = 1;
constexpr int kFamilyIndexIn = 2;
constexpr int kDataFile = 3;

// FAM.TMP's lines go straight into the index, read in place.
void read_family_index(FileTable& files, InputHandle family_index, FamilyIndex& families) {
  std::string_view line;
  while (!files.at_end(family_index, loc::kAssemblyReadFamilyIndex)) {
    files.read_line(family_index, line, loc::kAssemblyReadFamilyIndex);
    families.add_line(line);
  }
}

// The builder scans each line as it is stored; a record's lines are not kept.
class BuilderSink : public RecordSink {
 public:
  explicit BuilderSink(EventRecordBuilder& builder) : builder_(builder) {}
  void store(std::string_view line) override { builder_.scan_line(line); }
  void store_individual(std::string_view line) override { builder_.scan_individual_line(line); }
  void store_parent_number(std::string_view line, std::size_t family_index_line) override {
    builder_.scan_parent_number_line(line, family_index_line);
  }
  void parent_numbers_ahead(std::size_t father_line, std::size_t mother_line) override {
    builder_.parent_numbers_ahead(father_line, mother_line);
  }
  void close_record() override { builder_.write_records(); }

 private:
  EventRecordBuilder& builder_;
};

}  // namespace

void assemble_records(ImportState& state, const std::string& gedcom_file, const std::string& data_file,
                      GedcomFindings& findings) {
  FileTable& files = state.files;
  const InputHandle gedcom_in = files.open_input(kGedcomIn, gedcom_file, loc::kAssemblyOpenGedcom);
  const InputHandle family_index =
      files.open_input(kFamilyIndexIn, state.index_file(kFamilyIndexFile), loc::kAssemblyOpenFamilyIndex);
  findings.numbers.pass_three_starts();  // before FAM.TMP's lines take memory
  FamilyIndex families(std::vector<std::string>{});
  read_family_index(files, family_index, families);
  findings.numbers.family_index_read(families.line_count());

  state.stage = stage::kImportAssembly;
  FamilyDataFile data(files, kDataFile);
  // Written under a temporary name, which the data file takes only once
  // it is complete.
  std::string opened_as = data.open(data_file, true, loc::kAssemblyOpenDataFile);
  data.write_header(1, "", loc::kAssemblyFirstHeader);
  data.clear_event_record();
  EventRecordBuilder builder(data, state.progress);
  builder.set_expected_record_count(findings.expected_records);
  builder.set_note_records(&findings.notes);
  builder.set_person_numbers(&findings.numbers);
  BuilderSink sink(builder);
  RecordAssembler records(families, sink, &findings.children);
  state.progress.data_file_started(opened_as);

  // The account, where one is kept, sees every line: those the pass leaves
  // unread by their level, the others whole before the assembly takes it.
  // Its rows are kept by ImportAccount; counts alone by AccountTally.
  AccountRequest& asked = state.account;
  const bool report = asked.kept && !asked.report.empty();
  if (report) files.open_staged_output(AccountRequest::kReportFile, asked.report, loc::kAssemblyOpenReport);

  GedcomLineReader gedcom(files, gedcom_in, findings.decoding);
  std::string_view line;
  auto cancel_if_asked = [&] {
    if (state.progress.cancel_requested()) {
      files.discard_all();  // the data file's temporary file with it, and the report's
      throw JobCancelled{};
    }
  };
  auto read_with_account = [&](auto& account) {
    while (!begins_with(line, "0 TRLR")) {
      cancel_if_asked();
      const bool continuing_note = builder.continues_note();
      auto passed_over = [&](RawLine raw) {
        return passed_over_by_assembly(raw, continuing_note) && account.passes_over(raw);
      };
      if (!gedcom.next_unless(passed_over, loc::kAssemblyReadGedcom, line)) continue;
      builder.line_ends_in(gedcom.trimmed_end());
      account.line_ends_in(gedcom.trimmed_end());
      account.take(line);
      records.take(line);
      if (account.wants_lookup()) account.looked_up(records.last_lookup_found(), records.last_family_lookup());
    }
    account.finish();
    asked.counts = account.counts();
  };
  if (!asked.kept) {
    while (!begins_with(line, "0 TRLR")) {
      cancel_if_asked();
      const bool continuing_note = builder.continues_note();
      auto passed_over = [continuing_note](RawLine raw) { return passed_over_by_assembly(raw, continuing_note); };
      if (gedcom.next_unless(passed_over, loc::kAssemblyReadGedcom, line)) {
        builder.line_ends_in(gedcom.trimmed_end());
        records.take(line);
      }
    }
  } else if (asked.rows != nullptr) {
    ImportAccount account(builder.values(), *findings.account_preview, findings.notes, *asked.rows);
    account.start();
    read_with_account(account);
  } else {
    AccountTally tally(builder.values());
    read_with_account(tally);
  }
  state.counts.records = data.next_record_number() - 2;
  data.write_header(data.next_record_number() - 2, kCompleteTitle, loc::kAssemblyFinalHeader);
  // The report takes its name once the data file has: a failure then is
  // told as a warning, and the earlier report keeps its name.
  publish_then(files, kDataFile, loc::kAssemblyPublish, state.progress, [&] {
    if (report) {
      if (std::string late = files.publish(AccountRequest::kReportFile, loc::kAssemblyPublishReport); !late.empty()) {
        state.progress.warning(late);
      }
    }
    files.close_all(loc::kAssemblyClose);
  });
}

}  // namespace lum
