#pragma once

// How the program (and the shell's test programs) end once main's own
// objects are gone.
//
// Qt 5's PulseAudio plugin closes its server connection in an exit-time
// destructor without taking its main loop's lock, while the main loop's
// thread still runs; on a busy machine the two threads now and then corrupt
// libpulse's event counts and libpulse aborts the process (an assertion in
// its main loop). Every process that listed or used an audio device through
// Qt (the preferences, the device check) carries that destructor. end()
// leaves without running the libraries' exit-time destructors, after doing
// what of exit's work matters here: the C streams are flushed (the
// libraries' glog files among them) and a sanitizer build runs its leak
// check.
//
// Threads: the main thread, last thing before the process ends.

namespace ProcessEnd {

[[noreturn]] void end(int code);

} // namespace ProcessEnd
