#include "platform/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace lum {
namespace {

// Looked up by byte - 0x80. A kind other than kUndefined and kMark is treated as a base character.
struct AnselByte {
  char32_t code_point;
  std::uint8_t kind;
};
struct Decomposition {
  char32_t composed, base, mark;
};
struct CombiningClass {
  char32_t code_point;
  std::uint8_t value;
};
struct Composition {
  char32_t first, second, composed;
};

#include "platform/ansel_tables.inc"

constexpr std::uint8_t kUndefined = 0;
constexpr std::uint8_t kMark = 2;

// Windows-1252's 0x80-0x9F; 0xA0-0xFF are U+00A0-U+00FF.
constexpr std::array<char32_t, 32> kCp1252Low = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// 0x80 takes entry 0, U+20AC. The five bytes without a character (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// give U+FFFD.
char32_t cp1252_code_point(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252Low[byte - 0x80];
  return byte;
}

void append_code_point(char32_t code_point, std::string& out) {
  char bytes[4];
  out.append(bytes, encode_utf8(code_point, bytes));
}

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

std::uint8_t combining_class(char32_t code_point) {
  const auto* end = std::end(kCombiningClasses);
  const auto* at = std::lower_bound(std::begin(kCombiningClasses), end, code_point,
                                    [](const CombiningClass& c, char32_t cp) { return c.code_point < cp; });
  // A code point not in the table gets class 0, so it counts as a starter and not as a mark to be
  // moved.
  return at != end && at->code_point == code_point ? at->value : 0;
}

std::optional<char32_t> composition(char32_t first, char32_t second) {
  const auto* end = std::end(kCompositions);
  const auto* at = std::lower_bound(std::begin(kCompositions), end, Composition{first, second, 0},
                                    [](const Composition& a, const Composition& b) {
                                      // The table must be sorted by first, then second; composed
                                      // takes no part, hence the 0 in the key.
                                      return a.first != b.first ? a.first < b.first : a.second < b.second;
                                    });
  if (at != end && at->first == first && at->second == second) return at->composed;
  return std::nullopt;
}

// Room reused from character to character of one text, so that a text
// with marks costs no allocation per character.
struct MarkRoom {
  std::vector<char32_t> marks;  // as ANSEL gave them, before their base
  std::vector<char32_t> run;    // the base's own mark, then the marks
  std::vector<char32_t> kept;   // the marks that composed with nothing
};

// Canonical order: by combining class, stable, within each stretch between
// marks of class 0 (the joiners), across which nothing moves. The stretches
// are a few marks long, so an insertion sort serves.
void put_in_canonical_order(std::vector<char32_t>& run) {
  for (std::size_t i = 1; i < run.size(); ++i) {
    const char32_t mark = run[i];
    const std::uint8_t mark_class = combining_class(mark);
    if (mark_class == 0) continue;
    std::size_t at = i;
    // Classes 230, 220 become 220, 230. The strict test keeps marks of equal class in their order,
    // and a class 0 entry stops the shift because 0 is not greater than any class.
    while (at > 0 && combining_class(run[at - 1]) > mark_class) {
      run[at] = run[at - 1];
      --at;
    }
    run[at] = mark;
  }
}

// One base and the marks that ANSEL put before it, in normalisation form C:
// the base decomposed, the marks in canonical order, then composed as far as
// they go.
void append_composed(char32_t base, MarkRoom& room, std::string& out) {
  if (room.marks.empty()) {
    append_code_point(base, out);
    return;
  }
  std::vector<char32_t>& run = room.run;
  run.clear();
  // The base's own mark goes into the run ahead of the others, so that a given mark of lower class
  // can sort before it and compose with the bare base first.
  const auto* decomposed = std::find_if(std::begin(kDecompositions), std::end(kDecompositions),
                                        [&](const Decomposition& d) { return d.composed == base; });
  if (decomposed != std::end(kDecompositions)) {
    base = decomposed->base;
    run.push_back(decomposed->mark);
  }
  run.insert(run.end(), room.marks.begin(), room.marks.end());
  room.marks.clear();
  put_in_canonical_order(run);
  char32_t starter = base;
  std::vector<char32_t>& kept = room.kept;
  kept.clear();
  int last_class = -1;  // of the last mark kept since the starter; -1: none
  for (char32_t mark : run) {
    const int mark_class = combining_class(mark);
    // A joiner ends the current group: the starter and its kept marks are written out, and the
    // joiner becomes the starter for the marks after it.
    if (mark_class == 0) {
      append_code_point(starter, out);
      for (char32_t k : kept) append_code_point(k, out);
      kept.clear();
      starter = mark;
      last_class = -1;
      continue;
    }
    // A kept mark of the same class blocks this one: with 230 kept, another 230 fails the test and
    // is kept too, while after a kept 220 it may still compose. A mark that composes leaves
    // last_class alone, so the next can compose with the result.
    if (last_class < mark_class) {
      if (auto composed = composition(starter, mark)) {
        starter = *composed;
        continue;
      }
    }
    kept.push_back(mark);
    last_class = mark_class;
  }
  append_code_point(starter, out);
  for (char32_t k : kept) append_code_point(k, out);
}

void append_ansel(std::string_view bytes, std::string& out) {
  MarkRoom room;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      if (is_control(byte)) {
        // Marks do not reach across a control byte such as a line end: those still waiting are
        // dropped, not put on the next line's first letter.
        room.marks.clear();
        out.push_back(c);
      } else if (room.marks.empty()) {
        out.push_back(c);
      } else {
        append_composed(byte, room, out);
      }
      continue;
    }
    const AnselByte& entry = kAnselHigh[byte - 0x80];
    if (entry.kind == kMark) {
      room.marks.push_back(entry.code_point);
      continue;
    }
    // An undefined byte still serves as a base, so the waiting marks are written after U+FFFD and
    // do not move on to the next character.
    append_composed(entry.kind == kUndefined ? char32_t{0xFFFD} : entry.code_point, room, out);
  }
}

void append_utf8_or_cp1252(std::string_view bytes, std::string& out) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      out.push_back(bytes[at++]);
      continue;
    }
    if (std::size_t length = valid_utf8_sequence(bytes, at)) {
      out.append(bytes.substr(at, length));
      at += length;
      continue;
    }
    // Only this byte is taken as Windows-1252, and the next is tried as UTF-8 again, so one stray
    // byte does not spoil the valid text behind it. A lone 0xE9 becomes U+00E9, written as C3 A9.
    append_code_point(cp1252_code_point(byte), out);
    ++at;
  }
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The size test comes first because std::equal reads as many characters from b as a has. Only
  // ASCII letters are folded, whatever the locale.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
           return upper(x) == upper(y);
         });
}

bool names_one_of(std::string_view value, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return equal_ignoring_case(value, n); });
}

}  // namespace

// Unknown and empty values fall through to UTF-8, whose decoder also copes with Windows-1252
// bytes. The Latin-1 names share kCp1252, which differs from Latin-1 only in 0x80-0x9F.
TextEncoding encoding_of_char_value(std::string_view value) {
  if (equal_ignoring_case(value, "ANSEL")) return TextEncoding::kAnsel;
  if (names_one_of(value, {"ANSI", "WINDOWS-1252", "CP1252", "WINDOWS", "IBM WINDOWS", "ISO-8859-1", "ISO8859-1",
                           "LATIN1", "LATIN-1"})) {
    return TextEncoding::kCp1252;
  }
  if (names_one_of(value, {"IBMPC", "IBM PC", "MSDOS", "MS-DOS", "DOS", "CP437", "IBM437"})) {
    return TextEncoding::kCp437;
  }
  return TextEncoding::kUtf8;
}

// Unlike encoding_of_char_value(), an unknown name gives nullopt, leaving the caller to deal with
// it, and no aliases are accepted.
std::optional<TextEncoding> encoding_of_option(std::string_view name) {
  if (equal_ignoring_case(name, "cp437")) return TextEncoding::kCp437;
  if (equal_ignoring_case(name, "cp1252")) return TextEncoding::kCp1252;
  if (equal_ignoring_case(name, "ansel")) return TextEncoding::kAnsel;
  if (equal_ignoring_case(name, "utf-8")) return TextEncoding::kUtf8;
  return std::nullopt;
}

void append_as_utf8(std::string_view bytes, TextEncoding from, std::string& out) {
  if (all_ascii(bytes)) {
    // ASCII reads the same in all four; ANSEL's marks are all high bytes.
    out.append(bytes);
    return;
  }
  switch (from) {
    case TextEncoding::kUtf8: append_utf8_or_cp1252(bytes, out); return;
    case TextEncoding::kAnsel: append_ansel(bytes, out); return;
    case TextEncoding::kCp1252:
      for (char c : bytes) append_code_point(cp1252_code_point(static_cast<unsigned char>(c)), out);
      return;
    case TextEncoding::kCp437:
      for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
          out.push_back(c);
        } else {
          append_code_point(cp437_to_unicode(byte), out);
        }
      }
      return;
  }
}

std::string as_utf8(std::string_view bytes, TextEncoding from) {
  std::string out;
  // Exact for ASCII, only a starting size otherwise: the single Windows-1252 byte 0x80 becomes
  // three bytes.
  out.reserve(bytes.size());
  append_as_utf8(bytes, from, out);
  return out;
}

}  // namespace lum
