#include "platform/ui/DisplayFormat.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* format;
    double value;
    const char* expected;
};

class DisplayFormatBrazil : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DisplayFormatBrazil, FormatsWithBrazilianSeparators) {
    const FormatCase& c = GetParam();
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    EXPECT_EQ(platform::formatFloat(QString::fromUtf8(c.format), c.value, brazil),
              QString::fromUtf8(c.expected))
        << c.format << " with " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayFormatBrazil,
    ::testing::Values(
        // positive, grouping, fixed decimals
        FormatCase{"#,0.000", 1234.5, "1.234,500"}, FormatCase{"#,##0.00", 1234567.891, "1.234.567,89"},
        FormatCase{",0", 1234567, "1.234.567"}, FormatCase{"##,###,##0.000", 12.3456, "12,346"},
        FormatCase{"##,###,##0", 3, "3"}, FormatCase{"0.00", 0.5, "0,50"},
        // literal prefix and quoted literal suffix
        FormatCase{"Total:,0", 15320, "Total:15.320"}, FormatCase{"Total:,0", 0, "Total:0"},
        FormatCase{"#,0.00\" kg\"", 2, "2,00 kg"},
        // negative: one section takes a minus sign; the second section shows the magnitude
        FormatCase{"#,0.000", -1234.5, "-1.234,500"}, FormatCase{"#,0.000;(#,0.000)", -1234.5, "(1.234,500)"},
        FormatCase{"#,0.000;(#,0.000)", 1234.5, "1.234,500"},
        // zero, and values that round to zero, take the third section when there is one
        FormatCase{"#,0.000;(#,0.000);\"zero\"", 0, "zero"},
        FormatCase{"#,0.000;(#,0.000);\"zero\"", -0.0001, "zero"},
        FormatCase{"#,0.000;(#,0.000)", 0, "0,000"}, FormatCase{"#.##", 0, ""},
        // optional decimals and rounding half away from zero
        FormatCase{"0.##", 2.5, "2,5"}, FormatCase{"0.##", 2, "2"}, FormatCase{"0.00", 0.125, "0,13"},
        FormatCase{"0.00", -0.125, "-0,13"}, FormatCase{"0", 2.5, "3"},
        FormatCase{"#,0.0", 999999.96, "1.000.000,0"},
        // large values keep every digit
        FormatCase{"#,0.000", 987654321012.345, "987.654.321.012,345"},
        // an empty format gives the plain number
        FormatCase{"", 1234.5, "1234,5"}));

TEST(DisplayFormat, SeparatorsComeFromTheLocale) {
    EXPECT_EQ(platform::formatFloat(QStringLiteral("#,0.000"), 1234.5, QLocale::c()),
              QStringLiteral("1,234.500"));
}

} // namespace
