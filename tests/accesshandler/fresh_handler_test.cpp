// The access handler as the first use finds it. Its own binary: the handler
// is a process-wide object that no other test may have touched.
#include "accesshandler/access_handler.h"

#include <gtest/gtest.h>

using NAccessHandler::CAccessHandler;

TEST(FreshAccessHandler, HasNoBridgeAndAnswersNothing)
{
    CAccessHandler* poHandler = CAccessHandler::instance();
    ASSERT_NE(poHandler, nullptr);
    EXPECT_EQ(poHandler, CAccessHandler::instance());
    EXPECT_EQ(poHandler->parent(), nullptr);
    // Registered under the name the string-signature connections use.
    EXPECT_NE(QMetaType::type("NAccessHandler::EPinLevel"), 0);
    EXPECT_EQ(QMetaType::type("NAccessHandler::EPinLevel"), qMetaTypeId<NAccessHandler::EPinLevel>());

    // Every PIN operation fails at once and leaves its out-value alone.
    quint32 ui32Level = 0xABCD;
    EXPECT_FALSE(poHandler->getPinLevel(1, &ui32Level));
    EXPECT_EQ(ui32Level, 0xABCDu);
    quint32 ui32Result = 0xABCD;
    EXPECT_FALSE(poHandler->login(1, 0x4D001234, &ui32Result));
    EXPECT_EQ(ui32Result, 0xABCDu);
    quint8 ui8Length = 0xAB;
    EXPECT_FALSE(poHandler->getPinLength(13, &ui8Length));
    EXPECT_EQ(ui8Length, 0xABu);
    NAccessHandler::TResetAllPinsKey oKey {};
    oKey.fill(0x5A);
    bool bFlag = false;
    EXPECT_FALSE(poHandler->getResetAllPinsRequestKey(&oKey, &bFlag));
    EXPECT_EQ(oKey[20], 0x5A);
    EXPECT_FALSE(bFlag);
    // The one exception: the 64-bit value is set to 0.
    quint64 ui64Value = 99;
    EXPECT_FALSE(poHandler->readValue180A(&ui64Value));
    EXPECT_EQ(ui64Value, 0u);

    // DEVICE_UNKNOWN is the identity it starts with: no change, no signal.
    int iSignals = 0;
    QObject::connect(poHandler, &CAccessHandler::pinLevelChanged, [&iSignals] { ++iSignals; });
    EXPECT_FALSE(poHandler->setDeviceId(NIgxt::CDeviceID::DEVICE_UNKNOWN));
    EXPECT_EQ(iSignals, 0);
    EXPECT_FALSE(poHandler->ensureBridge());
    // Not equal in all four fields: a change, announced with 0 only.
    EXPECT_FALSE(poHandler->setDeviceId(NIgxt::CDeviceID(0, 0, 0, 1, false)));
    EXPECT_EQ(iSignals, 1);
}
