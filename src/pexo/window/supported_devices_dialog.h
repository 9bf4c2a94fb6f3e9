#ifndef QFT_PEXO_WINDOW_SUPPORTED_DEVICES_DIALOG_H
#define QFT_PEXO_WINDOW_SUPPORTED_DEVICES_DIALOG_H

#include <QDialog>

#include "ui_supported_devices_dialog.h"

namespace NPexo
{

// A read-only tree of the device families, ignition-controller models and
// device variants the tool supports: a fixed selection, named from the
// device identity tables. No item can be selected or edited.
class CSupportedDevicesDialog : public QDialog, private Ui::CSupportedDevicesDialog
{
    Q_OBJECT

public:
    explicit CSupportedDevicesDialog(QWidget* parent);
    ~CSupportedDevicesDialog() override;
};

} // namespace NPexo

#endif
