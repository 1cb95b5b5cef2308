#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/conversion.h"
#include "common/conversion_progress.h"
#include "common/error_stage.h"
#include "platform/clock.h"
#include "platform/file_table.h"
#include "platform/text_encoding.h"

// What a front end needs to know of a conversion besides its steps: how it
// is asked for, which files it takes and what its progress counts. One
// descriptor per conversion, beside its job.

namespace lum {

// One file of a conversion as the user names it.
struct ConversionFile {
  std::string_view what;         // "GEDCOM file", "data file"
  std::string_view placeholder;  // its name in the usage: "GEDCOM", "DATA"
  std::string_view extension;    // given to a name without one of its own
  // "-" may name it: standard input for the input, standard output for an
  // output (a GEDCOM file only: a data file is read and written out of
  // order).
  bool may_be_stream = false;
};

// What the progress of a conversion counts, phase by phase.
enum class ProgressPhases {
  kIndexPasses,  // names found, families found, records written
  kRecordLoop,   // records converted of the total
  kTwoReads,     // records read for the tables, then read again and written
};

// Everything a job is made with; a job takes what it needs.
struct ConversionContext {
  FileTable& files;
  ConversionProgress& progress;
  Clock& clock;
  // What a data file's text is read in when it is not UTF-8 (--encoding).
  std::optional<TextEncoding> encoding;
  // Named by a script: an input that is not what the job converts is
  // refused (kRefused) before anything is written. The menu takes any file.
  bool refuse_other_files = false;
  // A folder of the run's own for the files a job works with and removes
  // (the import's NAME.TMP and FAM.TMP), or "" for the current folder.
  std::string working_folder;
};

using MakeConversion = std::unique_ptr<Conversion> (*)(const ConversionContext& context);

struct ConversionDescriptor {
  std::string_view command;  // the command line's word: "import", "export"
  std::string_view option;   // the option that picks it among the word's, or ""
  std::string_view summary;  // what it does, in the usage
  ConversionFile input;
  ConversionFile output;  // the one the user names; others are named from it
  // The stage of each step (its file operation, which chooses a failure's
  // recovery): opening the input and creating the named output.
  Stage input_stage = Stage::kNone;
  Stage output_stage = Stage::kNone;
  ProgressPhases progress = ProgressPhases::kRecordLoop;
  MakeConversion make = nullptr;
};

}  // namespace lum
