#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

// The lines of FAM.TMP, searched as the file is read: from where the
// previous look-up stopped, around to the start, and once more.
class FamilyIndex {
 public:
  explicit FamilyIndex(std::vector<std::string> lines);  // FAM.TMP's lines in file order

  struct Parents {
    std::string father_entry, father_xref, mother_entry, mother_xref;
  };
  // The parent entries that follow the line equal to `sought`; all empty
  // when no line equals it or the family has none.
  Parents lookup(std::string_view sought);

 private:
  const std::string& read();
  bool at_end() const { return position_ == lines_.size(); }
  void read_parent_entries(Parents& parents);

  std::vector<std::string> lines_;
  std::size_t position_ = 0;
};

}  // namespace lum
