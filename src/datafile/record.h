#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/file_system.h"

namespace lum {

// A fixed-width window onto the 256 bytes of a record.
struct Field {
  std::size_t offset;
  std::size_t width;
};

namespace header_field {
inline constexpr Field kSpare{0, 1};
inline constexpr Field kRecordCount{1, 10};
inline constexpr Field kReserved{11, 10};
inline constexpr Field kTitle{21, 235};
}  // namespace header_field

namespace event_field {
inline constexpr Field kReserved1{0, 15};
inline constexpr Field kReserved2{15, 4};
inline constexpr Field kName{19, 45};
inline constexpr Field kSex{64, 1};
inline constexpr Field kPersonNumber{65, 6};
inline constexpr Field kEventType{71, 12};
inline constexpr Field kEventDate{83, 15};
inline constexpr Field kEventPlace{98, 40};
inline constexpr Field kRelatives{138, 51};
inline constexpr Field kFatherNumber{189, 6};
inline constexpr Field kMotherNumber{195, 6};
inline constexpr Field kReserved3{201, 6};
inline constexpr Field kNote{207, 49};
}  // namespace event_field

// The event record's fields in their order, under their names.
struct NamedField {
  std::string_view name;
  Field field;
};
inline constexpr std::array<NamedField, 13> kEventLayout = {{
    {"Reserved1", event_field::kReserved1},
    {"Reserved2", event_field::kReserved2},
    {"Name", event_field::kName},
    {"Sex", event_field::kSex},
    {"PersonNumber", event_field::kPersonNumber},
    {"EventType", event_field::kEventType},
    {"EventDate", event_field::kEventDate},
    {"EventPlace", event_field::kEventPlace},
    {"Relatives", event_field::kRelatives},
    {"FatherNumber", event_field::kFatherNumber},
    {"MotherNumber", event_field::kMotherNumber},
    {"Reserved3", event_field::kReserved3},
    {"Note", event_field::kNote},
}};

// The title the import writes into the header of every data file it completes.
inline constexpr std::string_view kCompleteTitle = "PAF merge temporary file";

// The EventType of the one record of an individual without events: its
// name, sex, number, parents and note, no date or place.
inline constexpr std::string_view kPersonRecordType = "PERSON";

// How many of the first `width` bytes of `value` a field of that width keeps:
// all of them, unless the cut would fall inside a UTF-8 character (the kept
// bytes end in a lead byte and fewer continuation bytes than it announces,
// and the first byte left out continues it); then the unfinished character
// is left out as well, so no field ends in half a character. A value that is
// not UTF-8 at the cut is cut at `width`.
std::size_t kept_length(std::string_view value, std::size_t width);

// One record of the family data file, seen through either layout.
class Record {
 public:
  Record() { clear(); }
  // Every byte a blank.
  void clear() { bytes_.fill(' '); }
  // Left-justified, filled with blanks, cut to the field's width
  // (kept_length).
  void set(Field field, std::string_view value);
  // Always exactly the field's width, trailing blanks included.
  std::string_view get(Field field) const { return std::string_view(bytes_.data() + field.offset, field.width); }
  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }

 private:
  std::array<char, kRecordLength> bytes_;
};

}  // namespace lum
