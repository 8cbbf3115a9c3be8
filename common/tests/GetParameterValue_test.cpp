// Named values in command lines and messages, and their round trip with
// AddParameterValue.
#include "common/GetParameterValue.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include <gtest/gtest.h>

namespace {

// One row: the text searched, the name looked for, the separator between name and value, whether
// escapes are undone, the delimiter that ends a value, and the expected value.
struct ParamCase
{
    const char* name;
    QString text;
    QString key;
    QString separator;
    bool clean;
    QString delimiter;
    QString expected;
};

TEST(GetParameterValue, Table)
{
    const QString eq = QStringLiteral("=");
    const QString blank = QStringLiteral(" ");
    // Names match regardless of case but values keep theirs; a name counts only at the start of
    // the text or after the delimiter, so "/XProfile" is not "/Profile"; a name with no separator,
    // or nothing after it, gives an empty text; with "<" as delimiter the value stops at "</cmd>".
    // Cleaning turns "{2C}" into a comma.
    const ParamCase cases[] = {
        {"whole word in a command line", QStringLiteral("/NOSETTINGS /PROFILE=Studio /diag"),
         QStringLiteral("/Profile"), eq, false, blank, QStringLiteral("Studio")},
        {"name at the very start", QStringLiteral("/Profile=Studio"), QStringLiteral("/Profile"), eq, false, blank,
         QStringLiteral("Studio")},
        {"not inside another word", QStringLiteral("/XProfile=A"), QStringLiteral("/Profile"), eq, false, blank,
         QString()},
        {"quoted value keeps its blanks", QStringLiteral("a /Profile=\"My  Studio\" b"), QStringLiteral("/Profile"), eq,
         false, blank, QStringLiteral("My  Studio")},
        {"present without the separator", QStringLiteral("/Profile /diag"), QStringLiteral("/Profile"), eq, false,
         blank, QString()},
        {"value to the end of the text", QStringLiteral("a=1 b=2"), QStringLiteral("B"), eq, false, blank,
         QStringLiteral("2")},
        {"value keeps its capitals", QStringLiteral("/profile=StUdIo"), QStringLiteral("/PROFILE"), eq, false, blank,
         QStringLiteral("StUdIo")},
        {"empty value", QStringLiteral("/Profile= /diag"), QStringLiteral("/Profile"), eq, false, blank, QString()},
        {"cleaning undoes escapes", QStringLiteral("x Name=ab{2C}c"), QStringLiteral("Name"), eq, true, blank,
         QStringLiteral("ab,c")},
        {"without cleaning escapes stay", QStringLiteral("x Name=ab{2C}c"), QStringLiteral("Name"), eq, false, blank,
         QStringLiteral("ab{2C}c")},
        {"tag form puts nothing in front", QStringLiteral("<Control><cmd>CONNECT</cmd>"), QStringLiteral("<cmd"),
         QStringLiteral(">"), false, QStringLiteral("<"), QStringLiteral("CONNECT")},
        {"comma list", QStringLiteral("LOG,Break=12,Len=30"), QStringLiteral("len"), eq, false, QStringLiteral(","),
         QStringLiteral("30")},
        {"missing name", QStringLiteral("a=1"), QStringLiteral("b"), eq, false, blank, QString()},
    };
    for (const ParamCase& c : cases)
        EXPECT_EQ(GetParameterValue(c.text, c.key, c.separator, c.clean, c.delimiter), c.expected) << c.name;
}

TEST(GetParameterValueEx, WholeWordOnlyWhenAsked)
{
    // With the last argument false the name is found inside "xName"; with true the same text gives
    // nothing.
    EXPECT_EQ(GetParameterValueEx(QStringLiteral("xName=1"), QStringLiteral("Name"), QStringLiteral("="), true,
                                  QStringLiteral(" "), false),
              QStringLiteral("1"));
    EXPECT_EQ(GetParameterValueEx(QStringLiteral("xName=1"), QStringLiteral("Name"), QStringLiteral("="), true,
                                  QStringLiteral(" "), true),
              QString());
    // A tag name is whole-word too when asked, unlike GetParameterValue.
    EXPECT_EQ(GetParameterValueEx(QStringLiteral("a <b>1"), QStringLiteral("<b"), QStringLiteral(">"), false,
                                  QStringLiteral(" "), true),
              QStringLiteral("1"));
    // Cleaning turns "{3D}" into "=", and the next check shows quotes keeping leading and trailing
    // blanks.
    EXPECT_EQ(GetParameterValueEx(QStringLiteral("n=a{3D}b"), QStringLiteral("n"), QStringLiteral("="), true,
                                  QStringLiteral(" "), true),
              QStringLiteral("a=b"));
    EXPECT_EQ(GetParameterValueEx(QStringLiteral("n=\"  a b  \""), QStringLiteral("n"), QStringLiteral("="), true,
                                  QStringLiteral(" "), true),
              QStringLiteral("  a b  "));
}

TEST(ParameterRoundTrip, AddedValuesReadBackUnchanged)
{
    // Values built to break a naive format: empty, quotes, separators and delimiters, braces,
    // control characters, edge blanks, text that already looks like an escape, and text that looks
    // like further parameters.
    const QString values[] = {QStringLiteral("plain"),
                              QStringLiteral("with blanks"),
                              QString(),
                              QStringLiteral("quote\"inside\""),
                              QStringLiteral("a=b,c|d{e}"),
                              QStringLiteral("tab\tand\r\nline"),
                              QStringLiteral("  lead and trail  "),
                              QStringLiteral("{7B}"),
                              QStringLiteral("Name=evil other=1")};
    QString text = QStringLiteral("CARTGROUP_INFO");
    int i = 0;
    // Each value is appended under its own name, P0 to P8, to the same growing text.
    for (const QString& v : values)
        text = qdGeneralFunctions.AddParameterValue(text, QStringLiteral("P%1").arg(i++), v, QStringLiteral("="), 0,
                                                    QStringLiteral(" "));
    i = 0;
    for (const QString& v : values) {
        const QString name = QStringLiteral("P%1").arg(i++);
        // Both readers, with cleaning on, must recover every value exactly, so "{7B}" stays as
        // written and "Name=evil other=1" adds no parameters.
        EXPECT_EQ(GetParameterValueEx(text, name, QStringLiteral("="), true, QStringLiteral(" "), true), v)
            << name.toStdString();
        EXPECT_EQ(GetParameterValue(text, name, QStringLiteral("="), true, QStringLiteral(" ")), v)
            << name.toStdString();
    }
}

} // namespace
