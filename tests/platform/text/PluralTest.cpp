#include "platform/text/Plural.h"

#include <gtest/gtest.h>

namespace trekvoz::platform {
namespace {

TEST(PluralTest, TheFormIsTheOneRussianGivesTheCount) {
    const PluralForms songs{"песню", "песни", "песен"};
    struct Case {
        std::uint64_t count;
        std::string_view form;
    };
    const Case cases[] = {
        {0, "песен"},    {1, "песню"},    {2, "песни"},   {3, "песни"},   {4, "песни"},
        {5, "песен"},    {6, "песен"},    {10, "песен"},  {11, "песен"},  {12, "песен"},
        {13, "песен"},   {14, "песен"},   {15, "песен"},  {19, "песен"},  {20, "песен"},
        {21, "песню"},   {22, "песни"},   {24, "песни"},  {25, "песен"},  {101, "песню"},
        {111, "песен"},  {112, "песен"},  {114, "песен"}, {121, "песню"}, {122, "песни"},
        {1001, "песню"}, {1011, "песен"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(Plural(c.count, songs), c.form);
    }
}

}  // namespace
}  // namespace trekvoz::platform
