#include "platform/system/SizeText.h"

#include <gtest/gtest.h>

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

TEST(SizeTextTest, FormatsInGeneralDecimalFormWithEitherSeparator) {
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.point);
        const std::string expected = c.point;
        EXPECT_EQ(FormatSizeText(c.value, '.'), expected);
        std::string comma = expected;
        for (char& ch : comma)
            if (ch == '.') ch = ',';
        EXPECT_EQ(FormatSizeText(c.value, ','), comma);
    }
}

TEST(SizeTextTest, ParsesWhatItFormats) {
    for (const char separator : {'.', ','}) {
        for (const FormatCase& c : kFormatCases) {
            SCOPED_TRACE(std::string(c.point) + " with '" + separator + "'");
            const std::string text = FormatSizeText(c.value, separator);
            const auto parsed = ParseSizeText(text, separator);
            ASSERT_TRUE(parsed.has_value());
            EXPECT_EQ(FormatSizeText(*parsed, separator), text);
        }
    }
    EXPECT_DOUBLE_EQ(*ParseSizeText("3,57", ','), 3.57);
    EXPECT_DOUBLE_EQ(*ParseSizeText("3.57", '.'), 3.57);
}

TEST(SizeTextTest, RefusesOtherTexts) {
    for (const char* text : {"", "Не найден!", "3.57", "1,2,3", "3,57x", " 3", "1e5", "0x10"})
        EXPECT_FALSE(ParseSizeText(text, ',').has_value()) << text;
    EXPECT_FALSE(ParseSizeText("3,57", '.').has_value());
}

}  // namespace
}  // namespace trekvoz::platform
