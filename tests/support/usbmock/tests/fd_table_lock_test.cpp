// The lock in front of the umockdev preload passes every form of open on
// as the caller made it: a mode only where the flags ask for a new file.
// A mode dropped or garbled on the way shows here in the new file's
// permissions. A mode read that the caller never passed does not: on
// x86-64 va_arg then reads a stale register save slot, which neither the
// sanitizers nor the callee (it reads the mode under the same condition)
// ever notice; takesMode's condition is kept right by reading it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "usbmock/fd_table_lock.h"
#include "usbmock/test_bed.h"

namespace
{

// A directory of its own, made by mkdtemp below a_strParent and removed
// with what it holds (one level).
class CScratchDirectory
{
public:
    explicit CScratchDirectory(const std::string& a_strParent)
    {
        std::string strTemplate = a_strParent + "/qft-fd-lock-XXXXXX";
        if (::mkdtemp(&strTemplate[0]) != nullptr)
            m_strPath = strTemplate;
    }
    ~CScratchDirectory()
    {
        for (const std::string& strFile : m_oFiles)
            ::unlink(strFile.c_str());
        if (!m_strPath.empty())
            ::rmdir(m_strPath.c_str());
    }
    CScratchDirectory(const CScratchDirectory&) = delete;
    CScratchDirectory& operator=(const CScratchDirectory&) = delete;

    const std::string& path() const { return m_strPath; }
    std::string file(const std::string& a_strName)
    {
        m_oFiles.push_back(m_strPath + "/" + a_strName);
        return m_oFiles.back();
    }

private:
    std::string m_strPath;
    std::vector<std::string> m_oFiles;
};

mode_t currentUmask()
{
    const mode_t iMask = ::umask(0);
    ::umask(iMask);
    return iMask;
}

struct SOpenForm
{
    const char* m_pcName;
    // Opens without a mode argument, as a caller does whose flags need none.
    int (*m_pfOpen)(const char* a_pcPath, int a_iFlags);
    int (*m_pfOpenWithMode)(const char* a_pcPath, int a_iFlags, mode_t a_iMode);
};

const SOpenForm OPEN_FORMS[] = {
    {"open", [](const char* p, int f) { return ::open(p, f); },
     [](const char* p, int f, mode_t m) { return ::open(p, f, m); }},
    {"open64", [](const char* p, int f) { return ::open64(p, f); },
     [](const char* p, int f, mode_t m) { return ::open64(p, f, m); }},
    {"openat", [](const char* p, int f) { return ::openat(AT_FDCWD, p, f); },
     [](const char* p, int f, mode_t m) { return ::openat(AT_FDCWD, p, f, m); }},
    {"openat64", [](const char* p, int f) { return ::openat64(AT_FDCWD, p, f); },
     [](const char* p, int f, mode_t m) { return ::openat64(AT_FDCWD, p, f, m); }},
};

// Opens of paths under /dev/ go through the lock, others straight on; the
// test bed is there, as in every test that uses the lock.
TEST(FdTableLock, EachFormOfOpenPassesAModeOnlyWhenTheFlagsAskForOne)
{
    ASSERT_TRUE(qftFdTableLockInFront());
    NUsbMock::CUsbTestBed oBed;
    ASSERT_TRUE(oBed.isMocked());
    const char* pcTemporary = std::getenv("TMPDIR");
    CScratchDirectory oPlain(pcTemporary != nullptr && *pcTemporary != '\0' ? pcTemporary : "/tmp");
    ASSERT_FALSE(oPlain.path().empty());
    CScratchDirectory oUnderDev("/dev/shm");
    std::vector<CScratchDirectory*> oDirectories {&oPlain};
    if (!oUnderDev.path().empty())
        oDirectories.push_back(&oUnderDev);
    const mode_t iMask = currentUmask();

    for (const SOpenForm& roForm : OPEN_FORMS)
    {
        SCOPED_TRACE(roForm.m_pcName);
        for (const char* pcDirectory : {"/dev/", "/"})
        {
            SCOPED_TRACE(pcDirectory);
            const int iDirectory = roForm.m_pfOpen(pcDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(iDirectory, 0) << std::strerror(errno);
            struct stat oStatus {};
            EXPECT_EQ(::fstat(iDirectory, &oStatus), 0);
            EXPECT_TRUE(S_ISDIR(oStatus.st_mode));
            EXPECT_EQ(::close(iDirectory), 0);
        }
        for (CScratchDirectory* poDirectory : oDirectories)
        {
            SCOPED_TRACE(poDirectory->path());
            const std::string strNew = poDirectory->file(std::string(roForm.m_pcName) + ".new");
            const int iNew = roForm.m_pfOpenWithMode(strNew.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
            ASSERT_GE(iNew, 0) << std::strerror(errno);
            struct stat oStatus {};
            EXPECT_EQ(::fstat(iNew, &oStatus), 0);
            EXPECT_EQ(oStatus.st_mode & 0777, 0640 & ~iMask);
            EXPECT_EQ(::close(iNew), 0);

            const int iUnnamed =
                roForm.m_pfOpenWithMode(poDirectory->path().c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
            if (iUnnamed < 0 && (errno == EOPNOTSUPP || errno == EISDIR))
                continue; // a file system without unnamed files
            ASSERT_GE(iUnnamed, 0) << std::strerror(errno);
            EXPECT_EQ(::fstat(iUnnamed, &oStatus), 0);
            EXPECT_TRUE(S_ISREG(oStatus.st_mode));
            EXPECT_EQ(oStatus.st_mode & 0777, 0600 & ~iMask);
            EXPECT_EQ(::close(iUnnamed), 0);
        }
    }
}

} // namespace
