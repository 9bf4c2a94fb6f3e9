#include "accesshandler/access_handler_igxt_bridge.h"

#include "serial/data_handler.h"

#include <algorithm>

namespace NAccessHandler
{

namespace
{

// The authorization-key command: leading byte, key, status byte.
constexpr int AUTH_KEY_COMMAND_SIZE = 1 + RESET_ALL_PINS_KEY_SIZE + 1;
// The request-key answer: key, flag byte.
constexpr int REQUEST_KEY_ANSWER_SIZE = RESET_ALL_PINS_KEY_SIZE + 1;

} // namespace

bool CAccessHandlerIgxtBridge::onDeviceAttached()
{
    return true;
}

bool CAccessHandlerIgxtBridge::exchangeWords(quint16 a_ui16Tag, const QVector<quint32>& a_roInputs,
                                             quint32 a_ui32WriteFailure, quint32& a_rui32Result)
{
    const int iCount = a_roInputs.size() + 1;
    QVector<quint32> oWritten = a_roInputs;
    oWritten.append(0);

    bool bOk = false;
    // Held across write and read, so that no other command of this bridge
    // comes between a command and its answer.
    m_oMutex.lock();
    if (!NDataHandler::CDataHandler::write(a_ui16Tag, oWritten))
    {
        a_rui32Result = a_ui32WriteFailure;
    }
    else
    {
        // A failed read leaves the zeros, so the result is then 0. The data
        // channel hands over exactly the count asked for; any other is no
        // answer.
        QVector<quint32> oRead(iCount, 0);
        bool bRead = NDataHandler::CDataHandler::read(a_ui16Tag, static_cast<quint32>(iCount), &oRead);
        if (oRead.size() != iCount)
        {
            bRead = false;
            oRead = QVector<quint32>(iCount, 0);
        }
        a_rui32Result = oRead.last();
        bOk = bRead && std::equal(a_roInputs.constBegin(), a_roInputs.constEnd(), oRead.constBegin());
    }
    m_oMutex.unlock();
    return bOk;
}

bool CAccessHandlerIgxtBridge::exchangeAuthKey(quint16 a_ui16Tag, quint32 a_ui32LeadingWord,
                                               const TResetAllPinsKey& a_roAuthKey, quint32& a_rui32Status)
{
    QVector<quint8> oWritten(AUTH_KEY_COMMAND_SIZE, 0);
    oWritten[0] = static_cast<quint8>(a_ui32LeadingWord & 0xFFu);
    std::copy(a_roAuthKey.begin(), a_roAuthKey.end(), oWritten.begin() + 1);

    bool bOk = false;
    m_oMutex.lock();
    if (!NDataHandler::CDataHandler::write(a_ui16Tag, oWritten))
    {
        a_rui32Status = 1;
    }
    else
    {
        QVector<quint8> oRead(AUTH_KEY_COMMAND_SIZE, 0);
        bool bRead = NDataHandler::CDataHandler::read(a_ui16Tag, static_cast<quint32>(AUTH_KEY_COMMAND_SIZE), &oRead);
        if (oRead.size() != AUTH_KEY_COMMAND_SIZE)
        {
            bRead = false;
            oRead = QVector<quint8>(AUTH_KEY_COMMAND_SIZE, 0);
        }
        a_rui32Status = oRead.last();
        bOk = bRead && std::equal(oWritten.constBegin(), oWritten.constEnd() - 1, oRead.constBegin());
    }
    m_oMutex.unlock();
    return bOk;
}

bool CAccessHandlerIgxtBridge::fetchRequestKey(quint16 a_ui16Tag, TResetAllPinsKey& a_roRequestKey, bool& a_rbFlag)
{
    QVector<quint8> oRead(REQUEST_KEY_ANSWER_SIZE, 0);
    m_oMutex.lock();
    bool bOk = NDataHandler::CDataHandler::read(a_ui16Tag, static_cast<quint32>(REQUEST_KEY_ANSWER_SIZE), &oRead);
    if (oRead.size() != REQUEST_KEY_ANSWER_SIZE)
        bOk = false;
    if (!bOk)
    {
        oRead = QVector<quint8>(REQUEST_KEY_ANSWER_SIZE, 0);
        // A failed fetch reads as a set flag; callers show a key only after
        // a fetch that returned true.
        oRead.last() = 1;
    }
    m_oMutex.unlock();
    std::copy(oRead.constBegin(), oRead.constBegin() + RESET_ALL_PINS_KEY_SIZE, a_roRequestKey.begin());
    a_rbFlag = oRead.last() != 0;
    return bOk;
}

} // namespace NAccessHandler
