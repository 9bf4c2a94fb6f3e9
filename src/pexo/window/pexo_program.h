#ifndef QFT_PEXO_WINDOW_PEXO_PROGRAM_H
#define QFT_PEXO_WINDOW_PEXO_PROGRAM_H

namespace NPexo
{

// The whole program, as main runs it: Qt version check, message handler,
// application object and identity, meta-types, language and translators,
// settings, the main window and the event loop; after the loop the window is
// deleted and the settings are written. Returns the event loop's result, or
// -1 when the installation directory is unusable (no window is built and no
// setting written). Does not return on a Qt older than 5.5.0 (abort).
// Once per process: the settings, help, access level and connection thread
// objects are process-wide and outlive the call.
int runPexo(int argc, char* argv[]);

} // namespace NPexo

#endif
