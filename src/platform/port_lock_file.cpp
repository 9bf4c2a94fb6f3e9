#include "platform/port_lock_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NPlatform
{

namespace
{

// Where serial-port programs look for lock files, in the order Qt's serial
// port does; the first readable one that holds the file or can take it wins.
const char* const LOCK_DIRECTORIES[] = {"/var/lock",        "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                        "/tmp",             "/var/tmp",   "/var/lock/lockdev", "/run/lock"};

std::string temporaryDirectory()
{
    const char* pcDirectory = std::getenv("TMPDIR");
    std::string strDirectory = (pcDirectory != nullptr && *pcDirectory != '\0') ? pcDirectory : "/tmp";
    while (strDirectory.size() > 1 && strDirectory.back() == '/')
        strDirectory.pop_back();
    return strDirectory;
}

bool exists(const std::string& a_roPath)
{
    struct stat oStat {};
    return ::stat(a_roPath.c_str(), &oStat) == 0;
}

// Both kinds of lock, as a Qt lock file is held: flock for other openers
// on this machine, the record lock for network file systems.
bool lockNative(int a_iHandle)
{
    if (::flock(a_iHandle, LOCK_EX | LOCK_NB) != 0)
        return false;
    struct flock oLock {};
    oLock.l_type = F_WRLCK;
    oLock.l_whence = SEEK_SET;
    return ::fcntl(a_iHandle, F_SETLK, &oLock) == 0;
}

std::string programName()
{
    char acPath[4096] = {};
    const ssize_t iLength = ::readlink("/proc/self/exe", acPath, sizeof acPath - 1);
    if (iLength <= 0)
        return std::string();
    const std::string strPath(acPath, static_cast<std::size_t>(iLength));
    const std::size_t uSlash = strPath.rfind('/');
    return uSlash == std::string::npos ? strPath : strPath.substr(uSlash + 1);
}

std::string hostName()
{
    char acName[256] = {};
    if (::gethostname(acName, sizeof acName - 1) != 0)
        return std::string();
    return acName;
}

std::string contents()
{
    return std::to_string(::getpid()) + "\n" + programName() + "\n" + hostName() + "\n";
}

// The holder's process is gone. A file that cannot be read or names no
// process is someone's we do not understand: not stale.
bool holderIsGone(const std::string& a_roPath)
{
    const int iHandle = ::open(a_roPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (iHandle < 0)
        return false;
    char acText[512] = {};
    const ssize_t iRead = ::read(iHandle, acText, sizeof acText - 1);
    ::close(iHandle);
    if (iRead <= 0)
        return false;
    const std::string strText(acText, static_cast<std::size_t>(iRead));
    const std::size_t uFirstEnd = strText.find('\n');
    if (uFirstEnd == std::string::npos || uFirstEnd == 0)
        return false;
    char* pcEnd = nullptr;
    const long lPid = std::strtol(strText.c_str(), &pcEnd, 10);
    if (pcEnd != strText.c_str() + uFirstEnd || lPid <= 0)
        return false;
    // A holder on another host cannot be asked.
    const std::size_t uSecondEnd = strText.find('\n', uFirstEnd + 1);
    if (uSecondEnd != std::string::npos)
    {
        const std::size_t uThirdEnd = strText.find('\n', uSecondEnd + 1);
        const std::string strHost = strText.substr(uSecondEnd + 1, uThirdEnd == std::string::npos
                                                                       ? std::string::npos
                                                                       : uThirdEnd - uSecondEnd - 1);
        if (!strHost.empty() && strHost != hostName())
            return false;
    }
    return ::kill(static_cast<pid_t>(lPid), 0) != 0 && errno == ESRCH;
}

// Removes a stale file, but only while nobody keeps it locked.
bool removeStale(const std::string& a_roPath)
{
    const int iHandle = ::open(a_roPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (iHandle < 0)
        return false;
    const bool bRemoved = lockNative(iHandle) && ::unlink(a_roPath.c_str()) == 0;
    ::close(iHandle);
    return bRemoved;
}

} // namespace

CPortLockFile::~CPortLockFile()
{
    release();
}

std::string CPortLockFile::lockFilePath(const std::string& a_roDevicePath)
{
    std::string strName = a_roDevicePath;
    if (strName.compare(0, 5, "/dev/") == 0)
        strName.erase(0, 5);
    for (char& rcCharacter : strName)
    {
        if (rcCharacter == '/')
            rcCharacter = '_';
    }
    const std::string strFile = "/LCK.." + strName;

    std::string aDirectories[sizeof LOCK_DIRECTORIES / sizeof LOCK_DIRECTORIES[0] + 1];
    std::size_t uCount = 0;
    for (const char* pcDirectory : LOCK_DIRECTORIES)
        aDirectories[uCount++] = pcDirectory;
    aDirectories[uCount++] = temporaryDirectory();
    for (std::size_t i = 0; i < uCount; ++i)
    {
        const std::string strPath = aDirectories[i] + strFile;
        if (::access(aDirectories[i].c_str(), R_OK) != 0)
            continue;
        if (exists(strPath) || ::access(aDirectories[i].c_str(), W_OK) == 0)
            return strPath;
    }
    return std::string();
}

CPortLockFile::EResult CPortLockFile::acquire(const std::string& a_roDevicePath)
{
    release();
    const std::string strPath = lockFilePath(a_roDevicePath);
    if (strPath.empty())
        return E_RESULT_NO_DIRECTORY;

    // Twice at most: once more after a stale file was removed.
    for (int iTry = 0; iTry < 2; ++iTry)
    {
        const int iHandle = ::open(strPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (iHandle < 0)
        {
            if (errno == EEXIST && holderIsGone(strPath) && removeStale(strPath))
                continue;
            return E_RESULT_BUSY;
        }
        const std::string strContents = contents();
        if (!lockNative(iHandle) ||
            ::write(iHandle, strContents.data(), strContents.size()) != static_cast<ssize_t>(strContents.size()))
        {
            ::unlink(strPath.c_str());
            ::close(iHandle);
            return E_RESULT_BUSY;
        }
        m_iHandle = iHandle;
        m_strPath = strPath;
        return E_RESULT_LOCKED;
    }
    return E_RESULT_BUSY;
}

void CPortLockFile::release()
{
    if (m_iHandle < 0)
        return;
    // Removed before the locks go, so that no other opener takes over a
    // file that is about to vanish.
    ::unlink(m_strPath.c_str());
    ::close(m_iHandle);
    m_iHandle = -1;
    m_strPath.clear();
}

} // namespace NPlatform
