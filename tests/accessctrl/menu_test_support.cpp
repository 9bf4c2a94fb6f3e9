/*
 * Gives the menu and dialog tests three helpers. While an instance lives, its hooks in Qt's table
 * file new QObjects in a shared set and take out those that go, so a test can count them later.
 * The device fixture opens the serial link, picks the connected device and starts the dialog
 * driver, then sorts the logged frames by tag. The output capture collects debug text and Qt
 * messages in one string. Hooks and handlers are plain functions, so their state is static and
 * guarded by a mutex.
 */
#include "menu_test_support.h"

#include "accesshandler/access_handler.h"
#include "platform/debug_output.h"
#include "serialsim/sim_data_channel.h"

// Qt's table of hooks for object inspectors: entry 3 is called as every
// QObject is built, entry 4 as every QObject goes.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace NAccessMenuTest
{

namespace
{

constexpr int HOOK_ADD_QOBJECT = 3;
constexpr int HOOK_REMOVE_QOBJECT = 4;
typedef void (*TObjectHook)(QObject*);

} // namespace

std::mutex CLiveObjects::s_oMutex;
std::set<QObject*> CLiveObjects::s_oObjects;
CLiveObjects* CLiveObjects::s_poActive = nullptr;

// The set starts empty, so objects built before this point are not counted, only those built
// afterwards. The former hooks are saved first, so they can be called on and put back.
CLiveObjects::CLiveObjects()
    : m_uPreviousAdd(qtHookData[HOOK_ADD_QOBJECT])
    , m_uPreviousRemove(qtHookData[HOOK_REMOVE_QOBJECT])
{
    std::lock_guard<std::mutex> oGuard(s_oMutex);
    s_oObjects.clear();
    s_poActive = this;
    qtHookData[HOOK_ADD_QOBJECT] = reinterpret_cast<quintptr>(&CLiveObjects::onAdd);
    qtHookData[HOOK_REMOVE_QOBJECT] = reinterpret_cast<quintptr>(&CLiveObjects::onRemove);
}

CLiveObjects::~CLiveObjects()
{
    std::lock_guard<std::mutex> oGuard(s_oMutex);
    qtHookData[HOOK_ADD_QOBJECT] = m_uPreviousAdd;
    qtHookData[HOOK_REMOVE_QOBJECT] = m_uPreviousRemove;
    s_poActive = nullptr;
    s_oObjects.clear();
}

// The mutex is held while the predicate runs and is not recursive: a predicate that builds or
// destroys a QObject would enter a hook and block on it.
int CLiveObjects::count(const std::function<bool(QObject*)>& a_oMatches) const
{
    std::lock_guard<std::mutex> oGuard(s_oMutex);
    int iCount = 0;
    for (QObject* poObject : s_oObjects)
    {
        if (a_oMatches(poObject))
            ++iCount;
    }
    return iCount;
}

void CLiveObjects::onAdd(QObject* a_poObject)
{
    std::lock_guard<std::mutex> oGuard(s_oMutex);
    // A hook call that waited for the mutex while the destructor ran finds no active instance
    // here.
    if (s_poActive == nullptr)
        return;
    // Only the pointer is kept: during QObject's constructor the derived part does not exist yet,
    // so the type can be asked for only later, in count().
    s_oObjects.insert(a_poObject);
    if (s_poActive->m_uPreviousAdd != 0)
        reinterpret_cast<TObjectHook>(s_poActive->m_uPreviousAdd)(a_poObject);
}

void CLiveObjects::onRemove(QObject* a_poObject)
{
    std::lock_guard<std::mutex> oGuard(s_oMutex);
    if (s_poActive == nullptr)
        return;
    s_oObjects.erase(a_poObject);
    if (s_poActive->m_uPreviousRemove != 0)
        reinterpret_cast<TObjectHook>(s_poActive->m_uPreviousRemove)(a_poObject);
}

CPinDeviceTest::CPinDeviceTest()
    : m_oDevice(defaultDevice())
{
}

void CPinDeviceTest::SetUp()
{
    // A device at Full Access (access control off) reports the Master PIN's
    // length for its level.
    pins().setPin(NSerialSim::CSimPinDevice::LEVEL_FULL_ACCESS, NSerialTest::CPinDeviceLink::MASTER_LENGTH, 0);
    ASSERT_TRUE(m_oLink.open());
    // Comes after the link is open and ends by clearing the log, so a test starts without frames
    // from the setup.
    useDevice(defaultDevice());
    m_oDriver.start();
}

void CPinDeviceTest::TearDown()
{
    m_oDriver.stop();
    m_oLink.close();
}

void CPinDeviceTest::useDevice(const NIgxt::CDeviceID& a_roDeviceId)
{
    NAccessHandler::CAccessHandler::instance()->setDeviceId(a_roDeviceId);
    data().clearFrames();
}

std::vector<NSerialSim::SDataFrame> CPinDeviceTest::framesOf(std::uint16_t a_ui16Tag) const
{
    std::vector<NSerialSim::SDataFrame> oFrames;
    for (const NSerialSim::SDataFrame& roFrame : m_oLink.commandFrames())
    {
        if (roFrame.tag() == a_ui16Tag)
            oFrames.push_back(roFrame);
    }
    return oFrames;
}

std::vector<TBytes> CPinDeviceTest::writtenBytes(std::uint16_t a_ui16Tag) const
{
    std::vector<TBytes> oWrites;
    for (const NSerialSim::SDataFrame& roFrame : framesOf(a_ui16Tag))
    {
        if (roFrame.type() == NSerialSim::DATA_WRITE)
            oWrites.push_back(roFrame.value());
    }
    return oWrites;
}

std::vector<TWords> CPinDeviceTest::writtenWords(std::uint16_t a_ui16Tag, std::size_t a_uCount) const
{
    std::vector<TWords> oWrites;
    for (const TBytes& roBytes : writtenBytes(a_ui16Tag))
    {
        TWords oWords = NSerialSim::NDataBytes::toU32Array(roBytes);
        // Brings each write to the asked length: {1, 2} with a count of 3 becomes {1, 2, 0}, and
        // words past the count are cut.
        oWords.resize(a_uCount);
        oWrites.push_back(oWords);
    }
    return oWrites;
}

std::vector<std::uint16_t> CPinDeviceTest::tags() const
{
    std::vector<std::uint16_t> oTags;
    for (const NSerialSim::SDataFrame& roFrame : m_oLink.commandFrames())
        oTags.push_back(roFrame.tag());
    return oTags;
}

std::mutex CCapturedOutput::s_oMutex;
std::string CCapturedOutput::s_sText;

CCapturedOutput::CCapturedOutput()
{
    {
        std::lock_guard<std::mutex> oGuard(s_oMutex);
        s_sText.clear();
    }
    NPlatform::setDebugOutputSink([](const std::string& a_rsText) {
        std::lock_guard<std::mutex> oGuard(s_oMutex);
        s_sText += a_rsText;
    });
    m_pfPrevious = qInstallMessageHandler(&CCapturedOutput::onQtMessage);
}

CCapturedOutput::~CCapturedOutput()
{
    // Qt's former handler comes back, while the debug sink is replaced by an empty one.
    qInstallMessageHandler(m_pfPrevious);
    NPlatform::setDebugOutputSink(NPlatform::TDebugSink());
}

std::string CCapturedOutput::text() const
{
    std::lock_guard<std::mutex> oGuard(s_oMutex);
    return s_sText;
}

void CCapturedOutput::onQtMessage(QtMsgType, const QMessageLogContext&, const QString& a_roText)
{
    std::lock_guard<std::mutex> oGuard(s_oMutex);
    s_sText += a_roText.toStdString();
    s_sText += '\n';
}

} // namespace NAccessMenuTest
