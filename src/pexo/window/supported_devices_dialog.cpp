/*
 * Fills a tree widget once, in the constructor, from a hard-coded selection of devices. Ignition
 * controllers get three levels (category, model, variant), while the other categories hold their
 * variants directly. The small helpers each create an item, hang it under its parent and, where a
 * further level follows, return it. Once the tree is complete, a last pass over its items makes
 * them display-only.
 */
#include "pexo/window/supported_devices_dialog.h"

#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

#include "firmware/device_id.h"
#include "firmware/device_variant.h"
#include "pexo/base/pexo_global.h"

namespace NPexo
{

namespace
{

using NIgxt::CDeviceID;

// The parent takes ownership of the new item; the returned pointer serves to add children and must
// not be deleted.
QTreeWidgetItem* addChild(QTreeWidgetItem* a_poParent, const QString& a_roText)
{
    QTreeWidgetItem* poItem = new QTreeWidgetItem(QStringList(a_roText));
    a_poParent->addChild(poItem);
    return poItem;
}

// Takes addresses, so the identity objects are not copied; each pointer is dereferenced unchecked
// and must not be null.
void addVariants(QTreeWidgetItem* a_poParent, std::initializer_list<const CDeviceID*> a_oVariants)
{
    for (const CDeviceID* poVariant : a_oVariants)
        addChild(a_poParent, poVariant->name());
}

// A model of the ignition-controller family: family and model name, without
// a blank between them.
QTreeWidgetItem* addModel(QTreeWidgetItem* a_poParent, quint16 a_ui16Model)
{
    // The leading :: selects the global CDeviceID, which holds the name tables, instead of the
    // NIgxt class that the using declaration makes visible here. The model number is a plain array
    // index and must lie within the table: 13 joins familyNames[1] with modelNamesFamily1[13].
    return addChild(a_poParent, QString::fromLatin1(::CDeviceID::familyNames[1]) +
                                    QString::fromLatin1(::CDeviceID::modelNamesFamily1[a_ui16Model]));
}

} // namespace

CSupportedDevicesDialog::CSupportedDevicesDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setupUi(this);
    label->setText(tr("Quilmoran Flash Tool Version %1 Revision %2")
                       .arg(CGlobal::instance()->version())
                       .arg(CGlobal::instance()->revision()));

    QTreeWidget* poTree = treeWidgetSupportedDevices;
    const auto addCategory = [poTree](const QString& a_roText) {
        QTreeWidgetItem* poItem = new QTreeWidgetItem(QStringList(a_roText));
        poTree->addTopLevelItem(poItem);
        return poItem;
    };

    QTreeWidgetItem* poIgnition = addCategory(tr("Ignition Controller"));
    addVariants(addModel(poIgnition, 13), {&CDeviceID::DEVICE_IGX1_1X1_06, &CDeviceID::DEVICE_IGX1_1X1_08});
    addVariants(addModel(poIgnition, 7), {&CDeviceID::DEVICE_IGX3_3X1_06, &CDeviceID::DEVICE_IGX3_3X1_12});
    addVariants(addModel(poIgnition, 10), {&CDeviceID::DEVICE_IGX3P_3X1_06, &CDeviceID::DEVICE_IGX3P_3X1_12});
    addVariants(addModel(poIgnition, 5), {&CDeviceID::DEVICE_IGX4_4X1_08, &CDeviceID::DEVICE_IGX4_4X2_12,
                                          &CDeviceID::DEVICE_IGX4_4X2_16, &CDeviceID::DEVICE_IGX4_4X2_16_ZS});
    addVariants(addModel(poIgnition, 11), {&CDeviceID::DEVICE_IGX4P_4X2_16, &CDeviceID::DEVICE_IGX4P_4X2_16_ZS});
    // The single-output variant of model 15 is listed with model 9.
    addVariants(addModel(poIgnition, 9), {&CDeviceID::DEVICE_IGX5_5X1_08_SE, &CDeviceID::DEVICE_IGX5_5X2_20,
                                          &CDeviceID::DEVICE_IGX5_5X2_16, &CDeviceID::DEVICE_IGX5_5X2_16_ZS});
    addVariants(addModel(poIgnition, 12), {&CDeviceID::DEVICE_IGX5P_5X2_24});
    // Likewise the variant of model 16 with model 6.
    addVariants(addModel(poIgnition, 6), {&CDeviceID::DEVICE_IGX6_6X2_24, &CDeviceID::DEVICE_IGX6_6X2_24_MS});

    // From here on there is no model level: the category item itself is the parent of the
    // variants.
    addVariants(addCategory(tr("Stepper Motor Driver")), {&CDeviceID::DEVICE_TRELIN, &CDeviceID::DEVICE_TRELIN3});
    addVariants(addCategory(tr("Speed Governor")), {&CDeviceID::DEVICE_ROTAVO300});
    addVariants(addCategory(tr("Emission Controller")), {&CDeviceID::DEVICE_NOXEL});
    addVariants(addCategory(tr("SKARN Throttle Body")),
                {&CDeviceID::DEVICE_SKARN_DC_ESP, &CDeviceID::DEVICE_SKARN_DC_COP});

    // Depth 0 opens just the top-level items, so ignition models show with their variants folded
    // away, while variants directly under a category are visible at once. It works on existing
    // items and therefore follows the filling.
    poTree->expandToDepth(0);
    // Setting the flags to ItemIsEnabled alone drops the default selectable flag but keeps the
    // items from being greyed out.
    for (QTreeWidgetItemIterator itItem(poTree); *itItem != nullptr; ++itItem) {
        (*itItem)->setFlags(Qt::ItemIsEnabled);
        (*itItem)->setSelected(false);
    }
}

CSupportedDevicesDialog::~CSupportedDevicesDialog() = default;

} // namespace NPexo
