#include "export/name_choice.h"

#include <algorithm>

namespace lum {

NameChoice::Candidate NameChoice::store(std::string_view text, bool closed) {
  Candidate c;
  c.offset = texts_.size();
  c.length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), UINT8_MAX));
  c.closed = closed;
  texts_.append(text.substr(0, c.length));
  return c;
}

bool NameChoice::begins_with_own_name(const State& state, std::string_view text) const {
  return text.size() >= state.own_name_length &&
         text_of(state.best()).substr(0, state.own_name_length) == text.substr(0, state.own_name_length);
}

// The texts kept for someone: none is the beginning of another, since the
// longer always wins. A text that one of them begins with adds nothing but,
// at the same length, that its end is known; one that continues some of
// them takes the place of the first and drops the rest.
void NameChoice::merge(std::vector<Candidate>& set, const Candidate& c) const {
  const std::string_view text = text_of(c);
  for (Candidate& kept : set) {
    const std::string_view kept_text = text_of(kept);
    if (kept_text.starts_with(text)) {
      if (kept_text.size() == text.size() && c.closed) kept.closed = true;
      return;
    }
  }
  bool placed = false;
  std::size_t out = 0;
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (text.starts_with(text_of(set[i]))) {
      if (!placed) set[out++] = c;
      placed = true;
    } else {
      set[out++] = set[i];
    }
  }
  set.resize(out);
  if (!placed) set.push_back(c);
}

void NameChoice::offer(Id person, State& state, std::string_view text, bool closed) {
  if (text.empty()) return;
  if (state.has_own_name() && !begins_with_own_name(state, text)) return;
  if (!state.has_candidate) {
    state.set_best(store(text, closed));
    state.has_candidate = true;
    return;
  }
  const std::string_view best = text_of(state.best());
  if (!state.has_others) {
    // The usual case: the same name again, cut elsewhere.
    if (best.starts_with(text)) {
      if (best.size() == text.size() && closed) state.closed = true;
      return;
    }
    if (text.starts_with(best)) {
      state.set_best(store(text, closed));
      return;
    }
  }
  std::vector<Candidate> set{state.best()};
  if (state.has_others) {
    auto& others = others_[person];
    set.insert(set.end(), others.begin(), others.end());
  }
  // Stored first: the merge compares stored texts. A text that adds
  // nothing costs its bytes once, in a case that hand-made files alone make.
  merge(set, store(text, closed));
  state.set_best(set.front());
  if (set.size() > 1) {
    others_[person].assign(set.begin() + 1, set.end());
    state.has_others = true;
  } else if (state.has_others) {
    others_.erase(person);
    state.has_others = false;
  }
}

void NameChoice::set_own(Id person, State& state, std::string_view text) {
  if (!state.has_others) {
    // The usual case: the name others gave it is its own, or a longer cut
    // of it, which stays; else its own replaces it.
    const std::string_view own_text = text.substr(0, std::min<std::size_t>(text.size(), UINT8_MAX));
    if (!state.has_candidate || !text_of(state.best()).starts_with(own_text)) state.set_best(store(own_text, false));
    state.has_candidate = true;
    state.own_name_length = static_cast<std::uint8_t>(own_text.size());
    return;
  }
  std::vector<Candidate> set;
  const Candidate own = store(text, false);
  const std::string_view own_text = text_of(own);
  auto keep_if_continuing = [&](const Candidate& c) {
    if (text_of(c).starts_with(own_text)) merge(set, c);
  };
  if (state.has_candidate) keep_if_continuing(state.best());
  if (state.has_others) {
    for (const Candidate& c : others_[person]) keep_if_continuing(c);
    others_.erase(person);
    state.has_others = false;
  }
  merge(set, own);
  state.set_best(set.front());
  state.has_candidate = true;
  state.own_name_length = own.length;
  if (set.size() > 1) {
    others_[person].assign(set.begin() + 1, set.end());
    state.has_others = true;
  }
}

std::optional<NameChoice::Candidate> NameChoice::chosen(Id person, const State& state, bool has_own_records) const {
  // Own records whose Names are all blank: it has no name.
  if (!state.has_candidate || (has_own_records && !state.has_own_name())) return std::nullopt;
  Candidate chosen = state.best();
  if (state.has_others) {
    // The longest, a closed one before an open one, else the first.
    for (const Candidate& c : others_.at(person)) {
      if (c.length > chosen.length || (c.length == chosen.length && c.closed && !chosen.closed)) chosen = c;
    }
  }
  return chosen;
}

void NameChoice::clear() {
  std::string().swap(texts_);
  others_.clear();
}

}  // namespace lum
