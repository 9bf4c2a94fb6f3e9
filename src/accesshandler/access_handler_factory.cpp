/*
 * Chooses the concrete bridge or access-rule class for a device identity. Both create methods rely
 * on findGroup, which resolves aliases and looks the device up in the triple tables. createBridge
 * depends on that group alone, while createAccessCtrlInfo first compares the unresolved identity
 * with single variants and consults the group only when none fits. A new group therefore needs a
 * table, an EGroup value, a test in findGroup and a case in both switches.
 */
#include "accesshandler/access_handler_factory.h"

#include "accessctrl/access_ctrl_info_devices.h"
#include "accesshandler/access_handler_family_bridges.h"

namespace NAccessHandler
{

namespace
{

using NIgxt::CDeviceID;

// The part of an identity that selects a group. The extended device identity is left out, so
// variants that differ only there share a group.
struct STriple
{
    quint8 m_ui8Family;
    quint16 m_ui16Number;
    quint8 m_ui8Manufacturer;
};

bool hasTriple(const CDeviceID& a_roDevice, const STriple& a_roTriple)
{
    return a_roDevice.getFamily() == a_roTriple.m_ui8Family && a_roDevice.getNumber() == a_roTriple.m_ui16Number
        && a_roDevice.getManufacturer() == a_roTriple.m_ui8Manufacturer;
}

// N is deduced from the table, so a triple can be added to a group without a count to keep in
// step.
template <std::size_t N>
bool inGroup(const CDeviceID& a_roDevice, const STriple (&a_raoTriples)[N])
{
    for (const STriple& roTriple : a_raoTriples)
    {
        if (hasTriple(a_roDevice, roTriple))
            return true;
    }
    return false;
}

// The device groups, each in the order its triples are tested.
constexpr STriple TRELIN[] = {{2, 1, 1}};
constexpr STriple TRELIN3[] = {{2, 2, 1}};
constexpr STriple ROTAVO[] = {{3, 1, 1}};
constexpr STriple NOXA[] = {{4, 6, 1}};
constexpr STriple SKARN_DC[] = {{5, 1, 1}, {5, 3, 1}};
constexpr STriple IGX3[] = {{1, 7, 1}, {1, 10, 1}};
// The manufacturer is part of the match: family 1, number 5 belongs here with manufacturer 1 or 7,
// but a resolved {1, 5, 3} is in no table and ends as E_GROUP_NONE.
constexpr STriple IGX4[] = {{1, 5, 1}, {1, 5, 7}, {1, 11, 1}};
constexpr STriple IGX5[] = {{1, 15, 1}, {1, 9, 1}, {1, 9, 3}, {1, 12, 1}};
constexpr STriple IGX6[] = {{1, 16, 1}, {1, 6, 1}, {1, 6, 3}};

enum EGroup
{
    E_GROUP_TRELIN,
    E_GROUP_TRELIN3,
    E_GROUP_ROTAVO,
    E_GROUP_NOXA,
    E_GROUP_SKARN_DC,
    E_GROUP_IGX3,
    E_GROUP_IGX4,
    E_GROUP_IGX5,
    E_GROUP_IGX6,
    E_GROUP_NONE
};

// The group of a device, tested group by group in the order above, on the
// alias-resolved family, number and manufacturer.
EGroup findGroup(const CDeviceID& a_roDevice)
{
    // Resolves into a local copy, so the caller's identity stays as given for the exact
    // comparisons in createAccessCtrlInfo.
    const CDeviceID oDevice(a_roDevice.getFamily(), a_roDevice.getNumber(), a_roDevice.getManufacturer(),
                            a_roDevice.getExtendedDeviceId(), true);
    // No triple appears in two tables, so the order of these tests does not affect the result. A
    // triple entered twice would go to the group tested first.
    if (inGroup(oDevice, TRELIN))
        return E_GROUP_TRELIN;
    if (inGroup(oDevice, TRELIN3))
        return E_GROUP_TRELIN3;
    if (inGroup(oDevice, ROTAVO))
        return E_GROUP_ROTAVO;
    if (inGroup(oDevice, NOXA))
        return E_GROUP_NOXA;
    if (inGroup(oDevice, SKARN_DC))
        return E_GROUP_SKARN_DC;
    if (inGroup(oDevice, IGX3))
        return E_GROUP_IGX3;
    if (inGroup(oDevice, IGX4))
        return E_GROUP_IGX4;
    if (inGroup(oDevice, IGX5))
        return E_GROUP_IGX5;
    if (inGroup(oDevice, IGX6))
        return E_GROUP_IGX6;
    return E_GROUP_NONE;
}

} // namespace

CAccessHandlerFactory* CAccessHandlerFactory::instance()
{
    static CAccessHandlerFactory s_oFactory;
    return &s_oFactory;
}

CAccessHandlerIgxtBridge* CAccessHandlerFactory::createBridge(const NIgxt::CDeviceID& a_roDevice) const
{
    // For example, a resolved {5, 3, 1} passes the first four tables, matches the second entry of
    // SKARN_DC and gets the Skarn bridge. The access handler keeps the result and deletes it in
    // releaseBridge.
    switch (findGroup(a_roDevice))
    {
    case E_GROUP_TRELIN:
        return new CAccessHandlerIgxtBridgeSdx002();
    case E_GROUP_TRELIN3:
        return new CAccessHandlerIgxtBridgeSdx003();
    case E_GROUP_ROTAVO:
        return new CAccessHandlerIgxtBridgeRotavo();
    case E_GROUP_NOXA:
        return new CAccessHandlerIgxtBridgeNoxa();
    case E_GROUP_SKARN_DC:
        return new CAccessHandlerIgxtBridgeSkarn();
    case E_GROUP_IGX3:
        return new CAccessHandlerIgxtBridgeIgx3();
    case E_GROUP_IGX4:
        return new CAccessHandlerIgxtBridgeIgx4();
    case E_GROUP_IGX5:
        return new CAccessHandlerIgxtBridgeIgx5();
    case E_GROUP_IGX6:
        return new CAccessHandlerIgxtBridgeIgx6();
    case E_GROUP_NONE:
        // Leaves the switch for the null return, which the access handler treats as a device
        // without PIN operations.
        break;
    }
    return nullptr;
}

NAccessCtrl::CAccessCtrlInfoBase* CAccessHandlerFactory::createAccessCtrlInfo(QWidget* a_poParent,
                                                                              const NIgxt::CDeviceID& a_roDevice) const
{
    using namespace NAccessCtrl;
    // The exact variants compare the identity as given, all four fields:
    // their rules hold for that variant only.
    if (a_roDevice == CDeviceID::DEVICE_TRELIN)
        return new CAccessCtrlInfoSdx002Dosra(a_poParent);
    if (a_roDevice == CDeviceID::DEVICE_TRELIN3)
        return new CAccessCtrlInfoSdx003Dosra(a_poParent);
    if (a_roDevice == CDeviceID::DEVICE_ROTAVO300)
        return new CAccessCtrlInfoRotavo300(a_poParent);
    if (a_roDevice == CDeviceID::DEVICE_NOXEL)
        return new CAccessCtrlInfoNoxaNoxel(a_poParent);
    // Two variants share one rule class here, whereas each comparison above has a class of its
    // own.
    if (a_roDevice == CDeviceID::DEVICE_SKARN_DC_ESP || a_roDevice == CDeviceID::DEVICE_SKARN_DC_COP)
        return new CAccessCtrlInfoSkarnDc(a_poParent);

    // The groups before the IGX groups match only their exact variants
    // above; with any other extended identity they get the base object.
    switch (findGroup(a_roDevice))
    {
    case E_GROUP_IGX3:
        return new CAccessCtrlInfoIgx3(a_poParent);
    case E_GROUP_IGX4:
        return new CAccessCtrlInfoIgx4(a_poParent);
    case E_GROUP_IGX5:
        return new CAccessCtrlInfoIgx5(a_poParent);
    case E_GROUP_IGX6:
        return new CAccessCtrlInfoIgx6(a_poParent);
    // Listed one by one instead of under a default label, so a compiler that checks enum switches
    // can report a group added later but not handled here.
    case E_GROUP_TRELIN:
    case E_GROUP_TRELIN3:
    case E_GROUP_ROTAVO:
    case E_GROUP_NOXA:
    case E_GROUP_SKARN_DC:
    case E_GROUP_NONE:
        break;
    }
    // For example, a {2, 1, 1} device whose extended identity differs from that of DEVICE_TRELIN
    // arrives here, although createBridge gives it the Sdx002 bridge.
    return new CAccessCtrlInfoBase(a_poParent);
}

} // namespace NAccessHandler
