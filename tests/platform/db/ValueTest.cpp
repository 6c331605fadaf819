// Values: the day-count date-time, text forms under regional settings, conversions,
// and the packed row.
#include "platform/db/DatabaseError.h"
#include "platform/db/DateTime.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Row.h"
#include "platform/db/Variant.h"

#include <gtest/gtest.h>

using namespace dbaccess;

namespace {

// Sets the process-wide regional settings for one test and puts the old ones back.
class LocaleScope {
public:
    // The member initializer runs before the body, so saved_ already holds a copy of the settings
    // when the locale is overwritten. The whole FormatSettings is kept, so a change to another
    // field inside the scope is undone as well.
    explicit LocaleScope(const QLocale& locale) : saved_(formatSettings()) {
        formatSettings().locale = locale;
    }
    // Runs on every way out of the scope, including a fatal assertion's early return or an
    // exception, so later tests in the same process see the settings as they were.
    ~LocaleScope() { formatSettings() = saved_; }

private:
    FormatSettings saved_;
};

const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);

// One instant written twice: as calendar fields and as the day count they must equal. The test
// reads each row in both directions.
struct DateCase {
    int y, mo, d, h, mi, s, ms;
    double days;
};

} // namespace

TEST(DateTimeTest, DayCountsBothWays) {
    // Before the epoch the integer part is the day and the fraction the time of day.
    const DateCase cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, 0.0},     {1899, 12, 31, 0, 0, 0, 0, 1.0},
        {1900, 1, 1, 0, 0, 0, 0, 2.0},       {2000, 1, 1, 0, 0, 0, 0, 36526.0},
        {2000, 1, 1, 3, 0, 0, 0, 36526.125}, {1899, 12, 30, 12, 0, 0, 0, 0.5},
        {1899, 12, 29, 6, 0, 0, 0, -1.25},   {1899, 12, 29, 0, 0, 0, 0, -1.0},
        {1899, 12, 28, 18, 0, 0, 0, -2.75},  {1800, 1, 1, 0, 0, 0, 0, -36522.0},
    };
    // The fraction counts forward from midnight even when the day is negative: -2.75 is day -2, 28
    // December 1899, plus 0.75 of a day, hence 18:00. Plain arithmetic on the number line would
    // land on 27 December at 06:00. Every fraction here is a multiple of one eighth, so it is
    // exact in binary.
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_DOUBLE_EQ(DateTime::fromDate(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms).days, c.days);
        const QDateTime back = DateTime(c.days).toQDateTime();
        EXPECT_EQ(back.date(), QDate(c.y, c.mo, c.d));
        EXPECT_EQ(back.time(), QTime(c.h, c.mi, c.s, c.ms));
    }
}

TEST(DateTimeTest, MillisecondsSurviveTheRoundTrip) {
    // Times a millisecond from midnight are where rounding can change the date. For 29 December
    // 1899 at 23:59:59.999 the count is about -1.99999999; rounded to -2 it would become 28
    // December, a day back instead of a millisecond forward.
    const QDateTime cases[] = {
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2026, 12, 15), QTime(0, 0, 0, 1)),
        QDateTime(QDate(1850, 6, 1), QTime(13, 45, 7, 321)),
        QDateTime(QDate(1899, 12, 29), QTime(23, 59, 59, 999)),
    };
    for (const QDateTime& dt : cases) {
        SCOPED_TRACE(dt.toString(Qt::ISODateWithMs).toStdString());
        const DateTime d = DateTime::fromQDateTime(dt);
        EXPECT_EQ(d.toQDateTime(), dt);
        // Dropping the time has to cut toward zero, not downward: -1.99999999 must give -1, which
        // is 29 December, while a floor would give -2 and the wrong day.
        EXPECT_EQ(d.datePart().toQDateTime(), QDateTime(dt.date(), QTime(0, 0)));
        EXPECT_TRUE(d.hasTime());
    }
}

TEST(VariantTest, TextFormUnderRegionalSettings) {
    struct Case {
        Variant value;
        const char* c;
        const char* brazilian;
    };
    // No grouping separators appear in either column, whole reals drop the decimal part, and a
    // third needs sixteen digits. Dates and booleans read the same under both locales; just the
    // decimal sign of a real changes.
    const Case cases[] = {
        {Variant(), "", ""},
        {Variant(1.5), "1.5", "1,5"},
        {Variant(3.0), "3", "3"},
        {Variant(-2.25), "-2.25", "-2,25"},
        {Variant(1234567.25), "1234567.25", "1234567,25"},
        {Variant(0.1), "0.1", "0,1"},
        {Variant(1.0 / 3.0), "0.3333333333333333", "0,3333333333333333"},
        {Variant(std::int64_t(1234567)), "1234567", "1234567"},
        {Variant(true), "True", "True"},
        {Variant(DateTime::fromDate(2026, 12, 15)), "15/12/2026", "15/12/2026"},
        {Variant(DateTime::fromDate(2026, 12, 15, 10, 30, 5)), "15/12/2026 10:30:05", "15/12/2026 10:30:05"},
        {Variant("texto"), "texto", "texto"},
    };
    for (const QLocale& locale : {QLocale::c(), brazil}) {
        // Built anew on each pass, so the first locale is undone before the second is set.
        LocaleScope scope(locale);
        const bool isBrazil = locale == brazil;
        for (const Case& c : cases) {
            EXPECT_EQ(c.value.toText(), QString::fromUtf8(isBrazil ? c.brazilian : c.c))
                << "locale " << locale.name().toStdString() << " value " << c.c;
        }
    }
}

TEST(VariantTest, TextToNumberTriesRegionalThenC) {
    struct Case {
        const char* text;
        double c;
        double brazilian;
    };
    // Under Brazilian settings the dot is the grouping sign, so "1.5" must come out as 1.5 and not
    // as 15. Blanks around a number and an exponent are accepted in both locales.
    const Case cases[] = {
        {"1.5", 1.5, 1.5}, // C form accepted under a decimal comma
        {"1,5", -1, 1.5},  // -1: not a number in C
        {" 42 ", 42, 42},  {"-0.25", -0.25, -0.25}, {"1e3", 1000, 1000},
    };
    for (const QLocale& locale : {QLocale::c(), brazil}) {
        LocaleScope scope(locale);
        const bool isBrazil = locale == brazil;
        for (const Case& c : cases) {
            const double want = isBrazil ? c.brazilian : c.c;
            SCOPED_TRACE(std::string(c.text) + " in " + locale.name().toStdString());
            // The marker is compared as a plain number, so no case in the table can expect a real
            // result of -1.
            if (want == -1)
                EXPECT_THROW(Variant(c.text).toReal(), ConversionError);
            else
                EXPECT_DOUBLE_EQ(Variant(c.text).toReal(), want);
        }
    }
}

TEST(VariantTest, Conversions) {
    LocaleScope scope(brazil);
    EXPECT_EQ(Variant("12").toInt(), 12);
    EXPECT_EQ(Variant(2.5).toInt(), 2); // rounds half to even
    EXPECT_EQ(Variant(3.5).toInt(), 4);
    EXPECT_TRUE(Variant("true").toBool());
    EXPECT_FALSE(Variant("0").toBool());
    EXPECT_EQ(Variant("15/12/2026 10:30").toDateTime(), DateTime::fromDate(2026, 12, 15, 10, 30));
    EXPECT_EQ(Variant("2026-12-15").toDateTime(), DateTime::fromDate(2026, 12, 15));
    // Null converts without an error, to zero as a number and to empty text, unlike the empty
    // string, which is refused as a number in the next test.
    EXPECT_EQ(Variant().toReal(), 0.0);
    EXPECT_EQ(Variant().toText(), QString());
    EXPECT_EQ(Variant::fromBytes("abc").toText(), QStringLiteral("abc"));
    // Equality crosses the numeric kinds, so integer 1 equals real 1.0, but it does not convert
    // text: "1" and 1 stay different.
    EXPECT_EQ(Variant(1), Variant(1.0));
    EXPECT_EQ(Variant(), Variant::null());
    EXPECT_FALSE(Variant("1") == Variant(1));
}

TEST(VariantTest, BadTextNamesTheTextAndTheKind) {
    struct Case {
        std::function<void()> convert;
        const char* message;
    };
    // No language is set here, so the English wording depends on the process-wide setting. A test
    // that left language 1 or 2 behind would make these comparisons fail.
    const Case cases[] = {
        {[] { Variant("abc").toReal(); }, "'abc' is not a valid floating point value"},
        {[] { Variant("").toReal(); }, "'' is not a valid floating point value"},
        {[] { Variant("1x").toInt(); }, "'1x' is not a valid integer value"},
        {[] { Variant("32/13/2020").toDateTime(); }, "'32/13/2020' is not a valid date and time value"},
        {[] { Variant("talvez").toBool(); }, "'talvez' is not a valid boolean value"},
    };
    for (const Case& c : cases) {
        try {
            c.convert();
            // Records the failure without returning, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// The words follow the language of the user's screens; the English form stays the
// technical one that the database's message patterns match.
TEST(VariantTest, BadTextIsWordedInTheScreensLanguage) {
    struct Case {
        int language;
        const char* number;
        const char* date;
    } cases[] = {
        {1, "'600,5x' não é um número válido", "'32/13/2020' não é uma data e hora válida"},
        {2, "'600,5x' no es un número válido", "'32/13/2020' no es una fecha y hora válida"},
        {3, "'600,5x' is not a valid floating point value", "'32/13/2020' is not a valid date and time value"},
    };
    // The checks below are non-fatal and do not return early, so a failed one still reaches the
    // line that puts this value back.
    const int before = dbaccess::formatSettings().language;
    for (const Case& c : cases) {
        dbaccess::formatSettings().language = c.language;
        try {
            // The trailing x makes the text invalid whichever decimal sign is in force, so the
            // same input fails under all three languages and is quoted unchanged in each message.
            Variant("600,5x").toReal();
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.number));
            EXPECT_EQ(e.technical(), QStringLiteral("'600,5x' is not a valid floating point value"));
        }
        try {
            Variant("32/13/2020").toDateTime();
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.date));
        }
    }
    dbaccess::formatSettings().language = before;
}

TEST(RowTest, PacksEveryKindOfValue) {
    // The byte value is given its length of 3 because it starts with a zero byte, which would
    // otherwise end it at once. The last entry is a text without characters, kept apart from the
    // null in the first.
    const std::vector<Variant> values = {
        Variant(),
        Variant(true),
        Variant(std::int64_t(-7)),
        Variant(2.75),
        Variant(DateTime::fromDate(2026, 1, 2, 3, 4, 5)),
        Variant(QStringLiteral("ação")),
        Variant::fromBytes(QByteArray("\x00\x01\xff", 3)),
        Variant(QString()),
    };
    const RowPtr row = Row::pack(values);
    ASSERT_EQ(row->columnCount(), int(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The type needs its own check because values of different numeric kinds can be equal: an
        // integer that came back as a real would pass the comparison below.
        EXPECT_EQ(row->value(int(i)).type(), values[i].type()) << i;
        EXPECT_EQ(row->value(int(i)), values[i]) << i;
    }
    EXPECT_TRUE(row->isNull(0));
    // Empty text must stay text once packed; if it were marked by its zero length alone, it would
    // come back as null.
    EXPECT_FALSE(row->isNull(7));
}

TEST(RowTest, HoldsLittleMoreThanItsValues) {
    // 15 numbers: an 8-byte header, a tag each (padded to 8), a slot each.
    const RowPtr numbers = Row::pack(std::vector<Variant>(15, Variant(1.5)));
    // 8 + 16 + 120 gives 144 bytes: fifteen one-byte tags take 15 and are padded to 16 so that the
    // slots start on a multiple of 8.
    EXPECT_EQ(numbers->byteSize(), 8u + 16u + 15u * 8u);
    const RowPtr text = Row::pack({Variant(QStringLiteral("0123456789"))});
    // One tag padded to 8, one slot, then the ten characters at one byte each, 34 bytes in all.
    // The tail is not padded, and the text is not kept in QString's two-byte units.
    EXPECT_EQ(text->byteSize(), 8u + 8u + 8u + 10u);
}
