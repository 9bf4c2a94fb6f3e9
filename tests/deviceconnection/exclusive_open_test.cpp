// The port link's exclusive open against QSerialPort's, both ways. As
// root TIOCEXCL keeps nobody out: what holds here is the shared lock file.

#include <QSerialPort>

#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/port_lock_file.h"
#include "platform/serial_port.h"
#include "serial/os_serial_protocol_task.h"
#include "serial/serial_protocol_stack.h"
#include "serialsim/pseudo_terminal.h"

namespace
{

TEST(ExclusiveOpen, LinkPortKeepsAQSerialPortOut)
{
    NSerialSim::CPseudoTerminal oPty;
    NPlatform::CSerialPort oLink;
    ASSERT_TRUE(oLink.open(oPty.slavePath().c_str()));
    QSerialPort oOther(QString::fromStdString(oPty.slavePath()));
    EXPECT_FALSE(oOther.open(QIODevice::ReadWrite));
    EXPECT_EQ(oOther.error(), QSerialPort::PermissionError);

    // Closing must give the port back: the object refused above now opens it.
    oLink.close();
    EXPECT_TRUE(oOther.open(QIODevice::ReadWrite)) << oOther.errorString().toStdString();
}

TEST(ExclusiveOpen, QSerialPortKeepsTheLinkOut)
{
    NSerialSim::CPseudoTerminal oPty;
    QSerialPort oOther(QString::fromStdString(oPty.slavePath()));
    ASSERT_TRUE(oOther.open(QIODevice::ReadWrite)) << oOther.errorString().toStdString();

    NPlatform::CSerialPort oLink;
    EXPECT_FALSE(oLink.open(oPty.slavePath().c_str()));
    EXPECT_EQ(oLink.lastError(), NPlatform::CSerialPort::E_ERROR_BUSY);
    {
        NSerialStack::CSerialProtocolStack oStack;
        // The task gets the same path and must report the refusal itself. Declared after the
        // stack, it is destroyed first, so the stack outlives it.
        NSerialStack::COSSerialProtocolTask oTask(oPty.slavePath().c_str(), oStack);
        EXPECT_TRUE(oTask.isOpenFailed());
        oTask.stopThread();
    }

    // The refused link object stays usable and opens the port once the holder lets go.
    oOther.close();
    EXPECT_TRUE(oLink.open(oPty.slavePath().c_str()));
}

TEST(ExclusiveOpen, LockFileOfAHolderThatIsGoneIsTakenOver)
{
    NSerialSim::CPseudoTerminal oPty;
    const std::string strLock = NPlatform::CPortLockFile::lockFilePath(oPty.slavePath());
    ASSERT_FALSE(strLock.empty());
    // A process id that no process has any more.
    const pid_t iChild = ::fork();
    // _exit keeps the child from running the exit handlers and flushing the output buffers it
    // inherited from the test program.
    if (iChild == 0)
        ::_exit(0);
    // A failed fork gives -1, which waitpid would take as "any child". The wait below matters too:
    // until it is reaped, an ended child keeps its process ID in use.
    ASSERT_GT(iChild, 0);
    ::waitpid(iChild, nullptr, 0);
    {
        // The inner scope closes the stream, so the content is written out before the link looks
        // for the lock.
        std::ofstream oFile(strLock);
        oFile << iChild << "\nsomeprogram\n\n";
    }
    NPlatform::CSerialPort oLink;
    EXPECT_TRUE(oLink.open(oPty.slavePath().c_str()));
    oLink.close();
    // access() gives 0 while the file exists, so a non-zero result shows that close() also removed
    // a lock that was taken over.
    EXPECT_NE(::access(strLock.c_str(), F_OK), 0) << "the lock file stayed behind";
}

} // namespace
