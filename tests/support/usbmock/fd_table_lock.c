/* One lock around the umockdev preload's tables of emulated descriptors.
 *
 * The preload (0.17) remembers which descriptors belong to emulated device
 * nodes in a plain table: open and fopen of a path under /dev/ add an entry,
 * close and fclose of such a descriptor remove it, socket adds its uevent
 * sockets to a second table, and none of them takes a lock. Two threads
 * opening nodes at once can take the same free slot, and one descriptor
 * drops out of the table: from then on its usbdevfs requests reach the real
 * file under the test bed, every reap fails with ENOTTY, and libusb spins in
 * its event loop on a transfer that never ends. The preload is not ours to
 * mend, so these definitions hold one process-wide lock around the call to
 * the next definition (the preload's, or libc's for a form the preload does
 * not wrap) whenever that call can change a table. The tables then never
 * change in two threads at once.
 *
 * Only those calls take the lock: opens of paths under /dev/, closes of the
 * descriptors they gave, uevent sockets. Locking every open and close would
 * deadlock: the preload's open of a node connects to the test bed's ioctl
 * socket, and with many opens at once that connect waits for umockdev's
 * worker thread to accept, while the worker itself opens and closes files
 * (charset tables, accepted sockets) and would wait for the lock.
 *
 * The worker never waits for the lock, so the holder's connect always gets
 * its accept. The worker runs umockdev's socket service and the test bed's
 * callbacks (test_bed.cpp), and between them they make none of the calls
 * that lock:
 *  - Opens of a path under /dev/: the service accepts, reads and answers
 *    on sockets it already has; the callbacks call the device handlers,
 *    which hold their state in memory, have a client run a tty's ioctl
 *    itself (umockdev_ioctl_client_execute), and write the
 *    bConfigurationValue attribute with umockdev_testbed_set_attribute,
 *    into a file below the test bed's directory. That directory is made in
 *    $TMPDIR (or /tmp), and setUpTableLock refuses a $TMPDIR under /dev/.
 *  - Closes of a marked descriptor: the worker closes only its own
 *    sockets, listening and accepted, none of them a uevent socket. A
 *    number is marked from the return of a locked open until close or
 *    fclose here clears it, before the descriptor is closed, and socket and
 *    accept return only numbers that are not open, so those sockets carry
 *    no mark (closes that bypass these definitions, such as dup2 onto a
 *    marked number or close_range, happen nowhere in the tests; no test
 *    opens FD_NOTES descriptors either).
 *  - Uevent sockets: the worker makes none; uevents go out from the test's
 *    thread (umockdev_testbed_uevent).
 *
 * The test bed holds the lock itself while it takes a device node away
 * (qftFdTableLockHold, test_bed.cpp): it opens the node once more and
 * removes it, so that every open of the node that reached the node's ioctl
 * socket did so before its own. Its open's connect is the one wait for the
 * worker under the lock, and the worker gets to it as above.
 *
 * They only help in front of the preload. This file is linked into the test
 * binary itself (see CMakeLists.txt), and the dynamic linker looks into the
 * executable before every library it links and before LD_PRELOAD, so it
 * comes first however the preload was loaded. The sanitizers' wrappers
 * (shared libraries under GCC) then sit between this file and the preload.
 *
 * The lock is recursive: a next definition that opens or closes through the
 * symbol table comes back here on the same thread. Each next definition is
 * looked up once, outside the lock, so dlsym (which may allocate) never runs
 * under it. A forked child gets a fresh lock; a child made without the fork
 * handlers (cloned to exec at once) takes none, since the thread that held
 * the lock at the time is not there to give it back. */
#define _GNU_SOURCE
/* The definitions below must be plain functions, not the headers'
 * fortified inline forms or 64-bit renames. */
#undef _FORTIFY_SOURCE
#undef _FILE_OFFSET_BITS

#include "usbmock/fd_table_lock.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <linux/netlink.h>

int __open_2(const char* a_pcPath, int a_iFlags);
int __open64_2(const char* a_pcPath, int a_iFlags);
int __openat_2(int a_iDirectory, const char* a_pcPath, int a_iFlags);
int __openat64_2(int a_iDirectory, const char* a_pcPath, int a_iFlags);

/* Descriptors a table may hold: set under the lock when an open that can
 * add one returns, cleared under it before the close. Beyond the end every
 * descriptor counts as one. */
enum { FD_NOTES = 65536 };
static unsigned char s_aui8MayBeInTable[FD_NOTES];

static pthread_mutex_t s_oTableLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
/* The process whose threads share s_oTableLock; 0 before the constructor. */
static pid_t s_iLockProcess;
static int s_bLockedForFork;

static int lockTable(void)
{
    if (getpid() != __atomic_load_n(&s_iLockProcess, __ATOMIC_RELAXED))
        return 0;
    pthread_mutex_lock(&s_oTableLock);
    return 1;
}

static void unlockTable(int a_bLocked)
{
    if (!a_bLocked)
        return;
    const int iErrno = errno;
    pthread_mutex_unlock(&s_oTableLock);
    errno = iErrno;
}

/* The preload adds an open to its table only for a path as given that
 * starts with /dev/. */
static int mayAddToTable(const char* a_pcPath)
{
    return a_pcPath != NULL && strncmp(a_pcPath, "/dev/", 5) == 0;
}

static int mayBeInTable(int a_iDescriptor)
{
    if (a_iDescriptor < 0)
        return 0;
    if (a_iDescriptor >= FD_NOTES)
        return 1;
    return __atomic_load_n(&s_aui8MayBeInTable[a_iDescriptor], __ATOMIC_RELAXED);
}

static void noteInTable(int a_iDescriptor, unsigned char a_ui8InTable)
{
    if (a_iDescriptor >= 0 && a_iDescriptor < FD_NOTES)
        __atomic_store_n(&s_aui8MayBeInTable[a_iDescriptor], a_ui8InTable, __ATOMIC_RELAXED);
}

static void lockBeforeFork(void)
{
    s_bLockedForFork = lockTable();
}

static void unlockInParent(void)
{
    unlockTable(s_bLockedForFork);
}

/* The owner of the copied lock is a thread of the parent. */
static void renewInChild(void)
{
    pthread_mutexattr_t oAttributes;
    pthread_mutexattr_init(&oAttributes);
    pthread_mutexattr_settype(&oAttributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&s_oTableLock, &oAttributes);
    pthread_mutexattr_destroy(&oAttributes);
    __atomic_store_n(&s_iLockProcess, getpid(), __ATOMIC_RELAXED);
}

__attribute__((constructor)) static void setUpTableLock(void)
{
    /* The test bed's files would then count as device nodes: the worker
     * would lock when it writes one, and could wait for a holder that waits
     * for it. */
    const char* pcTemporary = getenv("TMPDIR");
    if (pcTemporary != NULL && strncmp(pcTemporary, "/dev", 4) == 0 &&
        (pcTemporary[4] == '/' || pcTemporary[4] == '\0')) {
        fprintf(stderr, "fd table lock: TMPDIR=%s lies under /dev/, where the test bed's files would pass for "
                        "device nodes; choose another TMPDIR\n", pcTemporary);
        abort();
    }
    __atomic_store_n(&s_iLockProcess, getpid(), __ATOMIC_RELAXED);
    pthread_atfork(lockBeforeFork, unlockInParent, renewInChild);
}

/* Two threads may both look up: they store the same address. */
static void* nextDefinition(void** a_ppvSlot, const char* a_pcName)
{
    void* pvNext = __atomic_load_n(a_ppvSlot, __ATOMIC_ACQUIRE);
    if (pvNext != NULL)
        return pvNext;
    pvNext = dlsym(RTLD_NEXT, a_pcName);
    if (pvNext == NULL) {
        fprintf(stderr, "fd table lock: no next definition of %s\n", a_pcName);
        abort();
    }
    __atomic_store_n(a_ppvSlot, pvNext, __ATOMIC_RELEASE);
    return pvNext;
}

typedef int (*TOpen)(const char*, int, ...);
typedef int (*TOpenAt)(int, const char*, int, ...);
typedef int (*TOpenChecked)(const char*, int);
typedef int (*TOpenAtChecked)(int, const char*, int);
typedef FILE* (*TFopen)(const char*, const char*);
typedef int (*TClose)(int);
typedef int (*TFclose)(FILE*);
typedef int (*TSocket)(int, int, int);

/* pfNext, the next definition of name, of type TType. */
#define NEXT(TType, name)        \
    static void* s_pvNext;       \
    const TType pfNext = (TType)nextDefinition(&s_pvNext, #name)

/* The caller passes a mode only for a new file: O_CREAT, or O_TMPFILE as a
 * whole. O_TMPFILE holds the O_DIRECTORY bit, so any of its bits alone
 * would take a plain O_DIRECTORY open for one, and read an argument that
 * was never passed. */
static int takesMode(int a_iFlags)
{
    return (a_iFlags & O_CREAT) != 0 || (a_iFlags & O_TMPFILE) == O_TMPFILE;
}

/* Passing the mode on always is harmless, as the callee reads it under the
 * same condition. */
#define TAKE_MODE(a_iFlags, iMode)                       \
    mode_t iMode = 0;                                    \
    if (takesMode(a_iFlags)) {                           \
        va_list oArguments;                              \
        va_start(oArguments, a_iFlags);                  \
        iMode = va_arg(oArguments, mode_t);              \
        va_end(oArguments);                              \
    }

static void* s_pvNextClose;

/* The preload connects a descriptor to an ioctl socket after every open of
 * a path under /dev/, also after one that failed: a node that has gone (a
 * device that left), or one that never was, gives an entry for -1, with its
 * socket, that no close ever takes away, and once the table's few dozen
 * entries are used up the next open ends the process. Its close of -1
 * takes that entry away again (and libc's gives EBADF). The caller sees
 * the open's own errno. */
static void dropFailedOpen(int a_iDescriptor, TClose a_pfNextClose)
{
    if (a_iDescriptor >= 0)
        return;
    const int iErrno = errno;
    a_pfNextClose(-1);
    errno = iErrno;
}

/* An open that can add to the table runs under the lock, and what it gave
 * is noted for its close. */
#define OPEN_UNDER_LOCK(a_pcPath, call)                  \
    if (!mayAddToTable(a_pcPath))                        \
        return call;                                     \
    const TClose pfNextClose = (TClose)nextDefinition(&s_pvNextClose, "close"); \
    const int bLocked = lockTable();                     \
    const int iDescriptor = call;                        \
    noteInTable(iDescriptor, 1);                         \
    dropFailedOpen(iDescriptor, pfNextClose);            \
    unlockTable(bLocked);                                \
    return iDescriptor

#define DEFINE_OPEN(name)                                                   \
    int name(const char* a_pcPath, int a_iFlags, ...)                       \
    {                                                                       \
        NEXT(TOpen, name);                                                  \
        TAKE_MODE(a_iFlags, iMode)                                          \
        OPEN_UNDER_LOCK(a_pcPath, pfNext(a_pcPath, a_iFlags, iMode));       \
    }

#define DEFINE_OPENAT(name)                                                 \
    int name(int a_iDirectory, const char* a_pcPath, int a_iFlags, ...)     \
    {                                                                       \
        NEXT(TOpenAt, name);                                                \
        TAKE_MODE(a_iFlags, iMode)                                          \
        OPEN_UNDER_LOCK(a_pcPath, pfNext(a_iDirectory, a_pcPath, a_iFlags, iMode)); \
    }

#define DEFINE_OPEN_CHECKED(name)                                           \
    int name(const char* a_pcPath, int a_iFlags)                            \
    {                                                                       \
        NEXT(TOpenChecked, name);                                           \
        OPEN_UNDER_LOCK(a_pcPath, pfNext(a_pcPath, a_iFlags));              \
    }

#define DEFINE_OPENAT_CHECKED(name)                                         \
    int name(int a_iDirectory, const char* a_pcPath, int a_iFlags)          \
    {                                                                       \
        NEXT(TOpenAtChecked, name);                                         \
        OPEN_UNDER_LOCK(a_pcPath, pfNext(a_iDirectory, a_pcPath, a_iFlags)); \
    }

#define DEFINE_FOPEN(name)                                                  \
    FILE* name(const char* a_pcPath, const char* a_pcMode)                  \
    {                                                                       \
        NEXT(TFopen, name);                                                 \
        if (!mayAddToTable(a_pcPath))                                       \
            return pfNext(a_pcPath, a_pcMode);                              \
        const int bLocked = lockTable();                                    \
        FILE* poStream = pfNext(a_pcPath, a_pcMode);                        \
        if (poStream != NULL)                                               \
            noteInTable(fileno(poStream), 1);                               \
        unlockTable(bLocked);                                               \
        return poStream;                                                    \
    }

DEFINE_OPEN(open)
DEFINE_OPEN(open64)
DEFINE_OPENAT(openat)
DEFINE_OPENAT(openat64)
DEFINE_OPEN_CHECKED(__open_2)
DEFINE_OPEN_CHECKED(__open64_2)
DEFINE_OPENAT_CHECKED(__openat_2)
DEFINE_OPENAT_CHECKED(__openat64_2)
DEFINE_FOPEN(fopen)
DEFINE_FOPEN(fopen64)

int close(int a_iDescriptor)
{
    NEXT(TClose, close);
    if (!mayBeInTable(a_iDescriptor))
        return pfNext(a_iDescriptor);
    const int bLocked = lockTable();
    noteInTable(a_iDescriptor, 0);
    const int iResult = pfNext(a_iDescriptor);
    unlockTable(bLocked);
    return iResult;
}

int fclose(FILE* a_poStream)
{
    NEXT(TFclose, fclose);
    const int iDescriptor = a_poStream != NULL ? fileno(a_poStream) : -1;
    if (!mayBeInTable(iDescriptor))
        return pfNext(a_poStream);
    const int bLocked = lockTable();
    noteInTable(iDescriptor, 0);
    const int iResult = pfNext(a_poStream);
    unlockTable(bLocked);
    return iResult;
}

/* The preload adds these sockets to its table of uevent sockets. */
int socket(int a_iDomain, int a_iType, int a_iProtocol)
{
    NEXT(TSocket, socket);
    if (a_iDomain != AF_NETLINK || a_iProtocol != NETLINK_KOBJECT_UEVENT)
        return pfNext(a_iDomain, a_iType, a_iProtocol);
    const int bLocked = lockTable();
    const int iDescriptor = pfNext(a_iDomain, a_iType, a_iProtocol);
    noteInTable(iDescriptor, 1);
    unlockTable(bLocked);
    return iDescriptor;
}

int qftFdTableLockHold(void)
{
    return lockTable();
}

void qftFdTableLockRelease(int a_bHeld)
{
    unlockTable(a_bHeld);
}

int qftFdTableLockInFront(void)
{
    static const struct
    {
        const char* m_pcName;
        void* m_pvOurs;
    } aDefinitions[] = {
        {"open", (void*)open},           {"open64", (void*)open64},         {"openat", (void*)openat},
        {"openat64", (void*)openat64},   {"__open_2", (void*)__open_2},     {"__open64_2", (void*)__open64_2},
        {"__openat_2", (void*)__openat_2}, {"__openat64_2", (void*)__openat64_2}, {"fopen", (void*)fopen},
        {"fopen64", (void*)fopen64},     {"close", (void*)close},           {"fclose", (void*)fclose},
        {"socket", (void*)socket},
    };
    for (size_t i = 0; i < sizeof(aDefinitions) / sizeof(aDefinitions[0]); ++i) {
        if (dlsym(RTLD_DEFAULT, aDefinitions[i].m_pcName) != aDefinitions[i].m_pvOurs)
            return 0;
    }
    return 1;
}
