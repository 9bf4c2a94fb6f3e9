/*
 * Exchanges tagged device values over one multiplexer channel. A typed read or write wraps its
 * value in a CVariant, which decodes itself from or encodes itself into a CDataFrame, and
 * sendFrame hands the request to the multiplexer. Answers come back through onData, which stores
 * the status or frame first and then sets the event that checkStatus or readValue waits on. attach
 * registers the object for those answers and supplies the channel number that sendFrame uses.
 */
#include "serial/data_handler.h"

#include "serial/serial_mux.h"
#include "utilities/os_wrapper.h"

namespace NDataHandler
{

namespace
{

// A status response carries its status in byte 3.
constexpr quint32 STATUS_RESPONSE_SIZE = CDataFrame::HEADER_SIZE + 1;

// Reads a_ui16Tag as a_eType (and a_ui32Count) and, on success, hands the
// value to a_roStore.
template <typename TStore>
bool readAs(quint16 a_ui16Tag, CVariant::EType a_eType, quint32 a_ui32Count, const TStore& a_roStore)
{
    CVariant oValue;
    // Type and count go in before the read, because a frame carries neither and readValue sizes
    // and decodes the answer by them.
    oValue.setType(a_eType, a_ui32Count);
    if (!CDataHandler::instance()->readValue(a_ui16Tag, oValue))
        return false;
    a_roStore(oValue);
    return true;
}

// readAs for the outputs a getter fills whole; false at once for a null
// output.
template <typename TOut, typename TGot>
bool readInto(quint16 a_ui16Tag, CVariant::EType a_eType, quint32 a_ui32Count, TGot (CVariant::*a_pfGetter)() const,
    TOut* a_ptOut)
{
    // The null test comes first, so no request goes out for it. The store runs only after a
    // successful read, so a failure leaves the output untouched.
    return a_ptOut != nullptr
        && readAs(a_ui16Tag, a_eType, a_ui32Count, [a_pfGetter, a_ptOut](const CVariant& a_roValue) {
               *a_ptOut = (a_roValue.*a_pfGetter)();
           });
}

} // namespace

CDataHandler* CDataHandler::instance()
{
    static CDataHandler s_oHandler;
    return &s_oHandler;
}

// The default channel number serves until attach replaces it. With no read pending, onData drops
// read answers until the first readValue.
CDataHandler::CDataHandler()
    : m_ui32Channel(NSerialMux::E_CHANNEL_DATA)
    , m_ui16ExpectedTag(0)
    , m_bReadPending(false)
    , m_bReadRefused(false)
    , m_ui8Status(0)
    , m_bErrorNotification(false)
{
}

bool CDataHandler::init()
{
    return true;
}

bool CDataHandler::attach()
{
    m_ui32Channel.store(NSerialMux::CSerialMux::instance().setDataChannelHandler(this));
    return true;
}

bool CDataHandler::detach()
{
    // Only the registration is dropped; the stored channel number stays as it was.
    NSerialMux::CSerialMux::instance().clearDataChannelHandler();
    return true;
}

bool CDataHandler::sendFrame(const CDataFrame& a_roFrame, bool a_bAcknowledged)
{
    NSerialMux::CSerialMux& roMux = NSerialMux::CSerialMux::instance();
    const quint8 ui8Channel = static_cast<quint8>(m_ui32Channel.load());
    // The callers build their frames in the own buffer, so the length is at most 103 and the
    // narrowing loses nothing.
    const quint16 ui16Length = static_cast<quint16>(a_roFrame.getLength());
    // Counting starts at 1 and the limit is tested before the sleep, so 15 failed tries make 14
    // pauses: the caller is held for about 1.4 s plus the time spent in send.
    for (quint32 ui32Try = 1;; ++ui32Try)
    {
        if (roMux.send(ui8Channel, a_roFrame.getData(), ui16Length, a_bAcknowledged))
            return true;
        if (ui32Try == SEND_TRIES)
            return false;
        NUtilities::sleep(SEND_RETRY_DELAY_MS);
    }
}

bool CDataHandler::sendWriteFrame(quint16 a_ui16Tag, const CVariant& a_roValue)
{
    if (!isConnected())
        return false;
    CDataFrame oFrame;
    oFrame.setType(E_FRAMETYPE_WRITE);
    oFrame.setTag(a_ui16Tag);
    // Encoding comes before sending, so an oversized value stops here. With 100 payload bytes, 25
    // floats fit (25 * 4 = 100) and 26 (104) do not.
    if (!a_roValue.encode(oFrame))
        return false;
    return sendFrame(oFrame, true);
}

bool CDataHandler::checkStatus()
{
    if (!isConnected())
        return false;
    // The event stays set until it is reset, so one left by an earlier answer would end the wait
    // at once. Resetting after the send instead could wipe out a quick answer.
    m_oStatusEvent.reset();
    CDataFrame oFrame;
    // The tag field of a status request carries no meaning; it goes out as 0.
    oFrame.setTag(0);
    oFrame.setType(E_FRAMETYPE_STATUS_REQUEST);

    bool bOk = false;
    if (sendFrame(oFrame, true) && m_oStatusEvent.wait(RESPONSE_TIMEOUT_MS))
        bOk = m_ui8Status.load() == 0;
    // Taken and cleared in one step, so a notification arriving now counts
    // for this check or the next one, never for none.
    const bool bNotified = m_bErrorNotification.exchange(false);
    // Both must hold: a status of 0 still fails the check when a notification came in.
    return bOk && !bNotified;
}

bool CDataHandler::readValue(quint16 a_ui16Tag, CVariant& a_roValue)
{
    if (!isConnected())
        return false;
    // No answer could carry it.
    if (a_roValue.getCodedSize() > CDataFrame::PAYLOAD_CAPACITY)
        return false;
    CDataFrame oRequest;
    oRequest.setType(E_FRAMETYPE_READ_REQUEST);
    oRequest.setTag(a_ui16Tag);

    // Reads share one expected tag, one response frame and one event, so a second read must not
    // start until this one has copied its answer.
    m_oReadMutex.lock();
    m_oResponseEvent.reset();
    // The tag must be in place before the first send, since onData drops an answer whose tag
    // differs.
    m_ui16ExpectedTag.store(a_ui16Tag);
    m_bReadPending.store(true);

    bool bResult = false;
    // A failed hand-over is not fatal; the attempt still waits for an answer. In the worst case
    // three attempts take about 3 * (1.4 s + 1 s) = 7.2 s, plus the time in send, with the read
    // lock held throughout.
    for (quint32 ui32Attempt = 0; ui32Attempt < READ_ATTEMPTS; ++ui32Attempt)
    {
        (void)sendFrame(oRequest, false);
        // The event is not reset between attempts, so a late answer to the first request ends the
        // wait of the second.
        if (!m_oResponseEvent.wait(RESPONSE_TIMEOUT_MS))
            continue;

        CDataFrame oAnswer;
        m_oResponseMutex.lock();
        const bool bRefused = m_bReadRefused;
        if (!bRefused)
            oAnswer.copyFrom(m_oResponseFrame.getData(), m_oResponseFrame.getLength());
        // Decoding works on the local copy after the unlock, so the driver thread is held up only
        // for the copying.
        m_oResponseMutex.unlock();
        // An answer too short for the value is a failed read, never decoded
        // from what an earlier answer left behind.
        bResult = !bRefused && a_roValue.decode(oAnswer);
        // Whatever answer was accepted ends the loop, even a refusal or one that is too short;
        // only silence is retried.
        break;
    }
    // Every path from the lock leads here; a return added inside the loop would leave the mutex
    // locked and block later reads.
    m_oReadMutex.unlock();
    return bResult;
}

void CDataHandler::onData(const quint8* a_pui8Data, quint32 a_ui32Length)
{
    if (a_pui8Data == nullptr || a_ui32Length < CDataFrame::HEADER_SIZE)
        return;
    CDataFrame oFrame;
    // Attached in place, so the bytes need to last only for this call; an accepted read response
    // is copied below.
    oFrame.attach(a_pui8Data, a_ui32Length);

    switch (oFrame.getType())
    {
    case E_FRAMETYPE_READ_RESPONSE:
    case E_FRAMETYPE_READ_REFUSED:
    {
        // While 0xFFF0 is being read, an answer tagged 0xFFFF is dropped here and the reader goes
        // on waiting.
        if (!m_bReadPending.load() || oFrame.getTag() != m_ui16ExpectedTag.load())
            return;
        const bool bRefused = oFrame.getType() == E_FRAMETYPE_READ_REFUSED;
        m_oResponseMutex.lock();
        m_bReadRefused = bRefused;
        // A refusal leaves the previous frame in place, so the reader must test the flag before
        // using the frame.
        if (!bRefused)
            m_oResponseFrame.copyFrom(a_pui8Data, a_ui32Length);
        m_oResponseMutex.unlock();
        // Set last, so the woken reader finds the flag and frame already filled in.
        m_oResponseEvent.set();
        break;
    }
    case E_FRAMETYPE_ERROR_NOTIFY_A:
    case E_FRAMETYPE_ERROR_NOTIFY_B:
        // The flag wakes nobody; it stays up until a checkStatus takes it.
        m_bErrorNotification.store(true);
        break;
    case E_FRAMETYPE_STATUS_RESPONSE:
        if (a_ui32Length < STATUS_RESPONSE_SIZE)
            return;
        // Stored before the event is set, because checkStatus reads the status as soon as it
        // wakes.
        m_ui8Status.store(a_pui8Data[CDataFrame::HEADER_SIZE]);
        m_oStatusEvent.set();
        break;
    default:
        break;
    }
}

bool CDataHandler::writeVariant(quint16 a_ui16Tag, const CVariant& a_roValue)
{
    CDataHandler* poHandler = instance();
    (void)poHandler->checkStatus();
    // A failed send skips the second check. Otherwise that check covers the write, failing on a
    // nonzero status, a timeout or a notification raised since the first check.
    return poHandler->sendWriteFrame(a_ui16Tag, a_roValue) && poHandler->checkStatus();
}

// TParam is deduced from the setter and TValue from the argument, so setters that take a value and
// setters that take a const reference both fit.
template <typename TParam, typename TValue>
bool CDataHandler::writeAs(quint16 a_ui16Tag, void (CVariant::*a_pfSetter)(TParam), const TValue& a_roValue)
{
    CVariant oValue;
    (oValue.*a_pfSetter)(a_roValue);
    return writeVariant(a_ui16Tag, oValue);
}

// The argument's type picks the overload and so the coding: write(tag, 5) selects qint32, not
// quint8. Callers must pass the exact type the device value has.
bool CDataHandler::write(quint16 a_ui16Tag, double a_dValue)
{
    return writeAs(a_ui16Tag, &CVariant::setF64, a_dValue);
}

bool CDataHandler::write(quint16 a_ui16Tag, float a_fValue)
{
    return writeAs(a_ui16Tag, &CVariant::setF32, a_fValue);
}

bool CDataHandler::write(quint16 a_ui16Tag, quint8 a_ui8Value)
{
    return writeAs(a_ui16Tag, &CVariant::setUI8, a_ui8Value);
}

bool CDataHandler::write(quint16 a_ui16Tag, quint16 a_ui16Value)
{
    return writeAs(a_ui16Tag, &CVariant::setUI16, a_ui16Value);
}

bool CDataHandler::write(quint16 a_ui16Tag, qint8 a_i8Value)
{
    return writeAs(a_ui16Tag, &CVariant::setI8, a_i8Value);
}

bool CDataHandler::write(quint16 a_ui16Tag, const QVector<quint8>& a_roBytes)
{
    return writeAs(a_ui16Tag, &CVariant::setUI8Array, a_roBytes);
}

bool CDataHandler::write(quint16 a_ui16Tag, quint32 a_ui32Value)
{
    return writeAs(a_ui16Tag, &CVariant::setUI32, a_ui32Value);
}

bool CDataHandler::write(quint16 a_ui16Tag, qint32 a_i32Value)
{
    return writeAs(a_ui16Tag, &CVariant::setI32, a_i32Value);
}

bool CDataHandler::write(quint16 a_ui16Tag, const QVector<quint32>& a_roWords)
{
    return writeAs(a_ui16Tag, &CVariant::setUI32Array, a_roWords);
}

bool CDataHandler::write(quint16 a_ui16Tag, const QVector<float>& a_roValues)
{
    return writeAs(a_ui16Tag, &CVariant::setF32Array, a_roValues);
}

bool CDataHandler::read(quint16 a_ui16Tag, double* a_pdOut)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_F64, 0, &CVariant::getF64, a_pdOut);
}

bool CDataHandler::read(quint16 a_ui16Tag, float* a_pfOut)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_F32, 0, &CVariant::getF32, a_pfOut);
}

bool CDataHandler::read(quint16 a_ui16Tag, quint8* a_pui8Out)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_UI8, 0, &CVariant::getUI8, a_pui8Out);
}

bool CDataHandler::read(quint16 a_ui16Tag, quint16* a_pui16Out)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_UI16, 0, &CVariant::getUI16, a_pui16Out);
}

bool CDataHandler::read(quint16 a_ui16Tag, quint32 a_ui32Count, QVector<quint16>* a_poOut)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_UI16ARRAY, a_ui32Count, &CVariant::getUI16Array, a_poOut);
}

bool CDataHandler::read(quint16 a_ui16Tag, qint8* a_pi8Out)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_I8, 0, &CVariant::getI8, a_pi8Out);
}

bool CDataHandler::read(quint16 a_ui16Tag, quint32 a_ui32Count, QVector<quint8>* a_poOut)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_UI8ARRAY, a_ui32Count, &CVariant::getUI8Array, a_poOut);
}

bool CDataHandler::read(quint16 a_ui16Tag, quint32 a_ui32Count, QByteArray* a_poOut)
{
    return a_poOut != nullptr
        && readAs(a_ui16Tag, CVariant::E_TYPE_UI8ARRAY, a_ui32Count, [a_poOut](const CVariant& a_roValue) {
               // The named vector keeps the bytes alive while QByteArray makes its own copy of
               // them. This conversion is why readInto, which assigns the getter's result
               // directly, is not used.
               const QVector<quint8> oBytes = a_roValue.getUI8Array();
               *a_poOut = QByteArray(reinterpret_cast<const char*>(oBytes.constData()), oBytes.size());
           });
}

bool CDataHandler::read(quint16 a_ui16Tag, quint32* a_pui32Out)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_UI32, 0, &CVariant::getUI32, a_pui32Out);
}

bool CDataHandler::read(quint16 a_ui16Tag, qint32* a_pi32Out)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_I32, 0, &CVariant::getI32, a_pi32Out);
}

bool CDataHandler::read(quint16 a_ui16Tag, quint32 a_ui32Count, QVector<quint32>* a_poOut)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_UI32ARRAY, a_ui32Count, &CVariant::getUI32Array, a_poOut);
}

// At most 12 elements can be read at once: 12 * 8 = 96 bytes fit the 100-byte payload, while 13
// need 104 and readValue refuses them before sending.
bool CDataHandler::read(quint16 a_ui16Tag, quint32 a_ui32Count, QVector<quint64>* a_poOut)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_UI64ARRAY, a_ui32Count, &CVariant::getUI64Array, a_poOut);
}

bool CDataHandler::read(quint16 a_ui16Tag, quint64* a_pui64Out)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_UI64, 0, &CVariant::getUI64, a_pui64Out);
}

bool CDataHandler::read(quint16 a_ui16Tag, quint32 a_ui32Count, QVector<float>* a_poOut)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_F32ARRAY, a_ui32Count, &CVariant::getF32Array, a_poOut);
}

bool CDataHandler::read(quint16 a_ui16Tag, TTemperatureTimestamp* a_poOut)
{
    return readInto(a_ui16Tag, CVariant::E_TYPE_TEMPERATURE_TIMESTAMP, 0, &CVariant::getTemperatureTimestamp, a_poOut);
}

} // namespace NDataHandler
