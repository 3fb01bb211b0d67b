#include "platform/text/SizeText.h"

#include <gtest/gtest.h>

#include "tests/support/NumberFormats.h"

namespace trekvoz::platform {
namespace {

struct FormatCase {
    double value;
    const char* point;  // as shown with "."; the "," form is derived
};

const FormatCase kFormatCases[] = {
    {0, "0"},
    {3.57, "3.57"},
    {3.5, "3.5"},
    {3, "3"},
    {0.05, "0.05"},
    {0.01, "0.01"},
    {20.48, "20.48"},
    {4096, "4096"},
    {1024.07, "1024.07"},
    {4096.3, "4096.3"},
    {0.1 + 0.2, "0.3"},  // a sum of sizes shows no binary noise
    {3.57 + 20.48 + 0.12, "24.17"},
    {123456789012.34, "123456789012.34"},
    {1.0 / 3.0, "0.333333333333333"},  // 15 significant digits
    {2.0 / 3.0, "0.666666666666667"},
    {99999999999999.99, "100000000000000"},  // 16 digits: rounded to 15
    {999999999999999.4, "999999999999999"},  // the largest that stays plain (and readable)
    {-0.0, "0"},
};

// The decimal separator is put in and read back as it is, however many bytes it takes; the
// group separator never shows in a size text.
struct NamedFormat {
    const char* name;
    platform::NumberFormat numbers;
};
const NamedFormat kFormats[] = {
    {"point", testing::kPointNumbers},
    {"comma, no-break space groups", testing::kCommaNumbers},
    {"U+066B", testing::kArabicNumbers},
};

// The text with its "." written as `numbers` writes it.
std::string WithSeparator(std::string text, const platform::NumberFormat& numbers) {
    if (const auto point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, numbers.decimalPoint);
    return text;
}

TEST(SizeTextTest, FormatsInGeneralDecimalFormWithTheUsersSeparator) {
    for (const NamedFormat& format : kFormats) {
        for (const FormatCase& c : kFormatCases) {
            SCOPED_TRACE(std::string(c.point) + " with " + format.name);
            EXPECT_EQ(FormatSizeText(c.value, format.numbers),
                      WithSeparator(c.point, format.numbers));
        }
    }
}

TEST(SizeTextTest, ParsesWhatItFormats) {
    for (const NamedFormat& format : kFormats) {
        for (const FormatCase& c : kFormatCases) {
            SCOPED_TRACE(std::string(c.point) + " with " + format.name);
            const std::string text = FormatSizeText(c.value, format.numbers);
            const auto parsed = ParseSizeText(text, format.numbers);
            ASSERT_TRUE(parsed.has_value());
            EXPECT_EQ(FormatSizeText(*parsed, format.numbers), text);
        }
        EXPECT_DOUBLE_EQ(*ParseSizeText(WithSeparator("3.57", format.numbers), format.numbers),
                         3.57)
            << format.name;
    }
}

TEST(SizeTextTest, RefusesOtherTexts) {
    for (const char* text : {"", "Не найден!", "3.57", "1,2,3", "3,57x", " 3", "1e5", "0x10"})
        EXPECT_FALSE(ParseSizeText(text, testing::kCommaNumbers).has_value()) << text;
    EXPECT_FALSE(ParseSizeText("3,57", testing::kPointNumbers).has_value());
    // Another separator, a separator cut in half, two of them.
    const std::string sep = testing::kArabicNumbers.decimalPoint;
    const std::string first = sep.substr(0, 1);
    const std::string second = sep.substr(1);
    const std::string others[] = {"3.57", "3,57", "3" + first + "57", "3" + second + "57",
                                  "3" + sep + "5" + sep + "7"};
    for (const std::string& text : others)
        EXPECT_FALSE(ParseSizeText(text, testing::kArabicNumbers).has_value()) << text;
}

}  // namespace
}  // namespace trekvoz::platform
