#ifndef QFT_TESTS_ACCESSCTRL_MENU_TEST_SUPPORT_H
#define QFT_TESTS_ACCESSCTRL_MENU_TEST_SUPPORT_H

// What the menu, PIN dialog and key dialog tests share: the host's device
// description, a device with PIN access control on a real pseudo-terminal,
// the dialog driver, and a way to see which objects are still alive.

#include "dialogdriver/dialog_driver.h"
#include "firmware/device_constants.h"
#include "firmware/device_variant.h"
#include "seriallink/pin_device_link.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace NAccessMenuTest
{

using TWords = std::vector<std::uint32_t>;
using TBytes = std::vector<std::uint8_t>;

constexpr std::uint16_t TAG_SERIAL_NUMBER = 0xFFF8;

// The fields of a PIN word.
inline std::uint32_t pinLengthOf(std::uint32_t a_ui32Word) { return a_ui32Word >> 28; }
inline std::uint32_t pinLevelOf(std::uint32_t a_ui32Word) { return (a_ui32Word >> 24) & 0xFu; }
inline std::uint32_t pinOf(std::uint32_t a_ui32Word) { return a_ui32Word & 0xFFFFFFu; }

// The host's description of the connected device, as a test sets it.
class CTestDevice : public NIgxt::CDeviceConstants
{
public:
    explicit CTestDevice(const NIgxt::CDeviceID& a_roDeviceId, quint32 a_ui32SerialNumberLength = 16)
        : m_oDeviceId(a_roDeviceId)
        , m_ui32SerialNumberLength(a_ui32SerialNumberLength)
    {
    }

    quint32 getSerialNumberLength() const override { return m_ui32SerialNumberLength; }
    const NIgxt::CDeviceID& getDeviceID() const override { return m_oDeviceId; }

    void setDeviceId(const NIgxt::CDeviceID& a_roDeviceId) { m_oDeviceId = a_roDeviceId; }
    void setSerialNumberLength(quint32 a_ui32Length) { m_ui32SerialNumberLength = a_ui32Length; }

private:
    NIgxt::CDeviceID m_oDeviceId;
    quint32 m_ui32SerialNumberLength;
};

// Every QObject alive in the process, kept through the construction and
// destruction hooks Qt offers object inspectors. One at a time.
class CLiveObjects
{
public:
    CLiveObjects();
    ~CLiveObjects();
    CLiveObjects(const CLiveObjects&) = delete;
    CLiveObjects& operator=(const CLiveObjects&) = delete;

    // How many live objects a_oMatches accepts. Call it only while no
    // object is half built or half destroyed (from the event loop).
    int count(const std::function<bool(QObject*)>& a_oMatches) const;
    template <typename T>
    int countOf() const
    {
        return count([](QObject* a_poObject) { return dynamic_cast<T*>(a_poObject) != nullptr; });
    }

private:
    static void onAdd(QObject* a_poObject);
    static void onRemove(QObject* a_poObject);

    static std::mutex s_oMutex;
    static std::set<QObject*> s_oObjects;
    static CLiveObjects* s_poActive;
    quintptr m_uPreviousAdd;
    quintptr m_uPreviousRemove;
};

// A device with PIN access control (the PINs of CPinDeviceLink) at the far
// end of a real serial link, the link open, and the access handler's
// connected device an IGX4 with its bridge. The host's description of the
// device names the same identity.
class CPinDeviceTest : public ::testing::Test
{
protected:
    static const NIgxt::CDeviceID& defaultDevice() { return NIgxt::CDeviceID::DEVICE_IGX4_4X2_16; }

    CPinDeviceTest();
    void SetUp() override;
    void TearDown() override;

    // Makes a_roDeviceId the access handler's connected device (a device
    // of no family leaves it without bridge) and forgets the traffic.
    void useDevice(const NIgxt::CDeviceID& a_roDeviceId);
    // The device's level as it would report it now.
    void setLevel(std::uint32_t a_ui32Level) { pins().setCurrentLevel(a_ui32Level); }

    NSerialSim::CSimPinDevice& pins() { return m_oLink.pins(); }
    NSerialSim::CSimDataChannel& data() { return m_oLink.data(); }
    // Data-channel frames of the tag (any type but status requests).
    std::vector<NSerialSim::SDataFrame> framesOf(std::uint16_t a_ui16Tag) const;
    // The value bytes of each write to the tag, and the same as words.
    std::vector<TBytes> writtenBytes(std::uint16_t a_ui16Tag) const;
    std::vector<TWords> writtenWords(std::uint16_t a_ui16Tag, std::size_t a_uCount) const;
    // The tags of all frames, in order (status requests left out).
    std::vector<std::uint16_t> tags() const;

    NSerialTest::CPinDeviceLink m_oLink;
    CTestDevice m_oDevice;
    NTestSupport::CDialogDriver m_oDriver;
};

// Everything written to the debug output and through Qt's message handler
// while it lives.
class CCapturedOutput
{
public:
    CCapturedOutput();
    ~CCapturedOutput();
    std::string text() const;

private:
    static void onQtMessage(QtMsgType a_eType, const QMessageLogContext& a_roContext, const QString& a_roText);

    static std::mutex s_oMutex;
    static std::string s_sText;
    QtMessageHandler m_pfPrevious;
};

} // namespace NAccessMenuTest

#endif
