#pragma once

#include <string_view>

#include "platform/utf8.h"

namespace lum {

// The character set that the exported file's header names, told by the
// bytes the export writes: readers of today decode a file by it, where
// guessing garbles every character outside ASCII.
enum class CharacterSet { kAscii, kUtf8, kAnsel };

// As the "1 CHAR" line names it: "ASCII", "UTF-8" or "ANSEL".
std::string_view character_set_name(CharacterSet set);

// The character set of everything given to it, line by line: ASCII while
// every byte is, UTF-8 while the bytes are valid UTF-8, else ANSEL, the
// character set of the GEDCOM files of the data file's era. A line is
// whole, so no character spans two of them.
class CharacterSetFinder {
 public:
  void add(std::string_view line);
  CharacterSet result() const { return set_; }
  // ANSEL: nothing that follows can change it.
  bool settled() const { return set_ == CharacterSet::kAnsel; }

 private:
  CharacterSet set_ = CharacterSet::kAscii;
};

}  // namespace lum
