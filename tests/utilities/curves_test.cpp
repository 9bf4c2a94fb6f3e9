#include "utilities/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using NUtilities::angleDifference;
using NUtilities::clipCurve;

namespace
{

struct TPoint
{
    double dX;
    double dY;
};

std::vector<TPoint> clipped(const std::vector<TPoint>& a_roPoints, double a_dBound1, double a_dBound2)
{
    QVector<double> oX;
    QVector<double> oY;
    for (const TPoint& roPoint : a_roPoints)
    {
        oX.append(roPoint.dX);
        oY.append(roPoint.dY);
    }
    clipCurve(oX, oY, a_dBound1, a_dBound2);
    EXPECT_EQ(oX.size(), oY.size());
    std::vector<TPoint> oResult;
    for (int i = 0; i < qMin(oX.size(), oY.size()); ++i)
        oResult.push_back({oX.at(i), oY.at(i)});
    return oResult;
}

void expectPoints(const std::vector<TPoint>& a_roActual, const std::vector<TPoint>& a_roExpected)
{
    ASSERT_EQ(a_roActual.size(), a_roExpected.size());
    for (size_t i = 0; i < a_roActual.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(a_roActual[i].dX, a_roExpected[i].dX) << "point " << i;
        EXPECT_DOUBLE_EQ(a_roActual[i].dY, a_roExpected[i].dY) << "point " << i;
    }
}

} // namespace

TEST(AngleDifference, ShortWayRoundBothCycles)
{
    struct TCase
    {
        double dA;
        double dB;
        bool b720;
        double dExpected;
    };
    const TCase aoCases[] = {
        {10, 350, false, 20},
        {350, 10, false, 20},
        {10, 190, false, 180}, // exactly half the cycle
        {0, 0, true, 0},
        {30, 700, true, 50},
        {100, 400, true, 300},
        {0, 360, true, 360},
        {1000, 10, true, -270}, // inputs are not reduced into the cycle
    };
    for (const TCase& roCase : aoCases)
        EXPECT_DOUBLE_EQ(angleDifference(roCase.dA, roCase.dB, roCase.b720), roCase.dExpected)
            << roCase.dA << " " << roCase.dB;
    EXPECT_TRUE(std::isnan(angleDifference(std::nan(""), 10, false)));
}

TEST(ClipCurve, ClipsToTheBandWithInterpolatedCrossings)
{
    struct TCase
    {
        std::vector<TPoint> oInput;
        double dBound1;
        double dBound2;
        std::vector<TPoint> oExpected;
    };
    const TCase aoCases[] = {
        {{{5, 20}}, 0, 10, {{5, 10}}},
        {{{5, 20}}, 10, 0, {{5, 10}}},
        {{{5, -3}}, 0, 10, {{5, 0}}},
        // Starts below: begins at x = 0 on the bound, whatever the x range.
        {{{10, -5}, {20, 5}}, 0, 100, {{0, 0}, {15, 0}, {20, 5}}},
        {{{0, 5}, {10, 15}, {20, 5}}, 0, 10, {{0, 5}, {5, 10}, {15, 10}, {20, 5}}},
        {{{0, 5}, {10, 15}, {20, 5}}, 10, 0, {{0, 5}, {5, 10}, {15, 10}, {20, 5}}},
        {{{0, -1}, {1, -2}, {2, -3}}, 0, 10, {{0, 0}, {2, 0}}},
        {{{0, 0}, {1, 10}}, 0, 10, {{0, 0}, {1, 10}}},
        // Repeated x: the first of the two points is dropped.
        {{{0, 5}, {1, 6}, {1, 7}, {2, 8}}, 0, 10, {{0, 5}, {1, 7}, {2, 8}}},
        // Below, then through the band and above.
        {{{0, -10}, {10, 10}, {20, 30}}, 0, 20, {{0, 0}, {5, 0}, {10, 10}, {15, 20}, {20, 20}}},
    };
    for (const TCase& roCase : aoCases)
        expectPoints(clipped(roCase.oInput, roCase.dBound1, roCase.dBound2), roCase.oExpected);
}

TEST(ClipCurve, EmptyCurveStaysAndNanCountsAsInsideAtAStart)
{
    QVector<double> oX;
    QVector<double> oY;
    clipCurve(oX, oY, 0, 10);
    EXPECT_TRUE(oX.isEmpty());
    EXPECT_TRUE(oY.isEmpty());

    const double dNan = std::numeric_limits<double>::quiet_NaN();
    // Starting a segment, a NaN counts as inside and is kept.
    oX = {0, 1};
    oY = {dNan, 5};
    clipCurve(oX, oY, 0, 10);
    ASSERT_EQ(oX, (QVector<double> {0, 1}));
    ASSERT_EQ(oY.size(), 2);
    EXPECT_TRUE(std::isnan(oY.at(0)));
    EXPECT_EQ(oY.at(1), 5.0);

    // Ending one, it lies across the bound: the lower pass emits a crossing
    // at x = NaN, whose segments the upper pass then drops.
    oX = {0, 1};
    oY = {5, dNan};
    clipCurve(oX, oY, 0, 10);
    ASSERT_EQ(oX, (QVector<double> {1}));
    ASSERT_EQ(oY.size(), 1);
    EXPECT_TRUE(std::isnan(oY.at(0)));
}

TEST(ClipCurve, ShorterYVectorIsNeverReadPastItsEnd)
{
    // Only the points that have a y value take part.
    QVector<double> oX {0, 10, 20, 30};
    QVector<double> oY {5, 15};
    clipCurve(oX, oY, 0, 10);
    EXPECT_EQ(oX, (QVector<double> {0, 5, 10}));
    EXPECT_EQ(oY, (QVector<double> {5, 10, 10}));

    oX = {1, 2};
    oY.clear();
    clipCurve(oX, oY, 0, 10);
    EXPECT_TRUE(oX.isEmpty());
    EXPECT_TRUE(oY.isEmpty());

    // A longer y vector: the surplus values are dropped.
    oX = {1};
    oY = {3, 4, 5};
    clipCurve(oX, oY, 0, 10);
    EXPECT_EQ(oX, (QVector<double> {1}));
    EXPECT_EQ(oY, (QVector<double> {3}));
}
