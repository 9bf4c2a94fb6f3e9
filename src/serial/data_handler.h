#ifndef QFT_SERIAL_DATA_HANDLER_H
#define QFT_SERIAL_DATA_HANDLER_H

#include "serial/data_event.h"
#include "serial/data_frame.h"
#include "serial/payload_records.h"
#include "serial/serial_channel_handler.h"
#include "utilities/mutex.h"
#include "utilities/variant.h"

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

#include <atomic>

namespace NDataHandler
{

// The data channel: reads and writes device values by 16-bit tag on
// multiplexer channel 1. Requests go out from the callers' threads; the
// device's answers arrive in onData on the serial driver thread and are
// handed to the waiting caller through two manual-reset events.
//
// Reads are serialised by a lock held for the whole exchange. Status
// checks and writes take no lock: one thread at a time may run them (a
// read may overlap them; they use their own event and fields).
//
// Frame contents are never traced: PIN words travel on this channel.
class CDataHandler : public NSerialMux::CSerialChannelHandler
{
public:
    static constexpr quint32 SEND_TRIES = 15;
    static constexpr quint32 SEND_RETRY_DELAY_MS = 100;
    static constexpr quint32 READ_ATTEMPTS = 3;
    static constexpr quint32 RESPONSE_TIMEOUT_MS = 1000;

    static CDataHandler* instance();

    // The program has one, through instance(); it is not copied.
    CDataHandler();
    ~CDataHandler() override = default;

    bool init();
    // Becomes the process-wide multiplexer's data-channel handler, which
    // brings the connected flag in line with the link.
    bool attach();
    bool detach();

    bool hasErrorNotification() const { return m_bErrorNotification.load(); }

    // Each exchange fails at once, sending nothing, while not connected.

    // A write frame, acknowledged; true when the multiplexer took it. Does
    // not wait for the device. False, sending nothing, for a value too large
    // for a frame.
    bool sendWriteFrame(quint16 a_ui16Tag, const CVariant& a_roValue);
    // A status request; true when the device answered status 0 in time and
    // sent no error notification since the last check. The notification
    // flag is cleared in every case past the connected test.
    bool checkStatus();
    // Reads the tag as the type (and count) a_roValue already has. On
    // failure (no answer after three tries, a refusal, an answer too short
    // for the value) a_roValue is left as it was. A value too large for a
    // frame fails at once, sending nothing.
    bool readValue(quint16 a_ui16Tag, CVariant& a_roValue);

    void onData(const quint8* a_pui8Data, quint32 a_ui32Length) override;

    // Typed conveniences on the singleton. A write is a status check (its
    // outcome only clears a stale error notification), the write frame and
    // a second status check that decides the result.
    static bool write(quint16 a_ui16Tag, double a_dValue);
    static bool write(quint16 a_ui16Tag, float a_fValue);
    static bool write(quint16 a_ui16Tag, quint8 a_ui8Value);
    static bool write(quint16 a_ui16Tag, quint16 a_ui16Value);
    static bool write(quint16 a_ui16Tag, qint8 a_i8Value);
    static bool write(quint16 a_ui16Tag, const QVector<quint8>& a_roBytes);
    static bool write(quint16 a_ui16Tag, quint32 a_ui32Value);
    static bool write(quint16 a_ui16Tag, qint32 a_i32Value);
    static bool write(quint16 a_ui16Tag, const QVector<quint32>& a_roWords);
    static bool write(quint16 a_ui16Tag, const QVector<float>& a_roValues);

    // Typed reads: false at once for a null output; the output changes only
    // on success. Array reads replace the whole output with exactly
    // a_ui32Count elements.
    static bool read(quint16 a_ui16Tag, double* a_pdOut);
    static bool read(quint16 a_ui16Tag, float* a_pfOut);
    static bool read(quint16 a_ui16Tag, quint8* a_pui8Out);
    static bool read(quint16 a_ui16Tag, quint16* a_pui16Out);
    static bool read(quint16 a_ui16Tag, quint32 a_ui32Count, QVector<quint16>* a_poOut);
    static bool read(quint16 a_ui16Tag, qint8* a_pi8Out);
    static bool read(quint16 a_ui16Tag, quint32 a_ui32Count, QVector<quint8>* a_poOut);
    static bool read(quint16 a_ui16Tag, quint32 a_ui32Count, QByteArray* a_poOut);
    static bool read(quint16 a_ui16Tag, quint32* a_pui32Out);
    static bool read(quint16 a_ui16Tag, qint32* a_pi32Out);
    static bool read(quint16 a_ui16Tag, quint32 a_ui32Count, QVector<quint32>* a_poOut);
    static bool read(quint16 a_ui16Tag, quint32 a_ui32Count, QVector<quint64>* a_poOut);
    static bool read(quint16 a_ui16Tag, quint64* a_pui64Out);
    static bool read(quint16 a_ui16Tag, quint32 a_ui32Count, QVector<float>* a_poOut);
    static bool read(quint16 a_ui16Tag, TTemperatureTimestamp* a_poOut);

private:
    // Up to SEND_TRIES hand-overs to the multiplexer, SEND_RETRY_DELAY_MS
    // apart; whether the last one was taken.
    bool sendFrame(const CDataFrame& a_roFrame, bool a_bAcknowledged);
    static bool writeVariant(quint16 a_ui16Tag, const CVariant& a_roValue);
    // writeVariant of a value the setter made from a_roValue.
    template <typename TParam, typename TValue>
    static bool writeAs(quint16 a_ui16Tag, void (CVariant::*a_pfSetter)(TParam), const TValue& a_roValue);

    std::atomic<quint32> m_ui32Channel;
    std::atomic<quint16> m_ui16ExpectedTag;
    std::atomic<bool> m_bReadPending;
    // The last accepted read answer and whether it was a refusal; the
    // driver thread fills them and the reader copies them out, both under
    // m_oResponseMutex, so a late second answer cannot change a frame
    // while it is being decoded.
    CDataFrame m_oResponseFrame;
    bool m_bReadRefused;
    NUtilities::CMutexShort m_oResponseMutex;
    std::atomic<quint8> m_ui8Status;
    std::atomic<bool> m_bErrorNotification;
    NUtilities::CMutexLong m_oReadMutex;
    CEvent m_oResponseEvent;
    CEvent m_oStatusEvent;
};

} // namespace NDataHandler

#endif
