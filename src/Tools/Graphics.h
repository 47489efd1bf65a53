#pragma once

// How the program draws. Nothing here draws with OpenGL, so Qt's GLX
// integration (and with it the Mesa driver and its compiler, tens of
// megabytes and a third of the start-up) is not loaded, unless the user's
// environment names an integration itself. Called once, before the
// application object exists.
void skipOpenGlUnlessAsked();

// Window pictures reach the X server through the connection, not through
// shared memory. Qt's X11 backing store puts every window's pixels into a
// shared-memory segment made afresh for each new window, and every page of
// it faults in at the window's first paint, in the program and again in the
// server: the conference window alone is 3.2 MB, about 800 faults per join,
// which cost 20 ms of processor time on a virtual machine. Through the
// connection the pixels come from memory the program reuses. Called once,
// before the application object exists.
void skipSharedMemoryImages();
