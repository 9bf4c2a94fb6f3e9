#ifndef QFT_TESTS_ACCESSCTRL_ACCESS_CTRL_FIXTURE_H
#define QFT_TESTS_ACCESSCTRL_ACCESS_CTRL_FIXTURE_H

#include "accesshandler/access_handler.h"
#include "dialogdriver/dialog_driver.h"
#include "pin_device_link.h"

#include <gtest/gtest.h>

namespace NAccessCtrlTest
{

// An IGX4 with PIN access control on a real pseudo-terminal, made the
// access handler's device, and a user at the keyboard (the dialog driver,
// started). The device is at level 0 unless a test sets another.
class CAccessCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oLink.open());
        NAccessHandler::CAccessHandler* poHandler = NAccessHandler::CAccessHandler::instance();
        (void)poHandler->setDeviceId(NIgxt::CDeviceID::DEVICE_UNKNOWN);
        (void)poHandler->setDeviceId(NIgxt::CDeviceID::DEVICE_IGX4_4X2_16);
        m_oLink.data().clearFrames();
        m_oDriver.start();
    }

    void TearDown() override
    {
        m_oDriver.stop();
        (void)NAccessHandler::CAccessHandler::instance()->setDeviceId(NIgxt::CDeviceID::DEVICE_UNKNOWN);
    }

    // Makes the handler's device one without a bridge.
    static void dropBridge()
    {
        (void)NAccessHandler::CAccessHandler::instance()->setDeviceId(NIgxt::CDeviceID::DEVICE_IGX8_UNDETERMINED);
    }

    // Digits of a PIN with leading zeros to a given length.
    static QString digits(std::uint32_t a_ui32Pin, int a_iLength)
    {
        return QString::number(a_ui32Pin).rightJustified(a_iLength, '0');
    }

    NSerialTest::CPinDeviceLink m_oLink;
    NTestSupport::CDialogDriver m_oDriver;
};

} // namespace NAccessCtrlTest

#endif
