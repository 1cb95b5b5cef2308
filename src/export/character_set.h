#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text_encoding.h"

// Which character set a data file's text takes, and how its lines go out as
// UTF-8. Data files made by this import hold UTF-8; those of older programs
// hold the PC character set (code page 437), or what a user says they hold.
// One read of every line to be written decides, before the first is written:
// a file whose header names its character set cannot change its mind.

namespace lum {

// What the "1 CHAR" line names: "ASCII" while every byte written is ASCII,
// else "UTF-8", the only form the lines are written in.
enum class CharacterSet { kAscii, kUtf8 };
std::string_view character_set_name(CharacterSet set);

// The decision for one file.
struct DataFileText {
  // Empty: every line is written as it was built (all are valid UTF-8).
  // Set: some line is not, so every line is read in this character set and
  // written as UTF-8.
  std::optional<TextEncoding> read_as;
  CharacterSet written = CharacterSet::kAscii;
};

// Takes every line (or value) that will be written, each whole, so that no
// character spans two of them, and gives the decision.
class CharacterSetFinder {
 public:
  // `legacy`: what the text is read in when it is not all UTF-8.
  explicit CharacterSetFinder(TextEncoding legacy = TextEncoding::kCp437) : legacy_(legacy) {}

  void add(std::string_view line);
  DataFileText result() const;
  // Lines are read in the legacy set and something beyond ASCII is written:
  // nothing that follows can change the result.
  bool settled() const { return not_utf8_ && legacy_beyond_ascii_; }
  // A line of valid UTF-8 would change nothing: one beyond ASCII came
  // already, in either reading.
  bool utf8_changes_nothing() const { return beyond_ascii_ && legacy_beyond_ascii_; }

 private:
  TextEncoding legacy_;
  bool not_utf8_ = false;
  // A line of valid UTF-8 held a byte above 127.
  bool beyond_ascii_ = false;
  // Some line read in the legacy set gives a byte above 127.
  bool legacy_beyond_ascii_ = false;
};

// Lines as a decision says: the line itself, or its reading in UTF-8 in room
// reused from line to line (valid until the next call).
class LineTranscoder {
 public:
  explicit LineTranscoder(const DataFileText& text = {}) : read_as_(text.read_as) {}
  std::string_view operator()(std::string_view line) {
    if (!read_as_) return line;
    return transcoded(line);
  }

 private:
  std::string_view transcoded(std::string_view line);
  std::optional<TextEncoding> read_as_;
  std::string room_;
};

}  // namespace lum
