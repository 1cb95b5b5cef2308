#pragma once

#include <string>
#include <vector>

#include "common/error_stage.h"
#include "common/job_result.h"

// What every conversion is to whoever runs it: the same four steps, called
// in order, each ending as a JobResult. Both front ends drive a conversion
// through this and nothing else, so a new conversion needs no new driver.

namespace lum {

class Conversion {
 public:
  virtual ~Conversion() = default;

  // Opens the input under its name (with its extension). Failed: can be
  // called again with another name.
  virtual JobResult open_input(const std::string& name) = 0;
  // Takes the conversion locks of the outputs' folders (kFolderBusy,
  // nothing changed, while another program holds one) and creates each
  // output under a temporary name; the named output is given, any other is
  // named from it or by the job's options. A file of an output's name stays
  // as it is until the conversion is complete. Failed or busy: can be
  // called again.
  virtual JobResult prepare_outputs(const std::string& name) = 0;
  // The conversion; ends with every output given its name (an earlier file
  // of the name kept as NAME~) and every file closed. Cancelled: its
  // clean-up has run.
  virtual JobResult convert() = 0;

  // After a full disk at `stage`: every file closed without writing what it
  // held, then the files that stage leaves (files_after_disk_full) deleted.
  // A failing deletion is the result's failure.
  virtual JobResult clean_up_after_disk_full(Stage stage) = 0;
  virtual std::vector<std::string> files_after_disk_full(Stage stage) const = 0;

  // The file operation under way: that of the last failure after one.
  virtual Stage stage() const = 0;
  // What the completed conversion counted.
  virtual const JobCounts& counts() const = 0;
};

// The three steps in order, on the names as the job takes them; the first
// that does not complete ends the run as its result.
JobResult run_conversion_steps(Conversion& conversion, const std::string& input, const std::string& output);

}  // namespace lum
