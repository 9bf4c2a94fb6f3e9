/*
 * Checks the message pool and the message ring, the two containers that messages pass through. A
 * pool keeps short and long messages in separate free lists: allocate() picks the list by length,
 * allocateForFrame() by a frame's header, and release() puts a message at the end of its list.
 * Most cases use a private pool, which may be left empty at the end; the one on the process-wide
 * pool must return what it took. The ring is tested alone, with messages that belong to no pool.
 */
#include "serial/message_pool.h"
#include "serial/message_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace NSerialStack;

namespace
{

// A private pool the size of the process-wide one.
struct SPoolFixture
{
    CSerialMessage m_aoShort[5];
    CSerialLongMessage m_aoLong[3];
    // Declared after the arrays, because it is built from them and must be destroyed before them.
    CLocalMessagePool m_oPool {m_aoShort, 5, m_aoLong, 3};
};

} // namespace

TEST(MessagePool, ChoosesTheKindByLength)
{
    SPoolFixture oFixture;
    CSerialMessage* poTwelve = oFixture.m_oPool.allocate(12);
    // One byte above the 12 of a short message, so the smallest length that gives a long one.
    CSerialMessage* poThirteen = oFixture.m_oPool.allocate(13);
    CSerialMessage* poFull = oFixture.m_oPool.allocate(125);
    ASSERT_NE(poTwelve, nullptr);
    ASSERT_NE(poThirteen, nullptr);
    ASSERT_NE(poFull, nullptr);
    EXPECT_EQ(poTwelve->getMaxLength(), 12u);
    EXPECT_EQ(poTwelve->getLength(), 12u);
    EXPECT_EQ(poThirteen->getMaxLength(), 125u);
    // Chunk 0 takes 10 bytes and each further chunk 11, so 13 bytes need two chunks and 125 need
    // twelve. The cast is valid because the capacity of 125 has shown this to be a long message.
    EXPECT_EQ(static_cast<CSerialLongMessage*>(poThirteen)->getChunkCount(), 2);
    EXPECT_EQ(static_cast<CSerialLongMessage*>(poFull)->getChunkCount(), 12);
    EXPECT_EQ(oFixture.m_oPool.allocate(126), nullptr);
    EXPECT_EQ(poTwelve->getPool(), &oFixture.m_oPool);
}

TEST(MessagePool, ProcessPoolRunsDryAndHandsBackWhatWasReleasedInOrder)
{
    CMessagePool& roPool = CMessagePool::instance();
    std::vector<CSerialMessage*> oShort;
    for (int i = 0; i < 5; ++i)
    {
        oShort.push_back(roPool.allocate(4));
        ASSERT_NE(oShort.back(), nullptr) << i;
        EXPECT_TRUE(oShort.back()->hasPool());
    }
    EXPECT_EQ(roPool.allocate(4), nullptr) << "five short messages only";
    CSerialMessage* poLong = roPool.allocate(40);
    ASSERT_NE(poLong, nullptr) << "the long list is separate";

    oShort[3]->release();
    // Four of the five are still held, so the one just released is the only one that can come
    // back.
    EXPECT_EQ(roPool.allocate(1), oShort[3]);

    // First in, first out: released A, B come back as A, B.
    oShort[1]->release();
    oShort[4]->release();
    EXPECT_EQ(roPool.allocate(2), oShort[1]);
    EXPECT_EQ(roPool.allocate(2), oShort[4]);

    // The three released above were all taken again, so the five entries are each held once and
    // each is released once. Other users of the process-wide pool rely on getting them back.
    for (CSerialMessage* poMessage : oShort)
        poMessage->release();
    poLong->release();
}

TEST(MessagePool, AllocatesForAFrameByItsClassBits)
{
    SPoolFixture oFixture;
    quint8 aui8Frame[16] = {0xA7};
    // The top two header bits give the class. 0x85 has 10 there and gets a long message; the
    // headers in the loop have 01, 11 and 00 and get short ones.
    aui8Frame[1] = 0x85;
    EXPECT_EQ(oFixture.m_oPool.allocateForFrame(aui8Frame)->getMaxLength(), 125u);
    for (quint8 ui8Header : {quint8(0x45), quint8(0xC5), quint8(0x05)})
    {
        aui8Frame[1] = ui8Header;
        CSerialMessage* poMessage = oFixture.m_oPool.allocateForFrame(aui8Frame);
        ASSERT_NE(poMessage, nullptr);
        EXPECT_EQ(poMessage->getMaxLength(), 12u) << int(ui8Header);
        EXPECT_EQ(poMessage->getLength(), 0u) << "the length is left alone";
    }
    EXPECT_EQ(oFixture.m_oPool.allocateForFrame(nullptr), nullptr);
    // A pool built without messages answers null like one that has run dry.
    CLocalMessagePool oEmpty;
    EXPECT_EQ(oEmpty.allocate(1), nullptr);
}

TEST(MessagePool, SurvivesAllocationAndReleaseFromTwoThreads)
{
    SPoolFixture oFixture;
    std::atomic<int> iHandedOut {0};
    std::atomic<bool> bDouble {false};
    // Each worker marks the message it gets and relies on release() to clear the mark. A message
    // that arrives already marked is therefore still held by another thread.
    auto work = [&](quint16 a_ui16Length) {
        for (int i = 0; i < 20000; ++i)
        {
            CSerialMessage* poMessage = oFixture.m_oPool.allocate(a_ui16Length);
            if (poMessage == nullptr)
                continue;
            if (poMessage->isInUse())
                bDouble = true; // handed out twice
            poMessage->setInUse();
            poMessage->getPayload()[0] = static_cast<quint8>(i);
            ++iHandedOut;
            poMessage->release();
        }
    };
    // Lengths 8 and 3 make this thread and the main one compete for the short list, while 60 works
    // on the long list at the same time.
    std::thread oFirst(work, quint16(8));
    std::thread oSecond(work, quint16(60));
    work(3);
    oFirst.join();
    oSecond.join();
    EXPECT_FALSE(bDouble);
    // Guards against an empty run: if each allocation had returned null, bDouble would be false as
    // well.
    EXPECT_GT(iHandedOut.load(), 0);

    // Everything came back: the whole pool can be taken again.
    std::vector<CSerialMessage*> oAll;
    for (int i = 0; i < 5; ++i)
        oAll.push_back(oFixture.m_oPool.allocate(1));
    for (int i = 0; i < 3; ++i)
        oAll.push_back(oFixture.m_oPool.allocate(100));
    for (CSerialMessage* poMessage : oAll)
        EXPECT_NE(poMessage, nullptr);
    // One more of each kind must fail. A message that had been put back twice would show up here
    // as a surplus one.
    EXPECT_EQ(oFixture.m_oPool.allocate(1), nullptr);
    EXPECT_EQ(oFixture.m_oPool.allocate(100), nullptr);
}

TEST(MessageRing, IsFirstInFirstOutAndHoldsEleven)
{
    // One message more than the ring holds, for the push that must be refused.
    CSerialMessage aoMessages[12];
    CMessageRing oRing;
    EXPECT_TRUE(oRing.isEmpty());
    oRing.push(&aoMessages[0]);
    oRing.push(&aoMessages[1]);
    EXPECT_EQ(oRing.front(), &aoMessages[0]);
    oRing.pop();
    EXPECT_EQ(oRing.front(), &aoMessages[1]);
    oRing.pop();
    EXPECT_TRUE(oRing.isEmpty());

    // Twelve rounds bring both indexes round the ring.
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_TRUE(oRing.push(&aoMessages[i]));
        EXPECT_EQ(oRing.front(), &aoMessages[i]);
        oRing.pop();
        EXPECT_TRUE(oRing.isEmpty());
    }

    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(oRing.push(&aoMessages[i]));
    // The refused push must also leave the content alone, which the loop below checks by reading
    // the eleven back in order.
    EXPECT_FALSE(oRing.push(&aoMessages[11])) << "a full ring refuses";
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(oRing.front(), &aoMessages[i]);
        oRing.pop();
    }
    EXPECT_TRUE(oRing.isEmpty());
}
