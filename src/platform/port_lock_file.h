#ifndef QFT_PLATFORM_PORT_LOCK_FILE_H
#define QFT_PLATFORM_PORT_LOCK_FILE_H

#include <string>

namespace NPlatform
{

// The lock file by which serial-port programs on this system keep out of
// each other's ports, held the way Qt's QSerialPort holds it (a QLockFile):
// "LCK.." followed by the port's name, the device path without a leading
// "/dev/" and with every "/" made "_", in the first usable of the usual
// lock directories (/var/lock, ..., /run/lock, then the temporary
// directory). The file holds the holder's process id, program name and
// host name, one per line, and stays locked (flock and a POSIX record lock)
// while it is held. A file whose holder's process is gone and which nobody
// keeps locked is stale and taken over.
//
// Root passes TIOCEXCL; this lock is what keeps two root programs apart.
class CPortLockFile
{
public:
    enum EResult
    {
        E_RESULT_LOCKED,      // held now
        E_RESULT_BUSY,        // another holder has the port
        E_RESULT_NO_DIRECTORY // no usable lock directory: nothing held
    };

    CPortLockFile() = default;
    ~CPortLockFile();
    CPortLockFile(const CPortLockFile&) = delete;
    CPortLockFile& operator=(const CPortLockFile&) = delete;

    // Takes the lock for the port at a_roDevicePath (releasing one held).
    EResult acquire(const std::string& a_roDevicePath);
    // Removes the file and lets it go; nothing when none is held.
    void release();
    bool isHeld() const { return m_iHandle >= 0; }

    // The lock file a port's lock lives in; empty when no directory is
    // usable.
    static std::string lockFilePath(const std::string& a_roDevicePath);

private:
    int m_iHandle = -1;
    std::string m_strPath;
};

} // namespace NPlatform

#endif
