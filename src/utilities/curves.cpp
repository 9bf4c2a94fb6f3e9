#include "utilities/curves.h"

#include <utility>

namespace NUtilities
{

namespace
{

// One pass against one bound. Only segments with strictly rising x take
// part; the stretch outside the band is replaced by its two crossings.
void clipPass(const QVector<double>& a_roX, const QVector<double>& a_roY, int a_iPoints, double a_dBound,
    bool a_bUpper, QVector<double>& a_roOutX, QVector<double>& a_roOutY)
{
    auto isBeyond = [a_bUpper, a_dBound](double a_dValue) {
        return a_bUpper ? a_dValue > a_dBound : a_dValue < a_dBound;
    };
    auto isInside = [a_bUpper, a_dBound](double a_dValue) {
        return a_bUpper ? a_dValue <= a_dBound : a_dValue >= a_dBound;
    };
    auto append = [&a_roOutX, &a_roOutY](double a_dX, double a_dY) {
        a_roOutX.append(a_dX);
        a_roOutY.append(a_dY);
    };

    a_roOutX.clear();
    a_roOutY.clear();
    for (int k = 0; k + 1 < a_iPoints; ++k)
    {
        const double dX0 = a_roX.at(k);
        const double dX1 = a_roX.at(k + 1);
        const double dY0 = a_roY.at(k);
        const double dY1 = a_roY.at(k + 1);
        if (!(dX1 - dX0 > 0.0))
            continue;
        const double dSlope = (dY1 - dY0) / (dX1 - dX0);
        const double dCrossing = (a_dBound - (dY1 - dSlope * dX1)) / dSlope;
        if (isBeyond(dY0))
        {
            if (a_roOutX.isEmpty())
                append(0.0, a_dBound);
            if (!isBeyond(dY1))
                append(dCrossing, a_dBound);
        }
        else
        {
            append(dX0, dY0);
            if (!isInside(dY1))
                append(dCrossing, a_dBound);
        }
    }
    const double dLastY = a_roY.at(a_iPoints - 1);
    append(a_roX.at(a_iPoints - 1), isBeyond(dLastY) ? a_dBound : dLastY);
}

} // namespace

double angleDifference(double a_dA, double a_dB, bool a_bCycle720)
{
    const double dFull = a_bCycle720 ? 720.0 : 360.0;
    const double dHalf = a_bCycle720 ? 360.0 : 180.0;
    if (a_dA == a_dB)
        return 0.0;
    const double dDistance = a_dA > a_dB ? a_dA - a_dB : a_dB - a_dA;
    return dDistance < dHalf ? dDistance : dFull - dDistance;
}

void clipCurve(QVector<double>& a_roX, QVector<double>& a_roY, double a_dBound1, double a_dBound2)
{
    if (a_dBound1 > a_dBound2)
        std::swap(a_dBound1, a_dBound2);
    if (a_roX.isEmpty())
        return;
    // A y vector shorter than x leaves the points without a y value out,
    // so no element past the end of either vector is ever read.
    const int iPoints = qMin(a_roX.size(), a_roY.size());
    if (iPoints == 0)
    {
        a_roX.clear();
        a_roY.clear();
        return;
    }
    QVector<double> oX;
    QVector<double> oY;
    clipPass(a_roX, a_roY, iPoints, a_dBound1, false, oX, oY);
    QVector<double> oClippedX;
    QVector<double> oClippedY;
    clipPass(oX, oY, oX.size(), a_dBound2, true, oClippedX, oClippedY);
    a_roX = oClippedX;
    a_roY = oClippedY;
}

} // namespace NUtilities
