/*
 * Keeps a per-thread stack of time budgets, linked through m_outer, which the static calls reach
 * through the thread's current one.
 */
#include "usb/request_budget.h"

#include "platform/clock.h"

#include <algorithm>

namespace qx_usb
{

namespace
{
thread_local RequestBudget* t_current = nullptr;
}

RequestBudget::RequestBudget(uint64_t a_spanMs)
    : m_startMs(NPlatform::tickMs()), m_spanMs(a_spanMs), m_outer(t_current)
{
    // m_outer has already saved the previous budget in the initializer list.
    t_current = this;
}

RequestBudget::~RequestBudget()
{
    // Correct only if nested budgets end in reverse order of their making.
    t_current = m_outer;
}

bool RequestBudget::isSpent() const
{
    return m_endMs != 0 && NPlatform::tickMs() >= m_endMs;
}

unsigned RequestBudget::timeoutFor(unsigned a_timeoutMs)
{
    const RequestBudget* budget = t_current;
    if (budget == nullptr || budget->m_endMs == 0)
    {
        return a_timeoutMs;
    }
    const uint64_t now = NPlatform::tickMs();
    if (now >= budget->m_endMs)
    {
        return 0;
    }
    // With start 5000, span 1000 and a first time-out of 300, the end is 6300; at 6100 a request
    // of 300 gets 200.
    return static_cast<unsigned>(std::min<uint64_t>(a_timeoutMs, budget->m_endMs - now));
}

void RequestBudget::noteTimeout(unsigned a_timeoutMs)
{
    RequestBudget* budget = t_current;
    if (budget == nullptr || budget->m_endMs != 0)
    {
        return;
    }
    // From the step's start, not from now: a step whose first time-out came
    // late has that much less left.
    budget->m_endMs = budget->m_startMs + budget->m_spanMs + a_timeoutMs;
}

} // namespace qx_usb
