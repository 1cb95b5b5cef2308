#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "export/character_set.h"
#include "platform/clock.h"
#include "platform/file_table.h"

namespace lum {

// The lines of an export's GEDCOM file, each formed of its tags and the data
// file's text and then sent on: to a CharacterSetFinder while the character
// set is being decided, so that it is told by exactly what would be written,
// else into the file, read as the decision says (as built, or read in the
// legacy character set and written as UTF-8). Both exports write every line,
// the header's included, through this; each says only which records become
// which lines.
class GedcomLines {
 public:
  explicit GedcomLines(FileTable& files) : files_(files) { line_.reserve(64); }

  // The file the lines go into, as the step that created it opened it.
  void write_into(OutputHandle file) { number_ = file.number(); }

  // Null: the file.
  void send_to(CharacterSetFinder* finder) { finder_ = finder; }
  void write_text_as(const DataFileText& text) { transcoder_ = LineTranscoder(text); }

  // The line being formed: its start, then text and numbers after it.
  void start(std::string_view text) {
    line_.clear();
    line_.append(text);
  }
  void add(std::string_view text) { line_.append(text); }
  void add(char c) { line_.push_back(c); }
  void add_number(std::uint64_t number);
  std::string_view line() const { return line_; }
  // The line formed, as one line of the file.
  void write(Location at) { write(line_, at); }
  // A line whole.
  void write(std::string_view line, Location at) {
    if (finder_ != nullptr) {
      finder_->add(line);
    } else {
      files_.write_line(number_, transcoder_(line), at);
    }
  }

  // The header both exports write (see export_header).
  void write_header(const Date& today, CharacterSet character_set);

 private:
  FileTable& files_;
  // The handle's number: held as it was given, with no test per line of
  // whether a file was given (before one, the table refuses number 0).
  int number_ = 0;
  CharacterSetFinder* finder_ = nullptr;
  LineTranscoder transcoder_;
  std::string line_;
};

}  // namespace lum
