/*
 * Checks a list of name and number pairs that is searched in both directions. Names match exactly,
 * values within a tolerance of about 1e-6, and a refused addition or a failed getValue or getName
 * leaves a message. Each test that expects or rules out messages creates its CMessageCapture
 * before using the list.
 */
#include "utilities/named_values.h"

#include "common/message_capture.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <limits>

using NUtilities::CNamedValues;
using NUtilities::TNamedValue;

TEST(NamedValues, EmptyListReportsFailedLookups)
{
    NTestSupport::CMessageCapture oCapture;
    const CNamedValues oValues;
    // A failed lookup returns 0.0, which a stored zero would also give; containsName tells the two
    // apart.
    EXPECT_EQ(oValues.getValue("A"), 0.0);
    const QString oName = oValues.getName(1.5);
    EXPECT_TRUE(oName.isEmpty());
    EXPECT_TRUE(oName.isNull());
    EXPECT_TRUE(oValues.getNames().isEmpty());
    EXPECT_FALSE(oValues.containsName("A"));
    EXPECT_FALSE(oValues.containsValue(0.0));
    // Two messages for four failed searches: containsName and containsValue report nothing.
    EXPECT_EQ(oCapture.messages(),
        (QStringList {"CNamedValues::getValue - name not in list \"A\"", "CNamedValues::getName - value not in list 1.5"}));
}

TEST(NamedValues, RefusesDuplicateNamesAndMatchingValues)
{
    NTestSupport::CMessageCapture oCapture;
    CNamedValues oValues;
    oValues.addValue("A", 1.0);
    oValues.addValue("A", 2.0);
    // The name is new, but the value is only 5e-7 away from that of "A" and counts as the same.
    // The message shows it rounded, as 1.
    oValues.addValue("B", 1.0000005);
    EXPECT_EQ(oCapture.messages(),
        (QStringList {"CNamedValues::addValue - value/name already in list 2 \"A\"",
            "CNamedValues::addValue - value/name already in list 1 \"B\""}));
    // Drops the two expected messages so that the check below sees only those of the next
    // additions.
    oCapture.clear();
    oValues.addValue("B", 1.00001);
    oValues.addValue("a", 3.0); // names are case-sensitive
    EXPECT_TRUE(oCapture.messages().isEmpty());
    EXPECT_EQ(oValues.getNames(), (QStringList {"A", "B", "a"}));
    EXPECT_EQ(oValues.getValue("B"), 1.00001);
    EXPECT_EQ(oValues.getValue("a"), 3.0);
}

TEST(NamedValues, LooksUpBothWaysWithinTolerance)
{
    NTestSupport::CMessageCapture oCapture;
    CNamedValues oValues;
    oValues.addValue("A", 1.0);
    // 1.5e-6 away from "A", so it is accepted, although the ranges in which the two values match
    // overlap.
    oValues.addValue("B", 1.0000015);
    EXPECT_TRUE(oCapture.messages().isEmpty());

    EXPECT_EQ(oValues.getName(1.0000001), QString("A"));
    // 8e-7 from "A" and 7e-7 from "B": the order of insertion decides, not the smaller distance.
    EXPECT_EQ(oValues.getName(1.0000008), QString("A")); // matches both, the earlier wins
    EXPECT_EQ(oValues.getName(1.000002), QString("B"));
    EXPECT_TRUE(oValues.containsValue(0.9999991));
    // 1.6e-6 above "B", the nearest value, and so out of reach.
    EXPECT_FALSE(oValues.containsValue(1.0000031));
    EXPECT_TRUE(oCapture.messages().isEmpty());

    EXPECT_EQ(oValues.getValue("a"), 0.0);
    // Comparisons with NaN are false, so it matches no entry.
    EXPECT_TRUE(oValues.getName(std::numeric_limits<double>::quiet_NaN()).isEmpty());
    EXPECT_FALSE(oValues.containsValue(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_EQ(oCapture.messages().size(), 2);
    EXPECT_EQ(oCapture.messages().at(0), QString("CNamedValues::getValue - name not in list \"a\""));
    EXPECT_EQ(oCapture.messages().at(1), QString("CNamedValues::getName - value not in list nan"));
    EXPECT_EQ(oValues.getNames(), (QStringList {"A", "B"}));
}

TEST(NamedValues, PairCopiesBothFields)
{
    const TNamedValue oEmpty;
    EXPECT_TRUE(oEmpty.name.isEmpty());
    EXPECT_EQ(oEmpty.value, 0.0);
    TNamedValue oPair {"X", 2.5};
    TNamedValue oCopy(oPair);
    oPair.name = "Y";
    EXPECT_EQ(oCopy.name, QString("X"));
    EXPECT_EQ(oCopy.value, 2.5);
    // Self-assignment must leave the pair intact.
    oCopy = oCopy;
    EXPECT_EQ(oCopy.name, QString("X"));
}
