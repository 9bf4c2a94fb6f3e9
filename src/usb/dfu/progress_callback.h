#ifndef QFT_USB_DFU_PROGRESS_CALLBACK_H
#define QFT_USB_DFU_PROGRESS_CALLBACK_H

namespace qx_usb
{
namespace dfu
{

// Told how far a long device operation (the mass erase) has come: a value
// that starts at 0 and never decreases.
class ProgressCallBackIf
{
public:
    virtual ~ProgressCallBackIf() = default;
    virtual void onProgress(int a_value) = 0;
};

} // namespace dfu
} // namespace qx_usb

#endif
