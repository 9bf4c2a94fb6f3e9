#ifndef QFT_FIRMWARE_ORDERING_H
#define QFT_FIRMWARE_ORDERING_H

namespace NFirmware
{

// -1, 0 or 1 as a_tLeft is below, equal to or above a_tRight.
template <typename T>
int compareValues(T a_tLeft, T a_tRight)
{
    if (a_tLeft < a_tRight)
        return -1;
    return (a_tLeft > a_tRight) ? 1 : 0;
}

} // namespace NFirmware

#endif
