#ifndef QFT_TESTS_USBMOCK_FD_TABLE_LOCK_H
#define QFT_TESTS_USBMOCK_FD_TABLE_LOCK_H

// The lock that keeps the umockdev preload's table of emulated descriptors
// from changing in two threads at once (see fd_table_lock.c). It is linked
// into every binary that links the preload.

#ifdef __cplusplus
extern "C" {
#endif

// 1 when every call the lock wraps resolves to its locked form, i.e. the
// lock sits in front of the preload; 0 otherwise.
int qftFdTableLockInFront(void);

// Takes the lock on the calling thread (it is recursive): until the release,
// no other thread is inside an open of a path under /dev/, and so none
// between the preload's open of a device node and its connect to the node's
// ioctl socket. Hand the result to qftFdTableLockRelease. Holding it, wait
// for no thread but umockdev's worker.
int qftFdTableLockHold(void);
void qftFdTableLockRelease(int a_bHeld);

#ifdef __cplusplus
}
#endif

#endif
