#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The one name chosen for each person among the texts that name it: its own
// records' Name, a spouse's text in Relatives, a parent's in a child's. The
// texts are cuts of one name by fields of different widths, so a text that
// begins another gives way to it; a person's own first name, once seen, is
// the beginning every text must have. The texts are kept end to end in one
// buffer.

namespace lum {

class NameChoice {
 public:
  using Id = std::uint32_t;

  // A kept text: where it lies in the buffer, and whether its end is known
  // (a father's name ended by the blanks before "M-"), so that a last blank
  // it has is its own; else it ran to its field's end.
  struct Candidate {
    std::uint64_t offset = 0;
    std::uint8_t length = 0;
    bool closed = false;
  };

  // What the choice keeps in each person, held in the person (so that one
  // fetch brings both) in the room of one candidate.
  struct State {
    std::uint64_t offset = 0;  // of the best text
    std::uint8_t length = 0;
    bool closed = false;
    bool has_candidate = false;
    bool has_others = false;  // more candidates kept aside, rare
    // The length of its first non-blank own Name, once seen.
    std::uint8_t own_name_length = kNoOwnName;

    static constexpr std::uint8_t kNoOwnName = 0xFF;
    Candidate best() const { return {offset, length, closed}; }
    void set_best(const Candidate& c) {
      offset = c.offset;
      length = c.length;
      closed = c.closed;
    }
    bool has_own_name() const { return own_name_length != kNoOwnName; }
  };

  // A text that names the person (without its field's padding).
  void offer(Id person, State& state, std::string_view text, bool closed);
  // The person's own first non-blank Name.
  void set_own(Id person, State& state, std::string_view text);
  // The name chosen: the longest, a closed one before an open one, else the
  // first; none for a person whose own records' Names are all blank.
  std::optional<Candidate> chosen(Id person, const State& state, bool has_own_records) const;
  std::string_view text_of(const Candidate& c) const { return std::string_view(texts_).substr(c.offset, c.length); }
  // Where the best text lies, for fetching it early; null for none.
  const char* best_text(const State& state) const {
    return state.has_candidate ? texts_.data() + state.offset : nullptr;
  }
  // Lets go of every text.
  void clear();

 private:
  Candidate store(std::string_view text, bool closed);
  bool begins_with_own_name(const State& state, std::string_view text) const;
  void merge(std::vector<Candidate>& set, const Candidate& c) const;

  std::string texts_;
  // The rare person named by texts that do not continue one another, while
  // its own name is not known yet (hand-made files).
  std::unordered_map<Id, std::vector<Candidate>> others_;
};

}  // namespace lum
