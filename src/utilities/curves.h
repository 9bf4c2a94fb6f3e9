#ifndef QFT_UTILITIES_CURVES_H
#define QFT_UTILITIES_CURVES_H

#include <QVector>

namespace NUtilities
{

// Distance of two angles the short way round a 360 or 720 degree cycle.
// The inputs are not reduced into the cycle first.
double angleDifference(double a_dA, double a_dB, bool a_bCycle720);

// Clips the curve (a_roX[k], a_roY[k]) to the band between the two bounds
// (in either order); crossings with the band's edges are interpolated.
// Both vectors are replaced and have equal lengths afterwards.
void clipCurve(QVector<double>& a_roX, QVector<double>& a_roY, double a_dBound1, double a_dBound2);

} // namespace NUtilities

#endif
