#include "import/date_fitting.h"

#include <array>
#include <cstddef>

#include "datafile/date_phrase.h"
#include "datafile/record.h"

namespace lum {
namespace {

constexpr std::size_t kWidth = event_field::kEventDate.width;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A byte beyond ASCII may belong to a letter ("Décembre"): a month's name
// beside one is not taken for a whole word.
bool may_be_letter(char c) { return is_ascii_letter(c) || static_cast<unsigned char>(c) >= 0x80; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr std::array<std::string_view, 12> kMonths = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                                      "MAY",       "JUNE",     "JULY",     "AUGUST",
                                                      "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};

// The month whose full name `word` is, in any case; -1 for none.
int month_named(std::string_view word) {
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    const std::string_view name = kMonths[m];
    if (word.size() != name.size()) continue;
    std::size_t i = 0;
    while (i < word.size() && upper(word[i]) == name[i]) ++i;
    if (i == word.size()) return static_cast<int>(m);
  }
  return -1;
}

// `text` with every month written in full as its three letters, into `out`;
// false (and `out` left as it may be) when there is none.
bool shorten_months(std::string_view text, std::string& out) {
  bool changed = false;
  out.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    if (!may_be_letter(text[at])) {
      out += text[at++];
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && may_be_letter(text[end])) ++end;
    const std::string_view word = text.substr(at, end - at);
    const int month = month_named(word);
    if (month >= 0) {
      out.append(kMonths[static_cast<std::size_t>(month)].substr(0, 3));
      changed = true;
    } else {
      out.append(word);
    }
    at = end;
  }
  return changed;
}

bool is_phrase(std::string_view text) { return text.size() >= 2 && text.front() == '(' && text.back() == ')'; }

// What follows a leading calendar escape ("@#DJULIAN@ "), or nothing.
bool after_calendar_escape(std::string_view text, std::string_view& rest) {
  if (!text.starts_with("@#D")) return false;
  const std::size_t close = text.find('@', 3);
  if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ' ') return false;
  rest = text.substr(close + 2);
  return true;
}

}  // namespace

FittedDate fit_date(std::string_view date, std::string& room) {
  if (date.size() <= kWidth) return {date, DateFit::kWhole};
  std::string_view text = date;
  // The steps write into `room` through `work`, never reading what they write.
  std::string work;
  if (shorten_months(text, work)) {
    room.swap(work);
    text = room;
    if (text.size() <= kWidth) return {text, DateFit::kMonthsShortened};
  }
  if (!is_phrase(text)) {
    const std::size_t slash = text.find('/');
    if (slash != std::string_view::npos && slash != 0) {
      text = text.substr(0, slash);
      if (text.size() <= kWidth) return {text, DateFit::kDualYearCut};
    }
  }
  std::string_view rest;
  if (after_calendar_escape(text, rest) && rest.size() + 2 <= kWidth) {
    make_date_phrase(rest, work);
    room.swap(work);
    return {room, DateFit::kCalendarPhrase};
  }
  const std::string_view inside = is_phrase(text) ? text.substr(1, text.size() - 2) : text;
  std::string_view head = inside.substr(0, kept_length(inside, kWidth - 2));
  while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
  make_date_phrase(head, work);
  room.swap(work);
  return {room, DateFit::kCutPhrase};
}

}  // namespace lum
