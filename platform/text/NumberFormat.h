#pragma once

#include <string>

namespace trekvoz::platform {

// How numbers are written for the user: the decimal separator and the digit group separator of
// the user's regional settings, as UTF-8 (either may take several bytes, as U+066B or a
// no-break space). Read once at start-up and handed to whatever writes a number.
struct NumberFormat {
    std::string decimalPoint = ".";
    std::string groupSeparator = ",";
};

}  // namespace trekvoz::platform
