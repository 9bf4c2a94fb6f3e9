/*
 * Points Qt's process-wide message handler at a static function for the lifetime of an object.
 * That function has no object of its own, so it reaches the capture through a static pointer and
 * appends matching texts to its list.
 */
#ifndef QFT_TESTS_SUPPORT_COMMON_MESSAGE_CAPTURE_H
#define QFT_TESTS_SUPPORT_COMMON_MESSAGE_CAPTURE_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace NTestSupport
{

// Collects the debug-level messages of the default category for one scope
// and drops every other message meanwhile. One capture at a time.
class CMessageCapture
{
public:
    CMessageCapture()
    {
        // Set before the handler goes in, so that a message arriving at once finds its capture;
        // the destructor undoes both in reverse order.
        s_poActive = this;
        m_pfPrevious = qInstallMessageHandler(&CMessageCapture::handle);
    }
    ~CMessageCapture()
    {
        qInstallMessageHandler(m_pfPrevious);
        s_poActive = nullptr;
    }
    CMessageCapture(const CMessageCapture&) = delete;
    CMessageCapture& operator=(const CMessageCapture&) = delete;

    const QStringList& messages() const
    {
        return m_oMessages;
    }
    void clear()
    {
        m_oMessages.clear();
    }

private:
    static void handle(QtMsgType a_eType, const QMessageLogContext& a_roContext, const QString& a_roMessage)
    {
        // The category is a C string that may be null, so that is tested before it becomes a
        // QString.
        if (s_poActive != nullptr && a_eType == QtDebugMsg && a_roContext.category != nullptr
            && QString(a_roContext.category) == QString("default"))
            s_poActive->m_oMessages.append(a_roMessage);
    }

    static inline CMessageCapture* s_poActive = nullptr;
    QtMessageHandler m_pfPrevious = nullptr;
    QStringList m_oMessages;
};

} // namespace NTestSupport

#endif
