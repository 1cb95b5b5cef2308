#pragma once

#include <array>
#include <string_view>

// Texts fixed when the program is built: change them here.

namespace lum::settings {

// Title screen, rows 16 to 20: notice, maker, street, town, telephone.
inline constexpr std::array<std::string_view, 5> kMakerLines = {
    "Copyright (C) 1991",    "Lumenvale Genealogy Works", "100 Example Street",
    "Springfield, XX 00000", "Telephone (555) 010-0100",
};

// The exported GEDCOM header: the note, then its five continuation lines
// (maker, street, town, telephone, notice).
inline constexpr std::string_view kHeaderNote = "Created by Lumenvale Convert";
inline constexpr std::array<std::string_view, 5> kHeaderContinuations = {
    "Lumenvale Genealogy Works", "100 Example Street", "Springfield, XX 00000", "(555) 010-0100", "Copyright (C) 1991",
};

// The program's licence, as LICENSE states it: the About screen and
// --version show these lines.
inline constexpr std::string_view kCopyrightLine = "Copyright (c) 2026 the Lumenvale Convert developers";
inline constexpr std::string_view kLicenceName = "MIT";
// Where users report problems: the end of --help and of the manual page.
inline constexpr std::string_view kReportAddress = "lumconvert@example.org";

// Product information: three paragraphs of 3, 5 and 2 lines, each line at
// most 80 characters; the second line is exactly 80.
inline constexpr std::array<std::string_view, 10> kProductBody = {
    "    Lumenvale Convert is free software under the MIT licence: anyone may use,",
    "copy, change and pass it on, for a fee or without one, as the file LICENSE says.",
    kCopyrightLine,
    "    If you find Lumenvale Convert useful, you can support its further",
    "development by telling others about it and by sending us your comments, your",
    "suggestions and the GEDCOM files that it did not convert as you expected. The",
    "source code of the program comes with it, under the same licence, for anyone",
    "who wants to study it or to adapt it to another family data program.",
    "    PAF is a registered trademark of Intellectual Reserve, Inc., which has no",
    "part in this program.",
};

// Product information, rows 16 to 19: maker, street, town, telephone.
inline constexpr std::array<std::string_view, 4> kContactLines = {
    "Lumenvale Genealogy Works",
    "100 Example Street",
    "Springfield, XX 00000",
    "(555) 010-0100",
};

}  // namespace lum::settings
