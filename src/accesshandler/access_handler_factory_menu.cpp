// CAccessHandlerFactory: the family access-control menus.
#include "accesshandler/access_handler_factory.h"

#include "accessctrl/access_ctrl_family_menus.h"
#include "accesshandler/access_handler_family_bridges.h"

#include <QString>

#include <memory>

namespace NAccessHandler
{

namespace
{

template <typename TBridge>
bool isBridge(const CAccessHandlerIgxtBridge* a_poBridge)
{
    return dynamic_cast<const TBridge*>(a_poBridge) != nullptr;
}

} // namespace

NAccessCtrl::CAccessCtrlMenu* CAccessHandlerFactory::createAccessCtrlMenu(QWidget* a_poParent,
                                                                         NIgxt::CDeviceConstants& a_roDevice) const
{
    using namespace NAccessCtrl;
    // A menu belongs to the family whose bridge carries its commands: the
    // bridge's own choice (alias resolved, triples only) decides, so the
    // two can never disagree.
    const std::unique_ptr<CAccessHandlerIgxtBridge> poBridge(createBridge(a_roDevice.getDeviceID()));
    const CAccessHandlerIgxtBridge* poFamily = poBridge.get();
    // The host gives the menu its own title.
    const QString oTitle;
    CAccessCtrlMenu* poMenu = nullptr;
    if (isBridge<CAccessHandlerIgxtBridgeSdx002>(poFamily))
        poMenu = new CAccessCtrlMenuSdx002(oTitle, a_roDevice);
    else if (isBridge<CAccessHandlerIgxtBridgeSdx003>(poFamily))
        poMenu = new CAccessCtrlMenuSdx003(oTitle, a_roDevice);
    else if (isBridge<CAccessHandlerIgxtBridgeRotavo>(poFamily))
        poMenu = new CAccessCtrlMenuRotavo(oTitle, a_roDevice);
    else if (isBridge<CAccessHandlerIgxtBridgeNoxa>(poFamily))
        poMenu = new CAccessCtrlMenuNoxa(oTitle, a_roDevice);
    else if (isBridge<CAccessHandlerIgxtBridgeSkarn>(poFamily))
        poMenu = new CAccessCtrlMenuSkarn(oTitle, a_roDevice);
    else if (isBridge<CAccessHandlerIgxtBridgeIgx3>(poFamily))
        poMenu = new CAccessCtrlMenuIgx3(oTitle, a_roDevice);
    else if (isBridge<CAccessHandlerIgxtBridgeIgx4>(poFamily))
        poMenu = new CAccessCtrlMenuIgx4(oTitle, a_roDevice);
    else if (isBridge<CAccessHandlerIgxtBridgeIgx5>(poFamily))
        poMenu = new CAccessCtrlMenuIgx5(oTitle, a_roDevice);
    else if (isBridge<CAccessHandlerIgxtBridgeIgx6>(poFamily))
        poMenu = new CAccessCtrlMenuIgx6(oTitle, a_roDevice);
    if (poMenu != nullptr && a_poParent != nullptr)
    {
        // setParent with the parent alone would turn the popup into an
        // ordinary child widget.
        poMenu->setParent(a_poParent, poMenu->windowFlags());
    }
    return poMenu;
}

} // namespace NAccessHandler
