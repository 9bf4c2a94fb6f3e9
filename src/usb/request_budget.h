#ifndef QFT_USB_REQUEST_BUDGET_H
#define QFT_USB_REQUEST_BUDGET_H

#include <cstdint>

namespace qx_usb
{

// Bounds the time that one step of a caller (a search, a check) can lose to
// a device that does not answer. While a budget is alive on a thread, the
// requests sent on that thread through an interface unit are held to it:
// until one of them has timed out nothing changes, so a device that answers
// is never cut short, however slow the machine; from then on the step's
// remaining requests share what is left of its span plus that one time-out,
// each one's time-out cut to the rest, and one with nothing left is not
// sent. A step that meets a hung device therefore ends no later than its
// span plus one request time-out.
//
// The listing's descriptor reads are not held to it: a device must never
// drop out of a listing for want of time.
//
// Budgets nest; the innermost one counts. One belongs to the thread that
// made it, which must also end it.
class RequestBudget
{
public:
    // The step starts now and is meant to take a_spanMs.
    explicit RequestBudget(uint64_t a_spanMs);
    ~RequestBudget();
    RequestBudget(const RequestBudget&) = delete;
    RequestBudget& operator=(const RequestBudget&) = delete;

    // Whether a request sent now would find nothing left: false until one
    // of the step's requests has timed out.
    bool isSpent() const;

    // For back ends, on the thread of the request. The time-out to give a
    // request whose own is a_timeoutMs: that one without a budget or before
    // a time-out, else at most what is left; 0 when nothing is left, and
    // then the request must not go out (its result is UsbErrorTimeout).
    static unsigned timeoutFor(unsigned a_timeoutMs);
    // A request sent with a_timeoutMs timed out.
    static void noteTimeout(unsigned a_timeoutMs);

private:
    uint64_t m_startMs;
    uint64_t m_spanMs;
    // 0 until a request times out: then the end of the step's requests.
    uint64_t m_endMs = 0;
    RequestBudget* m_outer;
};

} // namespace qx_usb

#endif
