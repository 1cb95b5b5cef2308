#pragma once

#include <string>
#include <string_view>

namespace lum {

// How a date came to fit EventDate, by the step that made it fit: the steps
// are tried in this order, each on what the one before made.
enum class DateFit {
  kWhole,            // it fitted as it stands, a dual year included
  kMonthsShortened,  // English month names written in full became JAN ... DEC
  kDualYearCut,      // the text before its first "/" (the later form of a dual year dropped)
  kCalendarPhrase,   // "@#DJULIAN@ 24 APR 1827" became "(24 APR 1827)"
  kCutPhrase,        // a phrase of its first characters: "(BET 1899 AND)"
};

struct FittedDate {
  std::string_view text;  // the date itself, or the text in the caller's room
  DateFit how;
};

// The date as EventDate keeps it: whole when it fits the field's bytes; a
// longer one is made to fit without becoming another date, the first step
// that fits deciding. A phrase of the date's first characters always fits,
// so no date is cut by the field into one that reads as a different date
// ("BET 1899 AND 19"). `room` holds the text when it changed; its storage is
// reused from call to call.
FittedDate fit_date(std::string_view date, std::string& room);

}  // namespace lum
