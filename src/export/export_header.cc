#include "export/export_header.h"

#include <cstdio>
#include <string>

#include "common/build_settings.h"
#include "common/locations.h"

namespace lum {
namespace {

// "MM-DD-YYYY".
std::string gedcom_date(const Date& date) {
  char text[32];
  // Month and day are zero-padded to two digits, the year to four: 7 March 2024 gives
  // "03-07-2024".
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

}  // namespace

void write_export_header(const LineWriter& write, const Date& today, CharacterSet character_set) {
  write("0 HEAD", loc::kExportWriteHead);
  write("1 NOTE " + std::string(settings::kHeaderNote), loc::kExportWriteHeaderNote);
  for (std::string_view text : settings::kHeaderContinuations) {
    write("2 CONT " + std::string(text), loc::kExportWriteHeaderCont);
  }
  write("1 SOUR Lumenvale Convert", loc::kExportWriteSource);
  write("1 DATE " + gedcom_date(today), loc::kExportWriteDate);
  // This pointer must match the @U1@ that opens the submitter's record below, or the link leads
  // nowhere.
  write("1 SUBM @U1@", loc::kExportWriteSubmitterLink);
  write("1 GEDC", loc::kExportWriteGedc);
  write("2 VERS 5.5.1", loc::kExportWriteGedcVersion);
  write("2 FORM LINEAGE-LINKED", loc::kExportWriteGedcForm);
  write("1 CHAR " + std::string(character_set_name(character_set)), loc::kExportWriteCharacterSet);
  write("0 @U1@ SUBM", loc::kExportWriteSubmitter);
  // Reuses the first continuation text, so that list must never be empty.
  write("1 NAME " + std::string(settings::kHeaderContinuations[0]), loc::kExportWriteSubmitterName);
}

}  // namespace lum
